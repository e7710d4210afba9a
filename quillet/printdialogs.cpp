#include "quillet/commondialog.h"
#include "quillet/functions.h"
#include "quillet/shows.h"

namespace quillet {

void showPrintDialog(CommonDialog &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The print dialog is not available yet"));
}

bool Functions::PageSetupDialog(dialogs::WindowHandle &, int32_t &, int32_t &, int32_t &, int32_t &, int32_t &,
                                int32_t &, int32_t &, int32_t &, int32_t &, int32_t &, int32_t &, int32_t &,
                                int32_t &, int32_t &, int32_t &, int32_t &, toolkit::PrinterObject *&, int32_t &,
                                bool &, dialogs::DialogRef &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The page setup dialog is not available yet"));
}

bool Functions::HookedPageSetupDialog(dialogs::WindowHandle &, int32_t &, int32_t &, int32_t &, int32_t &,
                                      int32_t &, int32_t &, int32_t &, int32_t &, int32_t &, int32_t &,
                                      int32_t &, int32_t &, int32_t &, int32_t &, int32_t &, int32_t &,
                                      toolkit::PrinterObject *&, int32_t &, bool &, dialogs::DialogRef &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The page setup dialog is not available yet"));
}

} // namespace quillet
