#include "quillet/commondialog.h"
#include "quillet/shows.h"

namespace quillet {

void showColorDialog(CommonDialog &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The colour dialog is not available yet"));
}

} // namespace quillet
