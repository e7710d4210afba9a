#pragma once

/// @file
/// Answers the colour, font and print dialogs of the component the way a user would:
/// through the dialogs' own controls. The queued forms answer the next dialog of that
/// kind (see dialogdriver.h); the others act on a dialog that is up.

#include <quillet/colorref.h>
#include <quillet/testing/dialogdriver.h>
#include <quillet/testing/export.h>

#include <QString>

#include <optional>

class QColorDialog;
class QPrintDialog;

namespace quillet::testing {

/// Presses the OK button of the dialog's button box, as a click would.
QUILLET_TESTING_EXPORT void pressOk(QDialog &dialog);

/// Colour dialog: sets the current colour, as picking it in the dialog does.
QUILLET_TESTING_EXPORT void chooseColor(QColorDialog &dialog, ColorRef color);
/// Picks the colour and presses "Add to Custom Colors"; false when the button is missing.
QUILLET_TESTING_EXPORT bool addCustomColor(QColorDialog &dialog, ColorRef color);
/// The next colour dialog: pick the colour, press OK.
QUILLET_TESTING_EXPORT void pickColor(ColorRef color);

/// What to change in the font dialog; whatever is left empty stays as the dialog shows it.
///
/// The style is picked by weight and slant, not by its name, which is in the user's language.
struct FontPick {
    QString face;                     ///< The face, as the face list shows it.
    std::optional<int> size;          ///< The size in points.
    std::optional<int> weight;        ///< On the Windows scale: 400 regular, 700 bold.
    std::optional<bool> italic;       ///< Whether the style is italic.
    std::optional<bool> underline;    ///< The underline box.
    std::optional<bool> strikeout;    ///< The strikeout box.
    std::optional<ColorRef> color;    ///< A colour of the colour list.
};
/// Makes the choices in a font dialog of the component that is up.
///
/// False (with a warning) when the dialog is no font dialog of the component, or a control or
/// item it needs is missing.
QUILLET_TESTING_EXPORT bool chooseFont(QDialog &dialog, const FontPick &pick);
/// The next font dialog: make the choices and press OK, or cancel when one cannot be made.
QUILLET_TESTING_EXPORT void pickFont(const FontPick &pick);

/// Print dialog: sets the number of copies in its Copies tab; false when there is none.
QUILLET_TESTING_EXPORT bool choosePrintCopies(QPrintDialog &dialog, int copies);
/// The next print dialog: set the copies, press OK.
QUILLET_TESTING_EXPORT void pickPrintCopies(int copies);

} // namespace quillet::testing
