#include "quillet/commondialog.h"
#include "quillet/functions.h"
#include "quillet/shows.h"

namespace quillet {

void showOpenDialog(CommonDialog &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The open dialog is not available yet"));
}

void showSaveDialog(CommonDialog &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("The save dialog is not available yet"));
}

void splitMultiSelection(const CommonDialog &, QString &, toolkit::StringArray &, int32_t &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("SplitMultiSelection is not available yet"));
}

bool Functions::ChooseOpenFile(QString &, QString &, int32_t &, int32_t &, int32_t &, int32_t &, QString &,
                               int32_t &, QString &, QString &, QString &, dialogs::WindowHandle &, int32_t &,
                               int32_t &, dialogs::DialogRef &)
{
    throw toolkit::NumberedError(toolkit::err::NotAvailable, QStringLiteral("ChooseOpenFile is not available yet"));
}

} // namespace quillet
