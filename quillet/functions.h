#pragma once

#include <quillet/export.h>
#include <quillet/dialogfunctions.h>

namespace quillet {

// The component's global functions.
class QUILLET_EXPORT Functions : public DialogFunctions {
public:
    Functions();

    bool ChooseOpenFile(QString &fileName, QString &fileTitle, int32_t &fileMustExist, int32_t &multiSelect,
                        int32_t &readOnly, int32_t &hideReadOnly, QString &filter, int32_t &filterIndex,
                        QString &initialDirectory, QString &title, QString &defaultExtension,
                        WindowHandle &owner, int32_t &flags, int32_t &flagsEx,
                        DialogRef &eventDialog) override;
    int32_t IsExtendedError() override { return m_extendedError != 0 ? 1 : 0; }
    int32_t ExtendedErrorCode() override { return m_extendedError; }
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
    // The last global call's failure code (Windows common-dialog numbering), 0 after success or cancel.
    int32_t m_extendedError = 0;
};

// Creates the component's objects.
class QUILLET_EXPORT Factory : public DialogFactory {
public:
    DialogRef createDialog() override;
    DialogFunctions &functions() override;

private:
    std::unique_ptr<Functions> m_functions;
};

} // namespace quillet
