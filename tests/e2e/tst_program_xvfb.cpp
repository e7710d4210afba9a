// The real program, velmora-quillet-tester, run as a user runs it: on an X server of the test's
// own (Xvfb, no window manager), in a home of its own, driven from outside with real keys and
// clicks through the X server (xdotool). Where to click comes from the same window built
// offscreen in the test itself.

#include "../support/filetesting.h"
#include "closerequest.h"
#include "e2eworld.h"
#include "xvfbserver.h"
#include "xwindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>

namespace {

const QString MainTitle = QStringLiteral("Velmora Quillet Tester");
const QString BoxTitle = QStringLiteral("Velmora Quillet");
const QString NoDisplayLine =
    QStringLiteral("velmora-quillet-tester: no display to open the window on; run it with QT_QPA_PLATFORM=offscreen "
                   "or under Xvfb (xvfb-run -a velmora-quillet-tester)\n");

// Every file under a folder, by its path in the folder, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QString name = QDir(folder).relativeFilePath(path);
        files.insert(name, it.fileInfo().isDir()            ? QByteArray("<folder>")
                           : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                            : QByteArray("<unreadable>"));
    }
    return files;
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void focusReturnsToTheDialogAfterNo_data();
    void focusReturnsToTheDialogAfterNo();
    void homeHoldsNothingNew();
    void saveOverTheFileSizeLimitEndsNothing();
    void saveThroughARefusedLinkChangesNothing();
    void displayOption_data();
    void displayOption();
    void destroyedWindowEndsTheProgram_data();
    void destroyedWindowEndsTheProgram();

private:
    // A new home and work folder for the next run.
    bool newRun();
    // Starts the program on the test's server (DISPLAY set unless told otherwise) in a home
    // of its own, from a work folder of its own (newRun() unless already made); inChild runs
    // in the program's process before it starts.
    bool start(const QStringList &arguments = {}, bool withDisplay = true, const std::function<void()> &inChild = {});
    // Waits for the program to end; false if it does not within a generous time.
    bool ended();
    // What the program has said so far and whether it still runs, for a failure's message.
    QString programState() const;
    QString xdotool(const QStringList &arguments, bool *ok = nullptr) const;
    // The program's visible window of that exact title, once there; empty when it does not come.
    QString waitForWindow(const QString &title) const;
    // The window with the keyboard focus, and whether a window is shown, asked of the server
    // directly: a search through xdotool walks the window tree and ends with an error when a
    // window goes away during the walk, as a closing dialog does. Empty while no window has
    // it: without a window manager the focus falls back to the root window when the focused
    // window goes, until the program gives it to another.
    QString focusedWindow() const;
    bool isVisible(const QString &window) const;
    // The shown top-level windows.
    QStringList shownWindows() const;
    xcb_window_t rootWindow() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }
    // Waits for the window to go; false if it is still shown after a generous time.
    bool closes(const QString &window) const;
    // Which window has the focus and which are shown, with their titles, for a failure's message.
    QString windowsReport() const;
    void clickOn(const QString &window, const QPoint &place) const;
    // Where a control of the window, or the tab of a page (1 to 4), is in the window.
    QPoint placeOf(const char *control) const;
    QPoint placeOfTab(int page) const;
    // Clicks the page's tab and the button on it, then moves the pointer out of every window,
    // so that only the keyboard focus decides where keys go.
    void press(const QString &mainWindow, int page, const char *button) const;
    // Waits until the focus is on a window other than the one given, and returns it.
    QString waitForFocusAwayFrom(const QString &window) const;
    void key(const char *keys) const { xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}); }
    // Asks the window to close as a window manager's close box does, and waits for the program
    // to end; false if it does not. Qt drops a close request that reaches a window it has only
    // just shown (a bare QWidget does the same), so the request is made again, as a user
    // clicks the close box once more.
    bool closeProgram(const QString &window);
    void sendCloseRequest(const QString &window) const;

    e2e::XvfbServer m_server;
    xcb_connection_t *m_connection = nullptr; // to the test's server, for what the test asks of it
    QTemporaryDir m_root;
    QString m_home;
    QString m_work;
    std::unique_ptr<e2e::World> m_layout;
    std::unique_ptr<QProcess> m_program;
};

void ProgramTest::initTestCase()
{
    std::string error;
    QVERIFY2(m_server.start(QDir::currentPath().toStdString() + "/program-xvfb.log", error), error.c_str());
    m_connection = xcb_connect(m_server.display().c_str(), nullptr);
    QVERIFY2(!xcb_connection_has_error(m_connection), "no connection to the test's X server");
    QVERIFY(m_root.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "needs xdotool");
    m_layout = std::make_unique<e2e::World>();
    m_layout->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_layout->window));
}

