/*
 * Gets a command its dialog object and runs the command on it, both inside the error trap.
 */
#include "pages/pagecontext.h"

#include <quillet/errors.h>
#include "toolkit/errortrap.h"

namespace pages {

PageContext::~PageContext() = default;

quillet::DialogRef PageContext::requireHookDialog()
{
    quillet::DialogRef dialog = hookDialog();
    if (!dialog)
        throw quillet::NumberedError(quillet::err::NotAvailable);
    return dialog;
}

void PageContext::runDialogCommand(DialogUse use, const std::function<void(quillet::cCommonDialog &)> &command)
{
    toolkit::runTrapped(messages(), toolkit::errorPrefix(), [&] {
        // Picked inside the trap, so the NotAvailable thrown for an empty hooked object is handled
        // like an error of the command.
        const quillet::DialogRef dialog = use == DialogUse::Hooked ? requireHookDialog() : dialogFactory().createDialog();
        if (use == DialogUse::Hooked)
            dialog->setHookDialog(true);
        command(*dialog);
    });
}

} // namespace pages
