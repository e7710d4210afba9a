/*
 * Holds one printer object and one screen object, each built by its first instance() call. The
 * printer object keeps the QPrinter it makes, while the screen object stores nothing and asks Qt
 * afresh on each call.
 */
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

struct PrinterObject::Private {
    std::unique_ptr<QPrinter> printer;
};

PrinterObject::PrinterObject() : d(std::make_unique<Private>()) {}

PrinterObject::~PrinterObject() = default;

bool PrinterObject::isCreated() const
{
    // Looks at the pointer only, since going through printer() would create the very printer it
    // asks about.
    return d->printer != nullptr;
}

QPrinter &PrinterObject::printer()
{
    if (!d->printer) {
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer must go before the application object does.
        qAddPostRoutine([] { instance().d->printer.reset(); });
    }
    return *d->printer;
}

ScreenObject &ScreenObject::instance()
{
    static ScreenObject object;
    return object;
}

QRect ScreenObject::geometry() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the result is a null rectangle, of width and height 0.
    return screen ? screen->geometry() : QRect();
}

QRect ScreenObject::availableGeometry() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace quillet
