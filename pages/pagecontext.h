#pragma once

#include <quillet/dialogfunctions.h>
#include <quillet/handletable.h>

#include <functional>

namespace toolkit {
class MessageService;
class PrinterObject;
} // namespace toolkit

namespace pages {

// What a page's commands may use of the window besides their own controls.
// The window implements it; pages never see the window itself.
class PageContext {
public:
    virtual ~PageContext();

    // The window's handle, handed to the component as OwnerWindow.
    virtual quillet::WindowHandle windowHandle() = 0;
    // m_cHookDlg: the window's long-lived hooked dialog object; empty when start-up could
    // not make it and after the close request.
    virtual quillet::DialogRef hookDialog() = 0;
    // m_cHookDlg for a hooked command, which cannot run without it: NotAvailable when empty.
    quillet::DialogRef requireHookDialog();
    // Runs a dialog command under the "Error: " trap, on a fresh dialog object of its own or,
    // hooked, on m_cHookDlg with HookDialog set before anything else. A fresh object is
    // released when the command ends, on every path.
    enum class DialogUse { OwnObject, Hooked };
    void runDialogCommand(DialogUse use, const std::function<void(quillet::cCommonDialog &)> &command);
    virtual quillet::DialogFactory &dialogFactory() = 0;
    virtual toolkit::MessageService &messages() = 0;
    virtual quillet::PrinterObject &printer() = 0;

    // The window's two display procedures.
    virtual void ShowColorNumber() = 0;
    virtual void DrawFontSample() = 0;
};

} // namespace pages
