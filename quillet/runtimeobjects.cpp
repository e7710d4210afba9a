#include <quillet/runtimeobjects.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

namespace quillet {

PrinterObject &PrinterObject::instance()
{
    static PrinterObject object;
    return object;
}

PrinterObject::~PrinterObject() = default;

QPrinter &PrinterObject::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer must go before the application object does.
        qAddPostRoutine([] { instance().m_printer.reset(); });
    }
    return *m_printer;
}

ScreenObject &ScreenObject::instance()
{
    static ScreenObject object;
    return object;
}

QRect ScreenObject::geometry() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect ScreenObject::availableGeometry() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace quillet
