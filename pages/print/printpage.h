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
    PageContext &m_context;
};

} // namespace pages
