#pragma once

/// @file
/// Modal runs that give the keyboard back, as Windows does.

#include <quillet/export.h>

class QDialog;

namespace quillet {

/// Runs the dialog modally, then gives the keyboard back to the window it belongs to (or, for a
/// dialog without an owner, to the window that had the keyboard), as Windows does when a modal
/// dialog ends. Without a window manager nobody else would: X drops
/// the focus to the root window when the dialog goes. Returns what exec() returned.
QUILLET_EXPORT int execAndReturnFocus(QDialog &dialog);

} // namespace quillet
