#include "pages/font/fontpage.h"

namespace pages {

void AllowDigitsOnly(int16_t &, toolkit::MessageService &) {}

void FontPage::cmdFont_Click() {}
void FontPage::cmdFontHooked_Click() {}
void FontPage::txtFontMin_KeyPress(int16_t &) {}
void FontPage::txtFontMax_KeyPress(int16_t &) {}

} // namespace pages
