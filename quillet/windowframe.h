#pragma once

// The window manager's frame around a top-level window: title bar and borders, as the X server
// has them. What Qt knows of a frame comes only once the window is mapped; a dialog is
// centred before that, so the frame is asked of the window manager itself.

#include <QMargins>

class QWidget;

namespace quillet {

// The frame around the window, or none where no window manager frames it (or the platform is
// not X11 and Qt knows of none). A window not yet mapped gets the frame the window manager
// says it will give it.
QMargins windowManagerFrame(QWidget *window);

} // namespace quillet