void ProgramTest::cleanupTestCase()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void ProgramTest::cleanup()
{
    m_home.clear();
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->terminate();
        if (!m_program->waitForFinished(10000))
            m_program->kill();
        m_program->waitForFinished();
    }
    m_program.reset();
}

bool ProgramTest::newRun()
{
    static int run = 0;
    ++run;
    m_home = m_root.filePath(QStringLiteral("home-%1").arg(run));
    m_work = m_root.filePath(QStringLiteral("work-%1").arg(run));
    QFile chosen(m_work + QStringLiteral("/chosen.txt"));
    return QDir().mkpath(m_home) && QDir().mkpath(m_work) && chosen.open(QIODevice::WriteOnly)
           && chosen.write("chosen") == 6;
}

bool ProgramTest::start(const QStringList &arguments, bool withDisplay, const std::function<void()> &inChild)
{
    if (m_home.isEmpty() && !newRun())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY",
                             "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), m_home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    if (withDisplay)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(m_server.display()));
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(environment);
    if (inChild)
        m_program->setChildProcessModifier(inChild);
    m_program->setWorkingDirectory(m_work);
    m_program->start(QStringLiteral(VELMORA_TESTER_PROGRAM), arguments);
    return m_program->waitForStarted();
}

bool ProgramTest::ended()
{
    return m_program->waitForFinished(30000);
}

QString ProgramTest::programState() const
{
    return QStringLiteral("the program %1; it said: %2")
        .arg(m_program->state() == QProcess::Running ? QStringLiteral("runs") : QStringLiteral("has ended"),
             QString::fromLocal8Bit(m_program->readAllStandardError()));
}

QString ProgramTest::xdotool(const QStringList &arguments, bool *ok) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(m_server.display()));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    const bool finished = process.waitForFinished(20000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString ProgramTest::waitForWindow(const QString &title) const
{
    QString window;
    const bool found = QTest::qWaitFor(
        [&] {
            // The program's own: a window of the run before may not be gone from the server yet.
            const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(m_program->processId()),
                                           QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
            window = found.section(QLatin1Char('\n'), 0, 0);
            if (!window.isEmpty())
                return true;
            // Each look is a new client of the server: a few a second are enough.
            QTest::qWait(100);
            return false;
        },
        20000);
    return found ? window : QString();
}

QString ProgramTest::focusedWindow() const
{
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    const bool none = focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == rootWindow();
    return none ? QString() : QString::number(focus);
}

bool ProgramTest::isVisible(const QString &window) const
{
    bool isNumber = false;
    const xcb_window_t id = window.toUInt(&isNumber);
    if (!isNumber)
        return false;
    return e2e::isViewable(m_connection, id);
}

QStringList ProgramTest::shownWindows() const
{
    QStringList shown;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, rootWindow()), nullptr);
    if (!tree)
        return shown;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (e2e::isViewable(m_connection, children[i]))
            shown.append(QString::number(children[i]));
    }
    std::free(tree);
    return shown;
}

bool ProgramTest::closes(const QString &window) const
{
    return QTest::qWaitFor([&] { return !isVisible(window); }, 20000);
}

QString ProgramTest::windowsReport() const
{
    const auto described = [this](const QString &window) {
        return window + QStringLiteral(" \"") + xdotool({QStringLiteral("getwindowname"), window}) + QLatin1Char('"');
    };
    const QString focused = focusedWindow();
    QStringList shown;
    for (const QString &window : shownWindows())
        shown.append(described(window));
    return QStringLiteral("the focus is on %1; shown: %2; %3")
        .arg(focused.isEmpty() ? QStringLiteral("no window") : described(focused), shown.join(QStringLiteral(", ")),
             programState());
}

void ProgramTest::clickOn(const QString &window, const QPoint &place) const
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(place.x()),
             QString::number(place.y()), QStringLiteral("click"), QStringLiteral("1")});
}

QPoint ProgramTest::placeOf(const char *control) const
{
    QWidget *widget = m_layout->get<QWidget>(control);
    return widget ? widget->mapTo(&m_layout->window, widget->rect().center()) : QPoint(-1, -1);
}

QPoint ProgramTest::placeOfTab(int page) const
{
    QTabBar *bar = m_layout->get<toolkit::TabStrip>("tabContents")->tabBar();
    return bar->mapTo(&m_layout->window, bar->tabRect(page - 1).center());
}

