#include "quillet/commondialog.h"
#include "quillet/shows.h"

namespace quillet {

void showHelp(CommonDialog &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("Help is not available yet"));
}

} // namespace quillet
