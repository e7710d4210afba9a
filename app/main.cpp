#include "app/session.h"
#include "app/tester.h"
#include "toolkit/fileservices.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr const char *RunWithoutDisplay =
    "velmora-quillet-tester: no display to open the window on; run it with QT_QPA_PLATFORM=offscreen "
    "or under Xvfb (xvfb-run -a velmora-quillet-tester)\n";

constexpr const char *Usage =
    "Usage: velmora-quillet-tester [OPTION]... [QT OPTION]...\n"
    "Opens the Velmora Quillet Tester: one window whose buttons call the Quillet component's\n"
    "file, colour, font, print and page setup dialogs, plain and hooked, and show what they\n"
    "hand back.\n"
    "\n"
    "  -h, --help       print this help and exit\n"
    "  -v, --version    print the version and exit\n"
    "\n"
    "Qt's own options work too, with one dash or two, for example:\n"
    "  -display NAME    the X display to open the window on\n"
    "  -platform NAME   Qt's window system plugin: xcb, wayland, offscreen\n"
    "  -style NAME      the widget style, e.g. Fusion\n"
    "  -reverse         lay the window out right to left\n"
    "\n"
    "Without a display, run it under Xvfb: xvfb-run -a velmora-quillet-tester\n";

// Qt's own command-line options (QCoreApplication, QGuiApplication, QApplication and the xcb
// plugin, Qt 6.4): those that take the next argument as their value, the three that also take
// it after "=", and those that stand alone.
constexpr const char *QtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-geometry", "-title", "-icon", "-session", "-style", "-stylesheet", "-qmljsdebugger",
    "-display", "-name", "-visual",
};
constexpr const char *QtOptionsWithEquals[] = {"-style", "-stylesheet", "-qmljsdebugger"};
constexpr const char *QtFlags[] = {"-reverse", "-testability", "-widgetcount", "-nograb", "-dograb"};

bool listed(std::string_view option, const auto &names)
{
    for (const char *name : names)
        if (option == name)
            return true;
    return false;
}

// Answers --help and --version, and refuses what neither this program nor Qt takes, before
// anything needs a display. Returns the exit status when the program is to end here.
std::optional<int> answerCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(Usage, stdout);
            return EXIT_SUCCESS;
        }
        if (argument == "-v" || argument == "--version") {
            std::fputs("velmora-quillet-tester " VELMORA_VERSION "\n", stdout);
            return EXIT_SUCCESS;
        }
        // Qt reads "--style" as "-style".
        const std::string_view option =
            argument.starts_with("--") && argument.size() > 2 ? argument.substr(1) : argument;
        const std::string_view::size_type equals = option.find('=');
        const bool takenByQt = equals != std::string_view::npos
            ? listed(option.substr(0, equals), QtOptionsWithEquals)
            : listed(option, QtFlags) || (listed(option, QtOptionsWithValue) && ++i < argc);
        if (takenByQt)
            continue;
        if (listed(option, QtOptionsWithValue))
            std::fprintf(stderr, "velmora-quillet-tester: option '%s' needs a value\n", argv[i - 1]);
        else if (argument.starts_with('-'))
            std::fprintf(stderr, "velmora-quillet-tester: unknown option '%s'\n", argv[i]);
        else
            std::fprintf(stderr, "velmora-quillet-tester: takes no file or other argument: '%s'\n", argv[i]);
        std::fputs("Try 'velmora-quillet-tester --help' for more information.\n", stderr);
        return 2;
    }
    return std::nullopt;
}

// Qt's own options that name where the window goes: -platform, and the X display (xcb's
// -display). Qt takes them with one dash or two.
bool displayNamed(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char *option = qstrncmp(argv[i], "--", 2) == 0 ? argv[i] + 1 : argv[i];
        if (qstrcmp(option, "-platform") == 0 || qstrcmp(option, "-display") == 0)
            return true;
    }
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
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    if (!displayNamed(argc, argv)) {
        std::fputs(RunWithoutDisplay, stderr);
        return EXIT_FAILURE;
    }
    toolkit::files::reportFileSizeLimitAsError();
    g_qtMessageHandler = qInstallMessageHandler(reportUnreachableDisplay);
    app::FontConfigurationLoader fontConfiguration;
    QApplication application(argc, argv);
    fontConfiguration.wait();
    qInstallMessageHandler(g_qtMessageHandler);
    QApplication::setApplicationName(toolkit::applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.QuilletTester"));

    app::keepNoQtSettings();
    const app::EndWhenDestroyedFromOutside endWhenDestroyed;
    app::Tester tester;
    tester.window.show();
    return application.exec();
}
