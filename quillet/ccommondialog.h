#pragma once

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

// The number a cancelled dialog raises when RaiseOnCancel is true.
constexpr int32_t CancelError = err::Cancelled;

// What CentreDialog centres a dialog on: a window, or the screen object.
using CentreTarget = std::variant<QWidget *, const ScreenObject *>;

// The six events of a hooked dialog. They arrive on the GUI thread, nested inside the
// Show call that put the dialog up.
class QUILLET_EXPORT DialogEvents {
public:
    virtual ~DialogEvents() = default;
    virtual void DialogClose() = 0;
    // Setting bCancel true refuses the OK and keeps the dialog open.
    virtual void DialogOK(bool &bCancel) = 0;
    virtual void FileChange(WindowHandle hDlg) = 0;
    virtual void FolderChange(WindowHandle hDlg) = 0;
    virtual void InitDIalog(WindowHandle hDlg) = 0;
    virtual void TypeChange(WindowHandle hDlg) = 0;
};

// One common dialog object. It stores every property; the Show methods, the custom colour
// table, SplitMultiSelection and CentreDialog belong to the component behind it.
// Objects are held by std::shared_ptr and released when their last holder lets go.
class QUILLET_EXPORT cCommonDialog {
public:
    cCommonDialog();
    virtual ~cCommonDialog();
    cCommonDialog(const cCommonDialog &) = delete;
    cCommonDialog &operator=(const cCommonDialog &) = delete;

    // Dialog objects alive in this process, of any component.
    static int liveObjects();

    QString Title() const { return m_title; }
    void setTitle(const QString &title);
    QString InitialDirectory() const { return m_initialDirectory; }
    void setInitialDirectory(const QString &directory);
    QString DefaultExtension() const { return m_defaultExtension; }
    void setDefaultExtension(const QString &extension);
    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter);
    int32_t FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int32_t index);
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString &helpFile);
    int32_t HelpCommand() const { return m_helpCommand; }
    void setHelpCommand(int32_t command);
    int32_t Flags() const { return m_flags; }
    void setFlags(int32_t flags);
    WindowHandle OwnerWindow() const { return m_ownerWindow; }
    void setOwnerWindow(WindowHandle owner);
    bool RaiseOnCancel() const { return m_raiseOnCancel; }
    void setRaiseOnCancel(bool raise);
    bool HookDialog() const { return m_hookDialog; }
    void setHookDialog(bool hook);
    bool PrinterDefault() const { return m_printerDefault; }
    void setPrinterDefault(bool printerDefault);
    // The printer the print dialogs work on; none set means the runtime's printer object.
    PrinterObject *TargetPrinter() const { return m_targetPrinter; }
    void setTargetPrinter(PrinterObject *printer);
    ColorRef Color() const { return m_color; }
    void setColor(ColorRef color);
    ColorRef FontColor() const { return m_fontColor; }
    void setFontColor(ColorRef color);
    // Set by reference: the dialog writes its choice into this very object.
    FontRef Font() const { return m_font; }
    void setFont(const FontRef &font);
    int32_t MinFontSize() const { return m_minFontSize; }
    void setMinFontSize(int32_t size);
    int32_t MaxFontSize() const { return m_maxFontSize; }
    void setMaxFontSize(int32_t size);

    // The sixteen custom colours, indexes 0 to 15, shared by every object of the component.
    virtual ColorRef CustomColor(int16_t index) const = 0;
    virtual void setCustomColor(int16_t index, ColorRef color) = 0;

    virtual void ShowOpenDialog() = 0;
    virtual void ShowSaveDialog() = 0;
    virtual void ShowColorDialog() = 0;
    virtual void ShowFontDialog() = 0;
    virtual void ShowPrintDialog() = 0;
    virtual void ShowHelp() = 0;

    // After a multi-select open: the directory, the names at indexes 1 to count, the count.
    virtual void SplitMultiSelection(QString &directory, StringArray &names, int32_t &count) = 0;
    // Centres the dialog with handle hDlg on the target's frame.
    virtual void CentreDialog(WindowHandle hDlg, const CentreTarget &target) = 0;

    // The window that handles this object's events; null for none.
    void subscribe(DialogEvents *events) { m_events = events; }
    void unsubscribe(DialogEvents *events);

    // Raised by the component while a hooked dialog is up. Nothing is raised unless
    // HookDialog is true and someone subscribed.
    void raiseDialogClose();
    // True when a handler refused the OK.
    bool raiseDialogOK();
    void raiseFileChange(WindowHandle hDlg);
    void raiseFolderChange(WindowHandle hDlg);
    void raiseInitDialog(WindowHandle hDlg);
    void raiseTypeChange(WindowHandle hDlg);

protected:
    // Every property set, by name, with its value; the recording double logs it.
    virtual void propertySet(const char *name, const QVariant &value);

private:
    DialogEvents *hookedEvents() const;

    QString m_title;
    QString m_initialDirectory;
    QString m_defaultExtension;
    QString m_filter;
    int32_t m_filterIndex = 0;
    QString m_fileName;
    QString m_helpFile;
    int32_t m_helpCommand = 0;
    int32_t m_flags = 0;
    WindowHandle m_ownerWindow = 0;
    bool m_raiseOnCancel = false;
    bool m_hookDialog = false;
    bool m_printerDefault = false;
    PrinterObject *m_targetPrinter = nullptr;
    ColorRef m_color = 0;
    ColorRef m_fontColor = 0;
    FontRef m_font;
    int32_t m_minFontSize = 0;
    int32_t m_maxFontSize = 0;
    DialogEvents *m_events = nullptr;
};

using DialogRef = std::shared_ptr<cCommonDialog>;

} // namespace quillet
