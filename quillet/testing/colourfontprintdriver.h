#pragma once

// Answers the colour, font and print dialogs of the component the way a user would:
// through the dialogs' own controls. The queued forms answer the next dialog of that
// kind (see dialogdriver.h); the others act on a dialog that is up.

#include <quillet/testing/dialogdriver.h>

#include <quillet/colorref.h>

#include <QString>

#include <optional>

class QColorDialog;
class QPrintDialog;

namespace quillet {
class FontDialog;
}

namespace quillet::testing {

// Presses the OK button of the dialog's button box, as a click would.
void pressOk(QDialog &dialog);

// Colour dialog: sets the current colour, as picking it in the dialog does.
void chooseColor(QColorDialog &dialog, ColorRef color);
// Picks the colour and presses "Add to Custom Colors".
bool addCustomColor(QColorDialog &dialog, ColorRef color);
// The next colour dialog: pick the colour, press OK.
void pickColor(ColorRef color);

// What to change in the font dialog; whatever is left empty stays as the dialog shows it.
struct FontPick {
    QString face;
    std::optional<int> size;
    std::optional<QString> style; // one of FontDialog::styleNames()
    std::optional<bool> underline;
    std::optional<bool> strikeout;
    std::optional<ColorRef> color; // must be in the colour list
};
// False (with a warning) when a control or item it needs is missing.
bool chooseFont(FontDialog &dialog, const FontPick &pick);
// The next font dialog: make the choices and press OK, or cancel when one cannot be made.
void pickFont(const FontPick &pick);

// Print dialog: the number of copies in its Copies tab.
bool choosePrintCopies(QPrintDialog &dialog, int copies);
// The next print dialog: set the copies, press OK.
void pickPrintCopies(int copies);

} // namespace quillet::testing
