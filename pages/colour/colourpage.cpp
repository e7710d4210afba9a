#include "pages/colour/colourpage.h"

namespace pages {

void ColourPage::cmdColor_Click() {}
void ColourPage::cmdColorHook_Click() {}
void ColourPage::cmdSave_Click() {}
void ColourPage::cmdLoadColours_Click() {}

} // namespace pages
