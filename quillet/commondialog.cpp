#include "quillet/commondialog.h"

#include "quillet/customcolors.h"
#include "quillet/shows.h"

namespace quillet {

dialogs::ColorRef CommonDialog::CustomColor(int16_t index) const
{
    return CustomColorTable::instance().at(index);
}

void CommonDialog::setCustomColor(int16_t index, dialogs::ColorRef color)
{
    CustomColorTable::instance().set(index, color);
}

void CommonDialog::ShowOpenDialog() { showOpenDialog(*this); }
void CommonDialog::ShowSaveDialog() { showSaveDialog(*this); }
void CommonDialog::ShowColorDialog() { showColorDialog(*this); }
void CommonDialog::ShowFontDialog() { showFontDialog(*this); }
void CommonDialog::ShowPrintDialog() { showPrintDialog(*this); }
void CommonDialog::ShowHelp() { showHelp(*this); }

void CommonDialog::SplitMultiSelection(QString &directory, toolkit::StringArray &names, int32_t &count)
{
    splitMultiSelection(*this, directory, names, count);
}

void CommonDialog::CentreDialog(dialogs::WindowHandle hDlg, const dialogs::CentreTarget &target)
{
    centreDialog(hDlg, target);
}

} // namespace quillet
