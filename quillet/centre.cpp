#include "quillet/shows.h"

namespace quillet {

void centreDialog(dialogs::WindowHandle, const dialogs::CentreTarget &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("CentreDialog is not available yet"));
}

} // namespace quillet
