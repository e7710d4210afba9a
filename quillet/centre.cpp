#include "quillet/shows.h"
#include "quillet/translations.h"
#include "quillet/windowframe.h"

#include <quillet/runtimeobjects.h>

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quillet {

namespace {

// A top-level window's outer rectangle: its client area and the window manager's frame.
QRect outerRect(QWidget *window)
{
    return window->geometry().marginsAdded(windowManagerFrame(window).margins);
}

// The top-level window a dialog is centred on, or nullptr for the whole display.
QWidget *targetWindow(const CentreTarget &target)
{
    const auto *screen = std::get_if<const ScreenObject *>(&target);
    QWidget *window = screen ? nullptr : std::get<QWidget *>(target);
    if (screen ? !*screen : !window)
        throw NumberedError(err::BadArgument, Texts::tr("CentreDialog needs a window or the screen"));
    return window ? window->window() : nullptr;
}

// Places the dialog's client area so that, with this frame around it, its outer rectangle is
// centred on the rectangle. The client area is placed, so the frame ends where it was reckoned
// whatever gravity the window manager applies.
void placeCentred(QWidget *dialog, const QRect &on, const QMargins &frame)
{
    const QSize outer = dialog->size().grownBy(frame);
    const QPoint outerTopLeft(on.x() + (on.width() - outer.width()) / 2, on.y() + (on.height() - outer.height()) / 2);
    const QPoint clientTopLeft = outerTopLeft + QPoint(frame.left(), frame.top());
    // A dialog being shown has its laid-out size in Qt only: its native window keeps the size
    // it was created with until it is mapped, and a move alone would send the X server that
    // size. A window manager that frames the window before the real size follows maps it at
    // that size grown to its minimum, so the native window gets position and size together.
    if (QWindow *native = dialog->windowHandle())
        native->setGeometry(QRect(clientTopLeft, dialog->size()));
    // move() places the frame as Qt knows it, which is none until the window is mapped.
    dialog->move(clientTopLeft - (dialog->geometry().topLeft() - dialog->frameGeometry().topLeft()));
}

// Whether a window has been shown but is not on the screen yet: the window manager has still
// to place and frame it.
bool comingOnScreen(QWidget *window)
{
    return window->isVisible() && !(window->windowHandle() && window->windowHandle()->isExposed());
}

// A centring reckoned before the window manager has had its say is done again once it has,
// before the user can see much of the first place: when the dialog comes on the screen with
// a frame of another size than it was placed for (openbox gives a dialog of fixed size no
// resize handle), or when the window it is centred on was only just shown and comes on the
// screen where the window manager put it.
class CentreOnceShown : public QObject {
public:
    // window is the window centred on, or nullptr for the display.
    CentreOnceShown(QWidget *dialog, QWidget *window, const QRect &on, const QMargins &expected)
        : QObject(dialog), m_dialog(dialog), m_window(window), m_onWindow(window != nullptr), m_on(on), m_expected(expected)
    {
        dialog->windowHandle()->installEventFilter(this);
        if (window && comingOnScreen(window))
            window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || comingOnScreen(m_dialog))
            return false;
        if (m_onWindow && m_window && comingOnScreen(m_window))
            return false;
        if (m_onWindow && !m_window) { // gone meanwhile
            deleteLater();
            return false;
        }
        const WindowFrame frame = windowManagerFrame(m_dialog);
        const QRect on = m_onWindow ? outerRect(m_window) : m_on;
        if (frame.known && (frame.margins != m_expected || on != m_on))
            placeCentred(m_dialog, on, frame.margins);
        deleteLater();
        return false;
    }

private:
    QWidget *m_dialog;
    QPointer<QWidget> m_window;
    const bool m_onWindow;
    QRect m_on;
    QMargins m_expected;
};

} // namespace

// Centres the dialog's outer rectangle, title bar and borders included, on the window's outer
// rectangle or on the whole display, as Windows does.
void centreDialog(WindowHandle hDlg, const CentreTarget &target)
{
    QWidget *dialog = HandleTable::instance().widget(hDlg);
    if (!dialog)
        throw NumberedError(err::UnknownWindowHandle);
    dialog = dialog->window();
    QWidget *window = targetWindow(target);
    const QRect on = window ? outerRect(window) : std::get<const ScreenObject *>(target)->geometry();
    const WindowFrame frame = windowManagerFrame(dialog);
    placeCentred(dialog, on, frame.margins);
    if (dialog->windowHandle() && (!frame.known || (window && comingOnScreen(window))))
        new CentreOnceShown(dialog, window, on, frame.margins);
}

} // namespace quillet
