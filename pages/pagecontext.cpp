#include "pages/pagecontext.h"

#include "toolkit/errors.h"

namespace pages {

PageContext::~PageContext() = default;

dialogs::DialogRef PageContext::requireHookDialog()
{
    dialogs::DialogRef dialog = hookDialog();
    if (!dialog)
        throw toolkit::NumberedError(toolkit::err::NotAvailable);
    return dialog;
}

} // namespace pages
