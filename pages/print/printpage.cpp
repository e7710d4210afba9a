#include "pages/print/printpage.h"

namespace pages {

void PrintPage::cmdPrint_Click()
{
    const quillet::DialogRef dialog = m_context.dialogFactory().createDialog();
    choosePrinter(*dialog);
    dialog->ShowPrintDialog();
}

void PrintPage::cmdPrintSetup_Click()
{
    const quillet::DialogRef dialog = m_context.dialogFactory().createDialog();
    choosePrinter(*dialog);
    dialog->setFlags(quillet::PD_PRINTSETUP);
    dialog->ShowPrintDialog();
}

void PrintPage::cmdPrintHook_Click()
{
    // No Flags and no RaiseOnCancel: the dialog shows with whatever the last hooked command left.
    const quillet::DialogRef dialog = m_context.requireHookDialog();
    dialog->setHookDialog(true);
    choosePrinter(*dialog);
    dialog->ShowPrintDialog();
}

void PrintPage::cmdPageSetup_Click()
{
    showPageSetup(&quillet::DialogFunctions::PageSetupDialog, false, nullptr);
}

void PrintPage::cmdHookSetup_Click()
{
    showPageSetup(&quillet::DialogFunctions::HookedPageSetupDialog, true, m_context.requireHookDialog());
}

void PrintPage::choosePrinter(quillet::cCommonDialog &dialog)
{
    dialog.setTitle(QStringLiteral("Choose Printer"));
    dialog.setOwnerWindow(m_context.windowHandle());
    dialog.setPrinterDefault(true);
    dialog.setTargetPrinter(&m_context.printer());
}

void PrintPage::showPageSetup(PageSetupFunction function, bool hooked, quillet::DialogRef eventDialog)
{
    quillet::WindowHandle owner = m_context.windowHandle();
    // Each argument is a variable of its own: the component may write into any of them,
    // and what it writes is dropped with them when the command ends.
    int32_t flags = 0, paperWidth = 0, paperHeight = 0;
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int32_t minMarginLeft = 0, minMarginTop = 0, minMarginRight = 0, minMarginBottom = 0;
    int32_t orientation = 0, paperSize = 0, paperSource = 0, copies = 0, reserved = 0;
    quillet::PrinterObject *printer = &m_context.printer();
    int32_t extendedError = 0;
    quillet::DialogFunctions &functions = m_context.dialogFactory().functions();
    [[maybe_unused]] const bool confirmed =
        (functions.*function)(owner, flags, paperWidth, paperHeight, marginLeft, marginTop, marginRight,
                              marginBottom, minMarginLeft, minMarginTop, minMarginRight, minMarginBottom,
                              orientation, paperSize, paperSource, copies, reserved, printer, extendedError,
                              hooked, eventDialog);
}

} // namespace pages
