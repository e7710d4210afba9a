#include "quillet/shows.h"
#include "quillet/translations.h"
#include "quillet/windowframe.h"

#include <quillet/runtimeobjects.h>

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace quillet {

namespace {

// A top-level window's outer rectangle: its client area and the window manager's frame.
QRect outerRect(QWidget *window)
{
    return window->geometry().marginsAdded(windowManagerFrame(window).margins);
}

QRect targetRect(const CentreTarget &target)
{
    if (const auto *screen = std::get_if<const ScreenObject *>(&target)) {
        if (!*screen)
            throw NumberedError(err::BadArgument, Texts::tr("CentreDialog needs a window or the screen"));
        return (*screen)->geometry();
    }
    QWidget *window = std::get<QWidget *>(target);
    if (!window)
        throw NumberedError(err::BadArgument, Texts::tr("CentreDialog needs a window or the screen"));
    return outerRect(window->window());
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

// A dialog centred before it is framed is placed for the frame it is expected to get. Once it
// is on the screen, a frame of another size (openbox gives a dialog of fixed size no resize
// handle) moves it to where that frame needs it, before the user can see much of the first place.
class CentreOnceFramed : public QObject {
public:
    CentreOnceFramed(QWidget *dialog, const QRect &on, const QMargins &expected)
        : QObject(dialog), m_dialog(dialog), m_on(on), m_expected(expected)
    {
        dialog->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_dialog->windowHandle()->isExposed()) {
            const WindowFrame frame = windowManagerFrame(m_dialog);
            if (frame.known && frame.margins != m_expected)
                placeCentred(m_dialog, m_on, frame.margins);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_dialog;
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
    const QRect on = targetRect(target);
    const WindowFrame frame = windowManagerFrame(dialog);
    placeCentred(dialog, on, frame.margins);
    if (!frame.known && dialog->windowHandle())
        new CentreOnceFramed(dialog, on, frame.margins);
}

} // namespace quillet