void ProgramTest::press(const QString &mainWindow, int page, const char *button) const
{
    clickOn(mainWindow, placeOfTab(page));
    clickOn(mainWindow, placeOf(button));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")});
}

QString ProgramTest::waitForFocusAwayFrom(const QString &window) const
{
    QString focused;
    const bool moved = QTest::qWaitFor(
        [&] {
            focused = focusedWindow();
            if (!focused.isEmpty() && focused != window && isVisible(focused))
                return true;
            QTest::qWait(100);
            return false;
        },
        20000);
    return moved ? focused : QString();
}

bool ProgramTest::closeProgram(const QString &window)
{
    for (int request = 0; request < 15; ++request) {
        sendCloseRequest(window);
        if (m_program->waitForFinished(2000))
            return true;
    }
    return false;
}

void ProgramTest::sendCloseRequest(const QString &window) const
{
    e2e::sendCloseRequest(m_connection, window.toUInt());
}

void ProgramTest::focusReturnsToTheDialogAfterNo_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("fileName"); // typed into the dialog before Enter
    QTest::newRow("open") << 1 << QByteArray("cmdHookOpen") << "chosen.txt";
    QTest::newRow("colour") << 2 << QByteArray("cmdColorHook") << "";
    QTest::newRow("font") << 3 << QByteArray("cmdFontHooked") << "";
    QTest::newRow("print setup") << 4 << QByteArray("cmdPrintHook") << "";
    QTest::newRow("page setup") << 4 << QByteArray("cmdHookSetup") << "";
}

// Enter in a hooked dialog asks the OK question; after N for No the keys go to the dialog
// again: Escape cancels it.
void ProgramTest::focusReturnsToTheDialogAfterNo()
{
    QFETCH(int, page);
    QFETCH(QByteArray, button);
    QFETCH(QString, fileName);
    QVERIFY(start());
    const QString mainWindow = waitForWindow(MainTitle);
    QVERIFY2(!mainWindow.isEmpty(), qPrintable(QStringLiteral("the window did not come up: ") + programState()));

    press(mainWindow, page, button.constData());
    const QString dialog = waitForFocusAwayFrom(mainWindow);
    QVERIFY2(!dialog.isEmpty(), "no dialog came up with the focus");
    if (!fileName.isEmpty())
        xdotool({QStringLiteral("type"), fileName});
    key("Return");
    const QString question = waitForWindow(BoxTitle);
    QVERIFY2(!question.isEmpty(), "Enter asked no question");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), question, 5000);

    key("n");
    QTRY_VERIFY_WITH_TIMEOUT(!isVisible(question), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), dialog, 5000);
    key("Escape");
    if (!closes(dialog))
        QFAIL(qPrintable(QStringLiteral("Escape did not cancel the dialog: ") + windowsReport()));
    QVERIFY(isVisible(mainWindow));
    QCOMPARE(m_program->state(), QProcess::Running);
}

// Every kind of dialog, confirmed or cancelled, leaves the home as it was, and an old
// QtProject.conf there is neither read into the dialogs nor written.
void ProgramTest::homeHoldsNothingNew()
{
    QVERIFY(newRun());
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.config")));
    QFile old(m_home + QStringLiteral("/.config/QtProject.conf"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[FileDialog]\nhistory=/old/place\nlastVisited=file:///old/place\n\n[Qt]\ncustomColors\\0=4294901760\n");
    old.close();
    const QMap<QString, QByteArray> before = filesUnder(m_home);
    QVERIFY(start());
    const QString mainWindow = waitForWindow(MainTitle);
    QVERIFY2(!mainWindow.isEmpty(), qPrintable(QStringLiteral("the window did not come up: ") + programState()));

    // Each command's dialog, answered from the keyboard; the name is typed before Enter.
    const struct {
        int page;
        const char *button;
        const char *typed;
        const char *answer;
    } commands[] = {
        {1, "cmdClassOpen", "chosen.txt", "Return"},
        {1, "cmdClassSave", "saved.htm", "Return"},
        {1, "cmdHookOpen", "chosen.txt", "Return"}, // and Enter for Yes
        {2, "cmdColor", "", "Return"},
        {2, "cmdSave", "colours.csf", "Return"},
        {3, "cmdFont", "", "Return"},
        {4, "cmdPrint", "", "Escape"},
        {4, "cmdPrintSetup", "", "Escape"},
        {4, "cmdPageSetup", "", "Escape"},
    };
    for (const auto &command : commands) {
        press(mainWindow, command.page, command.button);
        const QString dialog = waitForFocusAwayFrom(mainWindow);
        QVERIFY2(!dialog.isEmpty(), command.button);
        if (*command.typed)
            xdotool({QStringLiteral("type"), QString::fromLatin1(command.typed)});
        key(command.answer);
        if (qstrcmp(command.button, "cmdHookOpen") == 0) {
            const QString question = waitForWindow(BoxTitle);
            QVERIFY2(!question.isEmpty(), "the hooked open asked no question");
            QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), question, 5000);
            key("Return");
        }
        if (!closes(dialog))
            QFAIL(qPrintable(QString::fromLatin1(command.button) + QStringLiteral(" stayed up: ") + windowsReport()));
        // The keyboard is the window's again.
        if (!QTest::qWaitFor([&] { return focusedWindow() == mainWindow; }, 5000))
            QFAIL(qPrintable(QString::fromLatin1(command.button) + QStringLiteral(" closed, the focus did not come back: ")
                             + windowsReport()));
    }
    QVERIFY2(QFile::exists(m_work + QStringLiteral("/saved.htm")), "the save dialogs wrote nothing");
    QVERIFY(QFile::exists(m_work + QStringLiteral("/colours.csf")));

    QVERIFY2(closeProgram(mainWindow), "the program did not end after its window's close request");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    QCOMPARE(filesUnder(m_home), before);
}

