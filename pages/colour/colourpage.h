#pragma once

#include "pages/pagecontext.h"
#include "toolkit/picturebox.h"
#include "toolkit/textbox.h"

namespace pages {

struct ColourPageControls {
    toolkit::PictureBox *picColor;
    toolkit::MultiLineTextBox *txtINIFile;
};

// The Colour page's commands: the colour choices and the custom colour set file.
class ColourPage {
public:
    ColourPage(PageContext &context, ColourPageControls controls) : m_context(context), m_controls(controls) {}

    void cmdColor_Click();
    void cmdColorHook_Click();
    void cmdSave_Click();
    void cmdLoadColours_Click();

private:
    void chooseColour(quillet::cCommonDialog &dialog);
    void setUpCustomColourDialog(quillet::cCommonDialog &dialog, const QString &title, int32_t flags);

    PageContext &m_context;
    ColourPageControls m_controls;
};

} // namespace pages
