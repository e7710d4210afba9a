/*
 * Holds the window's whole layout as constant data and answers lookups on it. The window walks the
 * control rows to create its widgets, place them, order the keyboard focus and name them for
 * screen readers, and takes the tab captions from a second table. The two tables are tied by
 * position alone: the tab at index n belongs to the row named picTab(n). Rows refer to each other
 * by name, as parent or as buddy, so renaming one means changing each row and each lookup that
 * uses the name. Nothing here changes at run time.
 */
#include "app/layout.h"

#include <quillet/accesskey.h>

#include <iterator>

namespace app {

namespace {

using K = ControlKind;

// Row order matters: createControls looks up a parent among the widgets already made, so a page
// must stand above its controls. The parent also decides when a control is built: with an empty
// parent or picTab(0) it comes with the window, otherwise later. A buddy must be built in the same
// round as its label, and only Label rows may name one, as describeControls treats such a widget
// as a QLabel. Unused text columns hold "", not nullptr, because the code reads their first
// character. Tab values are unique, 0 to 41; std::sort would leave equal ones in no fixed order.
constexpr ControlEntry Controls[] = {
    // parent       name               kind                  caption or initial text                      left  top   width height options     tab buddy             accessible name
    {"",          "tabContents",     K::TabStrip,         "",                                         0,    0,    8535, 6495, NoOption,   31, "",              "Dialog pages"},
    {"",          "picTab(0)",       K::PictureBox,       "",                                         60,   420,  8235, 5955, NoBorder,   21, "",              ""},
    {"",          "picTab(1)",       K::PictureBox,       "",                                         720,  420,  8235, 5955, NoBorder,   12, "",              ""},
    {"",          "picTab(2)",       K::PictureBox,       "",                                         2700, 360,  8235, 5955, NoBorder,    4, "",              ""},
    {"",          "picTab(3)",       K::PictureBox,       "",                                         1260, 180,  8235, 5955, NoBorder,    0, "",              ""},
    {"",          "optType(0)",      K::OptionButton,     "Centre Hooked Dialogs to &Form",           1620, 6600, 6435, 195,  Selected,   39, "",              ""},
    {"",          "optType(1)",      K::OptionButton,     "Centre Hooked Dialogs to &Screen",         1620, 6840, 6435, 195,  NoOption,   40, "",              ""},
    {"",          "cmdHelp",         K::CommandButton,    "&Help...",                                 60,   6600, 1335, 375,  NoOption,   33, "",              ""},

    {"picTab(0)", "lblInfo(2)",      K::Label,            "File Name",                                1560, 0,    6555, 255,  NoOption,   28, "txtFileName",   ""},
    {"picTab(0)", "txtFileName",     K::TextBox,          "",                                         1560, 240,  6495, 315,  NoOption,   22, "",              ""},
    {"picTab(0)", "lblInfo(1)",      K::Label,            "Chosen Filter",                            1560, 660,  6555, 255,  NoOption,   29, "txtFilter",     ""},
    {"picTab(0)", "txtFilter",       K::TextBox,          "",                                         1560, 900,  6495, 315,  NoOption,   25, "",              ""},
    {"picTab(0)", "lblInfo(0)",      K::Label,            "Contents",                                 1560, 1260, 6555, 255,  NoOption,   30, "txtContents",   ""},
    {"picTab(0)", "txtContents",     K::MultiLineTextBox, "",                                         1560, 1500, 6555, 4395, NoOption,   26, "",              ""},
    {"picTab(0)", "cmdGlobal",       K::CommandButton,    "&Global Call",                             0,    0,    1455, 495,  NoOption,   23, "",              ""},
    {"picTab(0)", "cmdClassOpen",    K::CommandButton,    "cCommonDialog call - Open",                0,    540,  1455, 555,  NoOption,   24, "",              ""},
    {"picTab(0)", "cmdClassSave",    K::CommandButton,    "cCommonDialog call - Save",                0,    1140, 1455, 495,  NoOption,   27, "",              ""},
    {"picTab(0)", "cmdMultiOpen",    K::CommandButton,    "cCommonDialog call - Multi-Open",          0,    1740, 1455, 555,  NoOption,   41, "",              ""},
    {"picTab(0)", "cmdHookOpen",     K::CommandButton,    "cCommonDialog call - Hooked Open",         0,    2940, 1455, 675,  NoOption,   34, "",              ""},

    {"picTab(1)", "lblInfo(3)",      K::Label,            "Colour:",                                  1560, 0,    6555, 255,  NoOption,   20, "picColor",      ""},
    {"picTab(1)", "picColor",        K::PictureBox,       "",                                         1560, 240,  6555, 555,  NoOption,   17, "",              ""},
    {"picTab(1)", "lblNumber",       K::Label,            "Number:",                                  1560, 900,  615,  255,  NoOption,   19, "txtColorNo",    ""},
    {"picTab(1)", "txtColorNo",      K::TextBox,          "",                                         2280, 840,  2595, 285,  NoOption,   13, "",              ""},
    {"picTab(1)", "txtINIFile",      K::MultiLineTextBox, "",                                         1560, 1260, 6555, 3675, NoOption,   14, "",              "Custom colour set file"},
    {"picTab(1)", "cmdColor",        K::CommandButton,    "&Choose Color",                            0,    0,    1455, 495,  NoOption,   18, "",              ""},
    {"picTab(1)", "cmdLoadColours",  K::CommandButton,    "&Load Custom Colours...",                  0,    1260, 1455, 495,  NoOption,   16, "",              ""},
    {"picTab(1)", "cmdSave",         K::CommandButton,    "&SaveCustom Colours...",                   0,    1860, 1455, 495,  NoOption,   15, "",              ""},
    {"picTab(1)", "cmdColorHook",    K::CommandButton,    "Hooked Choose Color",                      0,    2700, 1455, 495,  NoOption,   37, "",              ""},

    {"picTab(2)", "lblInfo(4)",      K::Label,            "Font:",                                    1560, 60,   6555, 255,  NoOption,   11, "picFontSample", ""},
    {"picTab(2)", "picFontSample",   K::PictureBox,       "",                                         1500, 420,  6555, 1455, AutoRedraw,  8, "",              ""},
    {"picTab(2)", "lblInfo(5)",      K::Label,            "Min Size:",                                1500, 2040, 975,  255,  NoOption,   10, "txtFontMin",    ""},
    {"picTab(2)", "txtFontMin",      K::TextBox,          "8",                                        2520, 1980, 1935, 315,  NoOption,    6, "",              ""},
    {"picTab(2)", "lblInfo(6)",      K::Label,            "Max Size:",                                1500, 2400, 975,  255,  NoOption,    9, "txtFontMax",    ""},
    {"picTab(2)", "txtFontMax",      K::TextBox,          "28",                                       2520, 2340, 1935, 315,  NoOption,    5, "",              ""},
    {"picTab(2)", "cmdFont",         K::CommandButton,    "Choose &Font",                             60,   0,    1335, 495,  NoOption,    7, "",              ""},
    {"picTab(2)", "cmdFontHooked",   K::CommandButton,    "Hooked Choose Font",                       60,   960,  1335, 495,  NoOption,   36, "",              ""},

    {"picTab(3)", "lblInfo(9)",      K::Label,            "Printer:",                                 1560, 60,   6555, 255,  NoOption,    3, "",              ""},
    {"picTab(3)", "cmdPrint",        K::CommandButton,    "&Print...",                                60,   0,    1335, 495,  NoOption,    2, "",              ""},
    {"picTab(3)", "cmdPrintSetup",   K::CommandButton,    "Print Set&up...",                          60,   600,  1335, 495,  NoOption,    1, "",              ""},
    {"picTab(3)", "cmdPageSetup",    K::CommandButton,    "Pa&ge Setup...",                           60,   1200, 1335, 495,  NoOption,   32, "",              ""},
    {"picTab(3)", "cmdPrintHook",    K::CommandButton,    "Hooked Print Set&up...",                   60,   2220, 1335, 495,  NoOption,   35, "",              ""},
    {"picTab(3)", "cmdHookSetup",    K::CommandButton,    "Hooked Pa&ge Setup...",                    60,   2760, 1335, 495,  NoOption,   38, "",              ""},
};

// Each entry needs a picTab row with the same index, and the window's picTab array, now of four,
// has to be as long: tabContents_Click asks for a page for each tab, and an index past the array
// raises an error. The description goes both to the tab strip and to the page's accessible
// description.
constexpr TabEntry Tabs[] = {
    {"File Dialog", "Demonstrates File Common Dialogs and Quick File Read/Write functions"},
    {"Colour Dialog",
     "Demonstrates the Colour Dialog,  including serialisation of custom colours via the cINIFile class."},
    {"Font Dialog", "Demonstrates the Font Dialog"},
    {"Print Dialog", "Demonstrates the Print and Page setup Dialogs"},
};

} // namespace

std::span<const ControlEntry> controlTable()
{
    // The span refers to the static array, so it and pointers to its rows stay valid for the whole
    // run; tabStops sorts such pointers instead of copying rows.
    return Controls;
}

std::span<const TabEntry> tabTable()
{
    return Tabs;
}

QString arrayName(const char *name, int index)
{
    // The first arg fills %1 and the second fills the marker that is left, so a name must not
    // contain a % marker itself. The result has to match the name column exactly, with no space or
    // padding; the index is not checked, and one without a row gives a name that no lookup finds.
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

const ControlEntry *findControl(const QString &name)
{
    // A linear, case-sensitive search that stops at the first match. An empty name finds nothing,
    // since every row has a name.
    for (const ControlEntry &entry : Controls) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

namespace {

const ControlEntry *labelOf(const ControlEntry &entry)
{
    for (const ControlEntry &label : Controls) {
        // Rows without a buddy hold "" here and can't match, because entry.name is never empty. If
        // two labels named the same control, the upper row would win.
        if (qstrcmp(label.buddy, entry.name) == 0)
            return &label;
    }
    return nullptr;
}

// The tab whose page this control is, or nullptr.
const TabEntry *tabShowing(const ControlEntry &entry)
{
    for (size_t i = 0; i < std::size(Tabs); ++i) {
        // Compares against the name built from the tab's index, so picTab(2) gives Tabs[2], "Font
        // Dialog", and a control that is not a page matches none.
        if (arrayName("picTab", int(i)) == QLatin1String(entry.name))
            return &Tabs[i];
    }
    return nullptr;
}

} // namespace

QString accessibleNameOf(const ControlEntry &entry)
{
    // An explicit name wins over caption, label and tab. The tab strip and txtINIFile rely on it,
    // having no label to borrow from.
    if (*entry.accessibleName)
        return QString::fromUtf8(entry.accessibleName);
    // Text boxes are left out because their caption column is initial text: txtFontMin would
    // otherwise be announced as "8" instead of by its label.
    const bool captioned = entry.kind == ControlKind::CommandButton || entry.kind == ControlKind::OptionButton
        || entry.kind == ControlKind::Label;
    if (captioned)
        return quillet::withoutAccessKey(QString::fromUtf8(entry.caption));
    if (const ControlEntry *label = labelOf(entry)) {
        QString name = quillet::withoutAccessKey(QString::fromUtf8(label->caption));
        // Only one colon at the very end goes: "Min Size:" names txtFontMin "Min Size", while
        // "File Name" stays as it is. The label's own accessible name keeps its colon, as it
        // returned earlier.
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return name;
    }
    // Pages have no label, so they get this far: picTab(0) is called "File Dialog".
    if (const TabEntry *tab = tabShowing(entry))
        return QString::fromUtf8(tab->caption);
    // No row of the present table ends here; a new text or picture box with neither a label nor an
    // explicit name would, and would get an empty accessible name.
    return QString();
}

} // namespace app
