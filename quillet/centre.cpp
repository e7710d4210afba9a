#include "quillet/shows.h"
#include "quillet/windowframe.h"

#include "toolkit/runtimeobjects.h"

#include <QWidget>

namespace quillet {

namespace {

// A top-level window's outer rectangle: its client area and the window manager's frame.
QRect outerRect(QWidget *window)
{
    return window->geometry().marginsAdded(windowManagerFrame(window));
}

QRect targetRect(const dialogs::CentreTarget &target)
{
    if (const auto *screen = std::get_if<const toolkit::ScreenObject *>(&target)) {
        if (!*screen)
            throw toolkit::NumberedError(toolkit::err::BadArgument, QStringLiteral("CentreDialog needs a window or the screen"));
        return (*screen)->geometry();
    }
    QWidget *window = std::get<QWidget *>(target);
    if (!window)
        throw toolkit::NumberedError(toolkit::err::BadArgument, QStringLiteral("CentreDialog needs a window or the screen"));
    return outerRect(window->window());
}

} // namespace

// Centres the dialog's outer rectangle, title bar and borders included, on the window's outer
// rectangle or on the whole display, as Windows does. A dialog about to be shown has no frame
// yet; the window manager says what frame it will get. The client area is placed, so that the
// frame ends where it was reckoned whatever gravity the window manager applies.
void centreDialog(dialogs::WindowHandle hDlg, const dialogs::CentreTarget &target)
{
    QWidget *dialog = toolkit::HandleTable::instance().widget(hDlg);
    if (!dialog)
        throw toolkit::NumberedError(toolkit::err::UnknownWindowHandle);
    dialog = dialog->window();
    const QRect on = targetRect(target);
    const QMargins frame = windowManagerFrame(dialog);
    const QSize outer = dialog->size().grownBy(frame);
    const QPoint outerTopLeft(on.x() + (on.width() - outer.width()) / 2, on.y() + (on.height() - outer.height()) / 2);
    dialog->setGeometry(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), dialog->size()));
}

} // namespace quillet
