#pragma once

#include "pages/pagecontext.h"

namespace pages {

// The Print page's five commands. They trap nothing: their errors go to the window's guard.
class PrintPage {
public:
    explicit PrintPage(PageContext &context) : m_context(context) {}

    void cmdPrint_Click();
    void cmdPrintSetup_Click();
    void cmdPageSetup_Click();
    void cmdPrintHook_Click();
    void cmdHookSetup_Click();

private:
    using PageSetupFunction = decltype(&quillet::DialogFunctions::PageSetupDialog);

    // Title, owner and printer, shared by the three print dialog commands.
    void choosePrinter(quillet::cCommonDialog &dialog);
    // One page setup call; the two commands differ only in the function, the hook flag
    // and the object that raises the events.
    void showPageSetup(PageSetupFunction function, bool hooked, quillet::DialogRef eventDialog);

    PageContext &m_context;
};

} // namespace pages
