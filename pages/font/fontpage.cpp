#include "pages/font/fontpage.h"

#include "toolkit/conversion.h"
#include "toolkit/messages.h"

namespace pages {

void AllowDigitsOnly(int16_t &KeyAscii, toolkit::MessageService &messages)
{
    constexpr int16_t Backspace = 8;
    if (KeyAscii != Backspace && (KeyAscii < '0' || KeyAscii > '9')) {
        messages.beep();
        KeyAscii = 0;
    }
}

void FontPage::cmdFont_Click()
{
    m_context.runDialogCommand(PageContext::DialogUse::OwnObject,
                               [this](quillet::cCommonDialog &dialog) { chooseFont(dialog); });
}

void FontPage::cmdFontHooked_Click()
{
    // m_cHookDlg keeps every property set here for the next hooked command.
    m_context.runDialogCommand(PageContext::DialogUse::Hooked,
                               [this](quillet::cCommonDialog &dialog) { chooseFont(dialog); });
}

void FontPage::chooseFont(quillet::cCommonDialog &dialog)
{
    toolkit::PictureBox &sample = *m_controls.picFontSample;
    // The sample's own font object, not a copy: what the dialog writes into it shows at once.
    dialog.setFont(sample.fontObject());
    dialog.setFontColor(sample.foreColor());
    dialog.setRaiseOnCancel(true);
    // Screen fonts, with the effects (colour, underline, strikeout).
    dialog.setFlags(quillet::CF_SCREENFONTS | quillet::CF_EFFECTS);
    dialog.setOwnerWindow(m_context.windowHandle());
    dialog.setMinFontSize(toolkit::textToInt32(m_controls.txtFontMin->text()));
    dialog.setMaxFontSize(toolkit::textToInt32(m_controls.txtFontMax->text()));
    dialog.ShowFontDialog();

    const quillet::FontRef chosen = dialog.Font();
    if (!chosen)
        throw quillet::NumberedError(quillet::err::BadArgument, QStringLiteral("The font dialog gave back no font"));
    // Only the face name travels this way; the sample keeps its own font object.
    sample.fontObject()->putDefaultProperty(*chosen);
    sample.setForeColor(dialog.FontColor());
    m_context.DrawFontSample();
}

void FontPage::txtFontMin_KeyPress(int16_t &KeyAscii)
{
    AllowDigitsOnly(KeyAscii, m_context.messages());
}

void FontPage::txtFontMax_KeyPress(int16_t &KeyAscii)
{
    AllowDigitsOnly(KeyAscii, m_context.messages());
}

} // namespace pages
