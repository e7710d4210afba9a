// The yardstick of bench_startup: the least a Qt Widgets program shows in a window of the
// tester's size. Its one label makes it load the font database, as any window with text must.
// It links Qt Widgets alone, so that it pays no start-up cost of the tester's libraries.

#include "app/layout.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    QLabel label(QStringLiteral("Velmora Quillet Tester"), &window);
    label.move(8, 8);
    window.setGeometry(toolkit::twipsToPixels(app::ClientLeft, app::ClientTop, app::ClientWidth, app::ClientHeight));
    window.show();
    return application.exec();
}
