/*
 * Hands the dialog object's calls on to free functions, passing the object itself where they need
 * it. Each Show call goes through run(), while custom colours live in the table that all dialog
 * objects share. The object's own state here is just the selected file list, which
 * setSelectedFiles() replaces as a whole and selectedFiles() returns.
 */
#include <quillet/commondialog.h>

#include "quillet/customcolors.h"
#include "quillet/dialogsupport.h"
#include "quillet/shows.h"
#include "quillet/translations.h"

namespace quillet {

struct CommonDialog::Private {
    QStringList selectedFiles;
};

CommonDialog::CommonDialog() : d(std::make_unique<Private>())
{
    requireGuiThread();
    loadTranslations();
}

// Defaulted here because unique_ptr can delete Private only where the struct is complete.
CommonDialog::~CommonDialog() = default;

QStringList CommonDialog::selectedFiles() const
{
    return d->selectedFiles;
}

void setSelectedFiles(CommonDialog &dialog, const QStringList &paths)
{
    dialog.d->selectedFiles = paths;
}

ColorRef CommonDialog::CustomColor(int16_t index) const
{
    return CustomColorTable::instance().at(index);
}

void CommonDialog::setCustomColor(int16_t index, ColorRef color)
{
    CustomColorTable::instance().set(index, color);
}

void CommonDialog::run(void (*show)(CommonDialog &))
{
    requireGuiThread();
    // For an object that no shared_ptr owns this is empty, where shared_from_this() would throw;
    // the call still runs, but the object must outlive it.
    const std::shared_ptr<CommonDialog> alive = weak_from_this().lock();
    show(*this);
}

void CommonDialog::ShowOpenDialog() { run(showOpenDialog); }
void CommonDialog::ShowSaveDialog() { run(showSaveDialog); }
void CommonDialog::ShowColorDialog() { run(showColorDialog); }
void CommonDialog::ShowFontDialog() { run(showFontDialog); }
void CommonDialog::ShowPrintDialog() { run(showPrintDialog); }
void CommonDialog::ShowHelp() { run(showHelp); }

void CommonDialog::SplitMultiSelection(QString &directory, StringArray &names, int32_t &count)
{
    splitMultiSelection(*this, directory, names, count);
}

void CommonDialog::CentreDialog(WindowHandle hDlg, const CentreTarget &target)
{
    requireGuiThread();
    centreDialog(hDlg, target);
}

} // namespace quillet