// Under a file size limit (ulimit -f) smaller than the text, a save fails as any failed save
// does: nothing is written, a message box tells, and the program runs on. The limit's
// signal, SIGXFSZ, would end it, as it ends a program that does not ignore it.
void ProgramTest::saveOverTheFileSizeLimitEndsNothing()
{
    QVERIFY(start({}, true, [] {
        const rlimit bytes{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &bytes);
    }));
    const QString mainWindow = waitForWindow(MainTitle);
    QVERIFY2(!mainWindow.isEmpty(), qPrintable(QStringLiteral("the window did not come up: ") + programState()));

    // The open puts chosen.txt's six bytes into the Contents box; the save writes them.
    const std::pair<const char *, const char *> commands[] = {{"cmdClassOpen", "chosen.txt"},
                                                              {"cmdClassSave", "saved.htm"}};
    for (const auto &[button, typed] : commands) {
        press(mainWindow, 1, button);
        const QString dialog = waitForFocusAwayFrom(mainWindow);
        QVERIFY2(!dialog.isEmpty(), button);
        xdotool({QStringLiteral("type"), QString::fromLatin1(typed)});
        key("Return");
        if (!closes(dialog))
            QFAIL(qPrintable(QString::fromLatin1(button) + QStringLiteral(" stayed up: ") + windowsReport()));
    }
    const QString told = waitForWindow(BoxTitle);
    QVERIFY2(!told.isEmpty(), qPrintable(QStringLiteral("the failed save was not told: ") + windowsReport()));
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), told, 5000);
    key("Return");
    QVERIFY2(QTest::qWaitFor([&] { return focusedWindow() == mainWindow; }, 5000), qPrintable(windowsReport()));
    QCOMPARE(m_program->state(), QProcess::Running);
    QVERIFY2(!QFile::exists(m_work + QStringLiteral("/saved.htm")), "a save past the limit left a file");
    QVERIFY2(closeProgram(mainWindow), "the program did not end after its window's close request");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
}

// A save through a link the kernel refuses to follow (another user's link in a sticky,
// world-writable folder, with fs.protected_symlinks on) is refused and told, and the file
// the link points to stays as it was: the name the dialog gives is opened as given.
void ProgramTest::saveThroughARefusedLinkChangesNothing()
{
    if (::geteuid() != 0)
        QSKIP("needs root: it makes a link of another user's");
    filetesting::ProtectedSymlinks protection;
    QVERIFY2(protection.ok(), "cannot turn fs.protected_symlinks on");
    QVERIFY(newRun());
    const QString secret = m_root.filePath(QStringLiteral("secret.txt"));
    const QString sticky = m_work + QStringLiteral("/sticky");
    const QString link = sticky + QStringLiteral("/report.txt");
    QFile secretFile(secret);
    QVERIFY(secretFile.open(QIODevice::WriteOnly) && secretFile.write("secret") == 6);
    secretFile.close();
    QVERIFY(QDir().mkpath(sticky) && ::chmod(QFile::encodeName(sticky).constData(), 01777) == 0);
    QVERIFY(QFile::link(secret, link));
    constexpr uid_t anotherUser = 4321; // the kernel asks only that it be neither the writer nor the folder's owner
    QVERIFY(::lchown(QFile::encodeName(link).constData(), anotherUser, anotherUser) == 0);
    QVERIFY(start());
    const QString mainWindow = waitForWindow(MainTitle);
    QVERIFY2(!mainWindow.isEmpty(), qPrintable(QStringLiteral("the window did not come up: ") + programState()));

    press(mainWindow, 1, "cmdClassSave");
    const QString dialog = waitForFocusAwayFrom(mainWindow);
    QVERIFY2(!dialog.isEmpty(), "no save dialog came up");
    xdotool({QStringLiteral("type"), QStringLiteral("sticky/report.txt")});
    key("Return");
    if (!closes(dialog))
        QFAIL(qPrintable(QStringLiteral("the save dialog stayed up: ") + windowsReport()));
    const QString told = waitForWindow(BoxTitle);
    QVERIFY2(!told.isEmpty(), qPrintable(QStringLiteral("the refused save was not told: ") + windowsReport()));
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), told, 5000);
    key("Return");
    QVERIFY2(QTest::qWaitFor([&] { return focusedWindow() == mainWindow; }, 5000), qPrintable(windowsReport()));

    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    QCOMPARE(secretFile.readAll(), QByteArray("secret"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), secret);
    QCOMPARE(QDir(sticky).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("report.txt")});
    QVERIFY2(closeProgram(mainWindow), "the program did not end after its window's close request");
}

