#pragma once

/// @file
/// The component's dialog object.

#include <quillet/ccommondialog.h>
#include <quillet/export.h>

#include <QStringList>

#include <memory>

namespace quillet {

/// The component's dialog object: the Windows common-dialog contract over Qt's dialogs.
class QUILLET_EXPORT CommonDialog : public cCommonDialog, public std::enable_shared_from_this<CommonDialog> {
public:
    /// Loads the component's translations on first use in an application.
    CommonDialog();
    ~CommonDialog() override;

    ColorRef CustomColor(int16_t index) const override;
    void setCustomColor(int16_t index, ColorRef color) override;

    void ShowOpenDialog() override;
    void ShowSaveDialog() override;
    void ShowColorDialog() override;
    void ShowFontDialog() override;
    void ShowPrintDialog() override;
    void ShowHelp() override;

    void SplitMultiSelection(QString &directory, StringArray &names, int32_t &count) override;
    void CentreDialog(WindowHandle hDlg, const CentreTarget &target) override;

    /// The full paths the last open dialog returned, in the user's order.
    QStringList selectedFiles() const;

private:
    friend void setSelectedFiles(CommonDialog &dialog, const QStringList &paths);
    // Runs a Show call. Its last holder may let go of the object while the dialog is up (a
    // window that holds it is deleted), so the object keeps itself alive until the call ends.
    void run(void (*show)(CommonDialog &));

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillet
