#include "pages/file/filepage.h"

namespace pages {

void FilePage::cmdGlobal_Click() {}
void FilePage::cmdClassOpen_Click() {}
void FilePage::cmdClassSave_Click() {}
void FilePage::cmdMultiOpen_Click() {}
void FilePage::cmdHookOpen_Click() {}

} // namespace pages
