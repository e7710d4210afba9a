#pragma once

#include <quillet/export.h>
#include <quillet/ccommondialog.h>

namespace quillet {

/// @file
/// The contract's global functions and the factory of dialog objects.

/// The global functions of the contract: one object for the program, made on first use.
///
/// Every argument is by reference, as in the contract; quillet/README.md gives each position.
class QUILLET_EXPORT DialogFunctions {
public:
    virtual ~DialogFunctions() = default;

    /// The open dialog in one call: true when a file was chosen.
    ///
    /// False on cancel or failure; IsExtendedError tells them apart.
    virtual bool ChooseOpenFile(QString &fileName,            // 1  in/out: the chosen path
                                QString &fileTitle,           // 2  out: the chosen name without its directory
                                int32_t &fileMustExist,       // 3  Boolean
                                int32_t &multiSelect,         // 4  Boolean
                                int32_t &readOnly,            // 5  Boolean in/out: the read-only check box
                                int32_t &hideReadOnly,        // 6  Boolean
                                QString &filter,              // 7
                                int32_t &filterIndex,         // 8  in/out, 1-based
                                QString &initialDirectory,    // 9
                                QString &title,               // 10
                                QString &defaultExtension,    // 11
                                WindowHandle &owner,          // 12
                                int32_t &flags,               // 13 further OFN_ flags
                                int32_t &flagsEx,             // 14 OFN_EX_ flags
                                DialogRef &eventDialog) = 0;  // 15 raises the events, or empty

    /// After a global call that returned false: nonzero when it failed rather than was cancelled.
    virtual int32_t IsExtendedError() = 0;
    /// The failure's code in the Windows common-dialog numbering (CDERR_*, FNERR_*, PDERR_*); 0 for none.
    virtual int32_t ExtendedErrorCode() = 0;

    /// The page setup dialog on a printer: true when confirmed.
    ///
    /// Margins and paper sizes are in thousandths of an inch unless flags say hundredths of a
    /// millimetre (PSD_INHUNDREDTHSOFMILLIMETERS).
    virtual bool PageSetupDialog(WindowHandle &owner,                 // 1
                                 int32_t &flags,                      // 2  PSD_ flags
                                 int32_t &paperWidth,                 // 3  out
                                 int32_t &paperHeight,                // 4  out
                                 int32_t &marginLeft,                 // 5  in/out
                                 int32_t &marginTop,                  // 6  in/out
                                 int32_t &marginRight,                // 7  in/out
                                 int32_t &marginBottom,               // 8  in/out
                                 int32_t &minMarginLeft,              // 9
                                 int32_t &minMarginTop,               // 10
                                 int32_t &minMarginRight,             // 11
                                 int32_t &minMarginBottom,            // 12
                                 int32_t &orientation,                // 13 out: 1 portrait, 2 landscape
                                 int32_t &paperSize,                  // 14 out: DMPAPER_ number
                                 int32_t &paperSource,                // 15 out
                                 int32_t &copies,                     // 16 out
                                 int32_t &reserved,                   // 17
                                 PrinterObject *&printer,    // 18
                                 int32_t &extendedError,              // 19 out: CDERR_ code, 0 for none
                                 bool &hooked,                        // 20
                                 DialogRef &eventDialog) = 0;         // 21
    /// The page setup dialog with the events of eventDialog raised.
    virtual bool HookedPageSetupDialog(WindowHandle &owner, int32_t &flags, int32_t &paperWidth,
                                       int32_t &paperHeight, int32_t &marginLeft, int32_t &marginTop,
                                       int32_t &marginRight, int32_t &marginBottom, int32_t &minMarginLeft,
                                       int32_t &minMarginTop, int32_t &minMarginRight,
                                       int32_t &minMarginBottom, int32_t &orientation, int32_t &paperSize,
                                       int32_t &paperSource, int32_t &copies, int32_t &reserved,
                                       PrinterObject *&printer, int32_t &extendedError,
                                       bool &hooked, DialogRef &eventDialog) = 0;
};

/// Makes the dialog objects of a component and holds its DialogFunctions.
class QUILLET_EXPORT DialogFactory {
public:
    virtual ~DialogFactory() = default;
    /// A new dialog object.
    virtual DialogRef createDialog() = 0;
    /// The one DialogFunctions object, made on first use.
    virtual DialogFunctions &functions() = 0;
};

} // namespace quillet
