#include "app/tester.h"
#include "toolkit/fileservices.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *RunWithoutDisplay =
    "velmora-quillet-tester: no display to open the window on; run it with QT_QPA_PLATFORM=offscreen "
    "or under Xvfb (xvfb-run bash scripts/start.sh)\n";

bool displayNamed(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QtMessageHandler g_qtMessageHandler = nullptr;

// A display that is named but cannot be reached makes Qt give up with a fatal message
// and abort; say the one useful thing instead and leave quietly. Every other message goes
// on to Qt's own handler, so that QT_DEBUG_PLUGINS and QT_LOGGING_RULES still show theirs.
void reportUnreachableDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(RunWithoutDisplay, stderr);
        std::_Exit(EXIT_FAILURE);
    }
    g_qtMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayNamed(argc, argv)) {
        std::fputs(RunWithoutDisplay, stderr);
        return EXIT_FAILURE;
    }
    toolkit::files::reportFileSizeLimitAsError();
    g_qtMessageHandler = qInstallMessageHandler(reportUnreachableDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(g_qtMessageHandler);
    QApplication::setApplicationName(toolkit::applicationTitle());
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.QuilletTester"));

    app::Tester tester;
    tester.window.show();
    return application.exec();
}
