#pragma once

/// @file
/// The contract: the dialog object cCommonDialog and its hook events DialogEvents.

#include <quillet/export.h>
#include <quillet/colorref.h>
#include <quillet/errors.h>
#include <quillet/flags.h>
#include <quillet/fontobject.h>
#include <quillet/handletable.h>
#include <quillet/stringarray.h>

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <variant>

class QWidget;

namespace quillet {

class PrinterObject;
class ScreenObject;

/// The number a cancelled dialog raises when RaiseOnCancel is true.
constexpr int32_t CancelError = err::Cancelled;

/// What CentreDialog centres a dialog on: a window, or the screen object.
using CentreTarget = std::variant<QWidget *, const ScreenObject *>;

/// The six events of a hooked dialog, each doing nothing until overridden.
///
/// They arrive on the GUI thread, nested inside the Show call that put the dialog up. A
/// program overrides only those it handles (often DialogOK alone).
class QUILLET_EXPORT DialogEvents {
public:
    virtual ~DialogEvents();
    /// The dialog has closed, however it closed.
    virtual void DialogClose();
    /// The user confirmed; setting bCancel true refuses the OK and keeps the dialog open.
    virtual void DialogOK(bool &bCancel);
    /// The files selected in a file dialog changed.
    virtual void FileChange(WindowHandle hDlg);
    /// The directory a file dialog shows changed.
    virtual void FolderChange(WindowHandle hDlg);
    /// The dialog is built and about to be shown; hDlg is its handle.
    virtual void InitDIalog(WindowHandle hDlg);
    /// The user picked another filter in a file dialog.
    virtual void TypeChange(WindowHandle hDlg);
};

/// One common dialog object: the properties of every dialog kind and the calls that show them.
///
/// It stores every property; the Show methods, the custom colour table, SplitMultiSelection and
/// CentreDialog belong to the component behind it. Objects are held by std::shared_ptr
/// (DialogRef) and released when their last holder lets go.
class QUILLET_EXPORT cCommonDialog {
public:
    /// An object with every property at its default (empty texts, 0, false, no font).
    cCommonDialog();
    virtual ~cCommonDialog();
    cCommonDialog(const cCommonDialog &) = delete;
    cCommonDialog &operator=(const cCommonDialog &) = delete;

    /// The caption of the dialog; empty keeps the dialog's own.
    QString Title() const;
    /// Sets Title.
    void setTitle(const QString &title);
    /// The directory a file dialog opens in.
    QString InitialDirectory() const;
    /// Sets InitialDirectory.
    void setInitialDirectory(const QString &directory);
    /// The extension added to a typed name that has none.
    QString DefaultExtension() const;
    /// Sets DefaultExtension.
    void setDefaultExtension(const QString &extension);
    /// The file types offered: description|patterns pairs joined by |.
    QString Filter() const;
    /// Sets Filter.
    void setFilter(const QString &filter);
    /// The filter shown, 1-based; after a choice the one the user ended on.
    int32_t FilterIndex() const;
    /// Sets FilterIndex.
    void setFilterIndex(int32_t index);
    /// The suggested name; after a choice the chosen path (several: NUL-separated).
    QString FileName() const;
    /// Sets FileName.
    void setFileName(const QString &fileName);
    /// The help file ShowHelp opens.
    QString HelpFile() const;
    /// Sets HelpFile.
    void setHelpFile(const QString &helpFile);
    /// The WinHelp command ShowHelp runs (HELP_CONTENTS 3, HELP_FINDER 11, HELP_QUIT 2).
    int32_t HelpCommand() const;
    /// Sets HelpCommand.
    void setHelpCommand(int32_t command);
    /// The flags of the dialog shown: OFN_, CC_, CF_ or PD_ (see flags.h).
    int32_t Flags() const;
    /// Sets Flags.
    void setFlags(int32_t flags);
    /// The window the dialog is modal to; 0 for the application.
    WindowHandle OwnerWindow() const;
    /// Sets OwnerWindow.
    void setOwnerWindow(WindowHandle owner);
    /// Whether a cancel raises CancelError (20001).
    bool RaiseOnCancel() const;
    /// Sets RaiseOnCancel.
    void setRaiseOnCancel(bool raise);
    /// Whether the hook events go to the subscriber.
    bool HookDialog() const;
    /// Sets HookDialog.
    void setHookDialog(bool hook);
    /// Whether an OK in a print dialog changes the printer object itself.
    bool PrinterDefault() const;
    /// Sets PrinterDefault.
    void setPrinterDefault(bool printerDefault);
    /// The printer the print dialogs work on; none set means the runtime's printer object.
    PrinterObject *TargetPrinter() const;
    /// Sets TargetPrinter.
    void setTargetPrinter(PrinterObject *printer);
    /// The colour of the colour dialog, as a COLORREF.
    ColorRef Color() const;
    /// Sets Color.
    void setColor(ColorRef color);
    /// The font colour of the font dialog (with CF_EFFECTS), as a COLORREF.
    ColorRef FontColor() const;
    /// Sets FontColor.
    void setFontColor(ColorRef color);
    /// The font the font dialog starts from and writes its choice into.
    FontRef Font() const;
    /// Sets Font by reference: the dialog writes its choice into this very object.
    void setFont(const FontRef &font);
    /// The smallest size the font dialog offers; 0 for none.
    int32_t MinFontSize() const;
    /// Sets MinFontSize.
    void setMinFontSize(int32_t size);
    /// The largest size the font dialog offers; 0 for none.
    int32_t MaxFontSize() const;
    /// Sets MaxFontSize.
    void setMaxFontSize(int32_t size);

    /// One of the sixteen custom colours, indexes 0 to 15, shared by every object of the component.
    virtual ColorRef CustomColor(int16_t index) const = 0;
    /// Sets one of the sixteen custom colours.
    virtual void setCustomColor(int16_t index, ColorRef color) = 0;

    /// Shows the open dialog.
    virtual void ShowOpenDialog() = 0;
    /// Shows the save dialog.
    virtual void ShowSaveDialog() = 0;
    /// Shows the colour dialog.
    virtual void ShowColorDialog() = 0;
    /// Shows the font dialog.
    virtual void ShowFontDialog() = 0;
    /// Shows the print dialog (the print setup dialog with PD_PRINTSETUP).
    virtual void ShowPrintDialog() = 0;
    /// Opens HelpFile with HelpCommand.
    virtual void ShowHelp() = 0;

    /// After a multi-select open: the directory, the names at indexes 1 to count, the count.
    virtual void SplitMultiSelection(QString &directory, StringArray &names, int32_t &count) = 0;
    /// Centres the dialog with handle hDlg on the target's frame.
    virtual void CentreDialog(WindowHandle hDlg, const CentreTarget &target) = 0;

    /// Sets the handler of this object's events; null for none.
    void subscribe(DialogEvents *events);
    /// Drops the handler, if it is events.
    void unsubscribe(DialogEvents *events);
    /// The handler of this object's events, or null.
    DialogEvents *subscriber() const;

protected:
    /// Called after every property set, with the property's name and new value.
    virtual void propertySet(const char *name, const QVariant &value);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// How dialog objects are held.
using DialogRef = std::shared_ptr<cCommonDialog>;

} // namespace quillet
