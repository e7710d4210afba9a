#pragma once

#include "pages/pagecontext.h"
#include "toolkit/picturebox.h"
#include "toolkit/textbox.h"

#include <cstdint>

namespace toolkit {
class MessageService;
}

namespace pages {

// Lets Backspace and the digits through; any other character beeps and is discarded.
void AllowDigitsOnly(int16_t &KeyAscii, toolkit::MessageService &messages);

struct FontPageControls {
    toolkit::PictureBox *picFontSample;
    toolkit::TextBox *txtFontMin;
    toolkit::TextBox *txtFontMax;
};

// The Font page's commands and its two size fields.
class FontPage {
public:
    FontPage(PageContext &context, FontPageControls controls) : m_context(context), m_controls(controls) {}

    void cmdFont_Click();
    void cmdFontHooked_Click();
    void txtFontMin_KeyPress(int16_t &KeyAscii);
    void txtFontMax_KeyPress(int16_t &KeyAscii);

private:
    // The steps both font commands share, on the dialog object the command works with.
    void chooseFont(quillet::cCommonDialog &dialog);

    PageContext &m_context;
    FontPageControls m_controls;
};

} // namespace pages
