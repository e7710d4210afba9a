#pragma once

// What the program needs of the window manager, or does in its place where none runs: the
// frame around a top-level window (title bar and borders, as the X server has them; what Qt
// knows of a frame comes only once the window is mapped, and a dialog is centred before
// that), and the keyboard focus.

#include <QMargins>

class QWidget;

namespace quillet {

struct WindowFrame {
    QMargins margins;
    // False when the window is not framed yet and margins are the frame it is expected to get.
    bool known = true;
};

// The frame around the window, or none where no window manager frames it (or the platform is
// not X11 and Qt knows of none). For a window not framed yet, the frame of its owner or of
// another window of the program that is up: the one the window manager will most likely give it.
WindowFrame windowManagerFrame(QWidget *window);

// Gives the window the keyboard. Where no window manager runs, Qt sets the X focus itself,
// stamped with the time of the last event it saw, and the server refuses that when the focus
// has moved since, as it does when a focused dialog goes; the focus is then set as of now.
void giveKeyboardTo(QWidget *window);

} // namespace quillet
