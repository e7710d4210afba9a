#pragma once

/// @file
/// Modal runs that give the keyboard back, as Windows does, and message boxes as wide as their
/// caption.

#include <quillet/export.h>

#include <QMessageBox>

class QDialog;

namespace quillet {

/// Runs the dialog modally, then gives the keyboard back to the window it belongs to (or, for a
/// dialog without an owner, to the window that had the keyboard), as Windows does when a modal
/// dialog ends. Without a window manager nobody else would: X drops
/// the focus to the root window when the dialog goes. Returns what exec() returned.
/// A dialog without an owner is shown as the child of the window that had the keyboard, for
/// the window system only: a Wayland compositor places every window itself, over the parent it
/// is told of if it follows that, and the program has no other way to put the dialog there.
QUILLET_EXPORT int execAndReturnFocus(QDialog &dialog);

/// A message box wide enough for its title bar to show its whole caption, as Windows widens
/// one. Qt's own allows 50 pixels besides the caption, less than a title bar's buttons take.
class QUILLET_EXPORT MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    /// Widens the box after Qt has sized it (as it shows, and again on a layout, font or
    /// style change).
    bool event(QEvent *event) override;

private:
    void fitCaption();
};

} // namespace quillet
