#include "quillet/commondialog.h"
#include "quillet/shows.h"

namespace quillet {

void showFontDialog(CommonDialog &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The font dialog is not available yet"));
}

} // namespace quillet