void ProgramTest::displayOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("reachable");
    const QString display = QString::fromStdString(m_server.display());
    // A display whose server does not run: its socket is not there.
    int unused = 900;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    QTest::newRow("-display") << QStringList{QStringLiteral("-display"), display} << true;
    QTest::newRow("--display") << QStringList{QStringLiteral("--display"), display} << true;
    QTest::newRow("-platform xcb -display, -style Fusion")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-display"), display,
                       QStringLiteral("-style"), QStringLiteral("Fusion")}
        << true;
    QTest::newRow("-display, -reverse") << QStringList{QStringLiteral("-display"), display, QStringLiteral("-reverse")}
                                        << true;
    QTest::newRow("-display of no server") << QStringList{QStringLiteral("-display"), QStringLiteral(":%1").arg(unused)}
                                           << false;
}

// Qt's own options work without DISPLAY; a display that cannot be reached gets the program's
// one line.
void ProgramTest::displayOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, reachable);
    QVERIFY(start(arguments, false));
    if (!reachable) {
        QVERIFY2(ended(), "the program did not give up");
        QCOMPARE(m_program->exitCode(), EXIT_FAILURE);
        // Qt's own warnings may come first; the program's line is the last word, once.
        const QString said = QString::fromLocal8Bit(m_program->readAllStandardError());
        QVERIFY2(said.endsWith(NoDisplayLine) && said.count(NoDisplayLine) == 1, qPrintable(said));
        return;
    }
    const QString mainWindow = waitForWindow(MainTitle);
    QVERIFY2(!mainWindow.isEmpty(), qPrintable(QStringLiteral("the window did not come up: ") + programState()));
    QVERIFY2(closeProgram(mainWindow), "the program did not end after its window's close request");
    QCOMPARE(m_program->exitCode(), 0);
}

void ProgramTest::destroyedWindowEndsTheProgram_data()
{
    QTest::addColumn<QByteArray>("upThen"); // what is up when the window goes
    QTest::newRow("the window alone") << QByteArray();
    QTest::newRow("a hooked dialog") << QByteArray("dialog");
    QTest::newRow("the OK question over it") << QByteArray("question");
    QTest::newRow("a plain dialog") << QByteArray("plain");
}

// The window destroyed by another client (xdotool windowclose) ends the program, whatever is up.
void ProgramTest::destroyedWindowEndsTheProgram()
{
    QFETCH(QByteArray, upThen);
    QVERIFY(start());
    const QString mainWindow = waitForWindow(MainTitle);
    QVERIFY2(!mainWindow.isEmpty(), qPrintable(QStringLiteral("the window did not come up: ") + programState()));
    if (!upThen.isEmpty()) {
        press(mainWindow, 2, upThen == "plain" ? "cmdColor" : "cmdColorHook");
        QVERIFY(!waitForFocusAwayFrom(mainWindow).isEmpty());
        if (upThen == "question") {
            key("Return");
            QVERIFY(!waitForWindow(BoxTitle).isEmpty());
        }
    }

    bool destroyed = false;
    xdotool({QStringLiteral("windowclose"), mainWindow}, &destroyed);
    QVERIFY(destroyed);
    QVERIFY2(ended(), "the program runs on without its window");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
}

QTEST_MAIN(ProgramTest)
#include "tst_program_xvfb.moc"
