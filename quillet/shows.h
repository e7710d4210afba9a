#pragma once

// The dialogs behind CommonDialog's Show methods, one file each.

#include <quillet/ccommondialog.h>

#include <QStringList>

namespace quillet {

class CommonDialog;

// What the last open dialog returned, kept for selectedFiles().
void setSelectedFiles(CommonDialog &dialog, const QStringList &paths);

void showOpenDialog(CommonDialog &dialog);
void showSaveDialog(CommonDialog &dialog);
void splitMultiSelection(const CommonDialog &dialog, QString &directory, StringArray &names, int32_t &count);
void showColorDialog(CommonDialog &dialog);
void showFontDialog(CommonDialog &dialog);
void showPrintDialog(CommonDialog &dialog);
void showHelp(CommonDialog &dialog);
void centreDialog(WindowHandle hDlg, const CentreTarget &target);

} // namespace quillet
