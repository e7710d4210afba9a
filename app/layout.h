#pragma once

#include <QString>

#include <span>

namespace app {

enum class ControlKind { TabStrip, PictureBox, OptionButton, CommandButton, Label, TextBox, MultiLineTextBox };

// What the "other" column asks of a control beyond its kind.
enum ControlOption : unsigned {
    NoOption = 0,
    NoBorder = 1u << 0,   // picture box without its border (the pages)
    AutoRedraw = 1u << 1, // picture box with a persistent image
    Selected = 1u << 2,   // option button selected at start
};

// One control of the window. Places and sizes are in twips, relative to the parent;
// the parent is empty for the window itself. Names of control-array members carry their
// index: "picTab(0)".
struct ControlEntry {
    const char *parent;
    const char *name;
    ControlKind kind;
    const char *caption; // caption or initial text, access-key markers included
    int left, top, width, height;
    unsigned options;
    int tabOrder; // place in the keyboard focus order, 0 first
    // A label's buddy: the control it names for screen readers and gives its access key to.
    const char *buddy;
    // The name a screen reader gives a control that has neither a caption nor a label.
    const char *accessibleName;
};

struct TabEntry {
    const char *caption;
    const char *description;
};

// Every control of fTest, parents before their children.
std::span<const ControlEntry> controlTable();
// The tab strip's tabs, in order; tab n shows page picTab(n - 1).
std::span<const TabEntry> tabTable();

// The window's client area and where it opens, in twips.
constexpr int ClientLeft = 3375;
constexpr int ClientTop = 2115;
constexpr int ClientWidth = 8655;
constexpr int ClientHeight = 7095;

// "picTab(3)" for ("picTab", 3).
QString arrayName(const char *name, int index);

// The row of the control with this name, or nullptr.
const ControlEntry *findControl(const QString &name);

// What a screen reader calls the control: its caption without the access-key marker; for a
// text or picture box, its label's caption without the colon; for a page, its tab's caption;
// otherwise the table's own name for it.
QString accessibleNameOf(const ControlEntry &entry);

} // namespace app
