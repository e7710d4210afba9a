#pragma once

/// @file
/// The component's global functions and the factory of its dialog objects.

#include <quillet/dialogfunctions.h>
#include <quillet/export.h>

#include <memory>

namespace quillet {

/// The component's global functions: ChooseOpenFile and the page setup dialog.
class QUILLET_EXPORT Functions : public DialogFunctions {
public:
    /// Loads the component's translations on first use in an application.
    Functions();
    ~Functions() override;

    bool ChooseOpenFile(QString &fileName, QString &fileTitle, int32_t &fileMustExist, int32_t &multiSelect,
                        int32_t &readOnly, int32_t &hideReadOnly, QString &filter, int32_t &filterIndex,
                        QString &initialDirectory, QString &title, QString &defaultExtension,
                        WindowHandle &owner, int32_t &flags, int32_t &flagsEx,
                        DialogRef &eventDialog) override;
    int32_t IsExtendedError() override;
    int32_t ExtendedErrorCode() override;
    bool PageSetupDialog(WindowHandle &owner, int32_t &flags, int32_t &paperWidth, int32_t &paperHeight,
                         int32_t &marginLeft, int32_t &marginTop, int32_t &marginRight, int32_t &marginBottom,
                         int32_t &minMarginLeft, int32_t &minMarginTop, int32_t &minMarginRight,
                         int32_t &minMarginBottom, int32_t &orientation, int32_t &paperSize,
                         int32_t &paperSource, int32_t &copies, int32_t &reserved,
                         PrinterObject *&printer, int32_t &extendedError, bool &hooked,
                         DialogRef &eventDialog) override;
    bool HookedPageSetupDialog(WindowHandle &owner, int32_t &flags, int32_t &paperWidth,
                               int32_t &paperHeight, int32_t &marginLeft, int32_t &marginTop,
                               int32_t &marginRight, int32_t &marginBottom, int32_t &minMarginLeft,
                               int32_t &minMarginTop, int32_t &minMarginRight, int32_t &minMarginBottom,
                               int32_t &orientation, int32_t &paperSize, int32_t &paperSource,
                               int32_t &copies, int32_t &reserved, PrinterObject *&printer,
                               int32_t &extendedError, bool &hooked, DialogRef &eventDialog) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Creates the component's dialog objects and holds its one Functions object.
class QUILLET_EXPORT Factory : public DialogFactory {
public:
    Factory();
    ~Factory() override;
    /// A new CommonDialog.
    DialogRef createDialog() override;
    /// The one Functions object, made on first use.
    DialogFunctions &functions() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillet
