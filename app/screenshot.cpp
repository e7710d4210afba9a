// Renders the tester window as it looks after start-up into a PNG, without a display:
//   QT_QPA_PLATFORM=offscreen velmora-window-screenshot docs/screenshots/window.png [tab]
// The optional tab (1 to 4) is selected before the picture is taken.

#include "app/ftest.h"
#include <quillet/functions.h>
#include "toolkit/messages.h"
#include "toolkit/tabstrip.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: velmora-window-screenshot <file.png> [tab 1-4]\n", stderr);
        return 2;
    }
    quillet::Factory component;
    toolkit::QtMessageService messages;
    app::fTest window(component, messages);
    window.show();
    if (argc > 2) {
        auto *strip = qobject_cast<toolkit::TabStrip *>(window.control(QStringLiteral("tabContents")));
        strip->setSelectedIndex(QString::fromLocal8Bit(argv[2]).toInt());
    }
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "velmora-window-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
