/*
 * Runs the colour choice and saves or loads the custom colour set through a file dialog. Both
 * choice commands pass the dialog that the page context hands them to one routine, which seeds it
 * from the picture box and writes the result back there. Save and load each create a dialog of
 * their own inside a trapped lambda, so an error raised at one step skips the steps after it.
 */
#include "pages/colour/colourpage.h"

#include "pages/colour/customcolourfile.h"
#include "pages/file/quickfile.h"
#include "toolkit/errortrap.h"

namespace pages {

namespace {

const QString &customColourErrorPrefix()
{
    // Built on the first call and kept from then on, so the returned reference stays valid between
    // calls.
    static const QString prefix = QStringLiteral("Error occurred: ");
    return prefix;
}

} // namespace

void ColourPage::cmdColor_Click()
{
    m_context.runDialogCommand(PageContext::DialogUse::OwnObject,
                               [this](quillet::cCommonDialog &dialog) { chooseColour(dialog); });
}

void ColourPage::cmdColorHook_Click()
{
    // m_cHookDlg keeps every property set here for the next hooked command.
    m_context.runDialogCommand(PageContext::DialogUse::Hooked,
                               [this](quillet::cCommonDialog &dialog) { chooseColour(dialog); });
}

void ColourPage::chooseColour(quillet::cCommonDialog &dialog)
{
    dialog.setTitle(QStringLiteral("Choose a Color"));
    // Open with the custom colours shown, offer every colour.
    dialog.setFlags(quillet::CC_FULLOPEN | quillet::CC_ANYCOLOR);
    // A cancel then leaves ShowColorDialog as an error, so the picture box and the number shown
    // change only after a confirmed choice.
    dialog.setRaiseOnCancel(true);
    dialog.setOwnerWindow(m_context.windowHandle());
    dialog.setColor(m_controls.picColor->backColor());
    dialog.ShowColorDialog();
    m_controls.picColor->setBackColor(dialog.Color());
    m_context.ShowColorNumber();
}

void ColourPage::setUpCustomColourDialog(quillet::cCommonDialog &dialog, const QString &title, int32_t flags)
{
    dialog.setTitle(title);
    dialog.setFilter(QStringLiteral("Custom Colour Set Files (*.CSF)|*.CSF|All Files (*.*)|*.*"));
    dialog.setDefaultExtension(QStringLiteral("CCSF"));
    dialog.setFlags(flags);
    dialog.setFilterIndex(1);
    dialog.setRaiseOnCancel(true);
    dialog.setOwnerWindow(m_context.windowHandle());
}

void ColourPage::cmdSave_Click()
{
    toolkit::runTrapped(m_context.messages(), customColourErrorPrefix(), [this] {
        const quillet::DialogRef dialog = m_context.dialogFactory().createDialog();
        setUpCustomColourDialog(*dialog, QStringLiteral("Choose File to Save Custom Colours to"), quillet::OFN_OVERWRITEPROMPT);
        dialog->ShowSaveDialog();
        CustomColours colours;
        // Reached only when the save dialog returned without raising, so a cancel writes no file
        // and leaves the text box as it was.
        for (int16_t index = 0; index < CustomColourCount; ++index)
            colours[size_t(index)] = dialog->CustomColor(index);
        const QString text = customColourText(colours);
        // A failed write still shows the text, and then tells the failure.
        const int32_t written = QuickFileWrite(dialog->FileName(), text);
        m_controls.txtINIFile->setText(text);
        tellFailedWrite(m_context.messages(), customColourErrorPrefix(), written);
    });
}

void ColourPage::cmdLoadColours_Click()
{
    toolkit::runTrapped(m_context.messages(), customColourErrorPrefix(), [this] {
        const quillet::DialogRef dialog = m_context.dialogFactory().createDialog();
        setUpCustomColourDialog(*dialog, QStringLiteral("Choose Custom Colours File"),
                                quillet::OFN_PATHMUSTEXIST | quillet::OFN_FILEMUSTEXIST);
        dialog->ShowOpenDialog();
        // A failed read gives its error number as the text, which holds no colour.
        const QString text = QuickFileRead(dialog->FileName());
        m_controls.txtINIFile->setText(text);
        // Each colour is set as soon as it is parsed: if the third value fails to convert, indexes
        // 0 and 1 already hold the new colours and the box already shows the text.
        readCustomColours(text, [&dialog](int16_t index, quillet::ColorRef colour) {
            dialog->setCustomColor(index, colour);
        });
    });
}

} // namespace pages
