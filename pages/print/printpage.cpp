#include "pages/print/printpage.h"

namespace pages {

void PrintPage::cmdPrint_Click() {}
void PrintPage::cmdPrintSetup_Click() {}
void PrintPage::cmdPageSetup_Click() {}
void PrintPage::cmdPrintHook_Click() {}
void PrintPage::cmdHookSetup_Click() {}

} // namespace pages
