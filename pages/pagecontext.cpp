#include "pages/pagecontext.h"

#include <quillet/errors.h>
#include "toolkit/errortrap.h"

namespace pages {

PageContext::~PageContext() = default;

dialogs::DialogRef PageContext::requireHookDialog()
{
    dialogs::DialogRef dialog = hookDialog();
    if (!dialog)
        throw toolkit::NumberedError(toolkit::err::NotAvailable);
    return dialog;
}

void PageContext::runDialogCommand(DialogUse use, const std::function<void(dialogs::cCommonDialog &)> &command)
{
    toolkit::runTrapped(messages(), toolkit::errorPrefix(), [&] {
        const dialogs::DialogRef dialog = use == DialogUse::Hooked ? requireHookDialog() : dialogFactory().createDialog();
        if (use == DialogUse::Hooked)
            dialog->setHookDialog(true);
        command(*dialog);
    });
}

} // namespace pages
