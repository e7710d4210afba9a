// The tester under Wayland: weston on its X11 back end, nested in an X server of the test's
// own, and the tester on Qt's wayland platform in this process, driven with real keys typed
// into that X server (xdotool), which reach the tester through the compositor's seat. Every
// dialog and question comes up as its owner's child (the compositor is told the parent, as
// only it may place a window), and a message box is wide enough for its title bar to show
// its caption whole.

#include "westoncompositor.h"
#include "xvfbserver.h"

#include "app/tester.h"
#include "toolkit/multilinetextbox.h"
#include "toolkit/tabstrip.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The X server weston's output window lives on; keys are typed there.
std::string g_xDisplay;

const QString BoxTitle = QStringLiteral("Velmora Quillet");
const QString HookQuestion = QStringLiteral("Are you sure you want to choose this file?");

// What Qt's Wayland decoration (bradient) draws: the caption in a 14 px font, centred on the
// whole width and cut where the minimize, maximize and close buttons start, 77 px from the
// right edge.
int decorationWidthForCaption(const QString &caption)
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    return QFontMetrics(font).horizontalAdvance(caption) + 2 * 77;
}

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(g_xDisplay));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The modal dialog of that kind when it is up and has the keyboard, or nullptr.
template <class T>
T *upWithKeyboard()
{
    auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
    return dialog && dialog->windowHandle() && QGuiApplication::focusWindow() == dialog->windowHandle() ? dialog : nullptr;
}

// The window a dialog or box is the child of, as the compositor is told it.
QWindow *parentWindowOf(QWidget *dialog)
{
    return dialog->windowHandle()->transientParent();
}

bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool key(const char *keys)
{
    return xdotool({QStringLiteral("key"), QString::fromLatin1(keys)});
}

// What a user does while the dialogs are up, step by step: each waits until its dialog is up
// with the keyboard, checks it and types. It is played from a timer, which goes on inside the
// modal loops of the dialogs it answers; what a check found wrong is kept for the test.
class Script : public QObject {
public:
    using Act = std::function<void(QWidget *)>;

    template <class T>
    void then(const QString &what, std::function<void(T *)> act)
    {
        m_steps.push_back({what, [] { return static_cast<QWidget *>(upWithKeyboard<T>()); },
                           [act](QWidget *dialog) { act(static_cast<T *>(dialog)); }});
    }
    void check(bool ok, const QString &what)
    {
        if (!ok)
            failures << what;
    }
    // Plays the steps; true once all are done and no dialog is up any more. A step that does
    // not come within a minute is a failure, and the dialogs still up are closed: the test's
    // own wait goes on only once their modal loops have ended.
    bool play()
    {
        QElapsedTimer clock;
        clock.start();
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [this, &clock] {
            if (!m_steps.empty() && clock.hasExpired(60000)) {
                failures << QStringLiteral("never came: ") + m_steps.front().what;
                m_steps.clear();
            }
            if (m_steps.empty()) {
                if (auto *left = qobject_cast<QDialog *>(QApplication::activeModalWidget()); left && clock.hasExpired(60000))
                    left->reject();
                return;
            }
            if (QWidget *dialog = m_steps.front().ready()) {
                Step step = m_steps.front();
                m_steps.erase(m_steps.begin());
                step.act(dialog);
            }
        });
        timer.start(50);
        return QTest::qWaitFor([this] { return m_steps.empty() && !QApplication::activeModalWidget(); }, 90000);
    }

    QStringList failures;

private:
    struct Step {
        QString what;
        std::function<QWidget *()> ready;
        Act act;
    };
    std::vector<Step> m_steps;
};

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void globalCallSuccessBox();
    void openShowsTheFile();
    void hookedOpenAsksFirst();
    void saveOverAFile();
    void colourFontAndPageSetup_data();
    void colourFontAndPageSetup();
    void helpBoxWithoutAnOwner();

private:
    template <class T = QWidget>
    T *control(const char *name) const
    {
        return qobject_cast<T *>(m_tester->window.control(QString::fromLatin1(name)));
    }
    // The tester window's own QWindow (fTest::windowHandle() is its handle for the component).
    QWindow *mainWindow() const { return static_cast<QWidget &>(m_tester->window).windowHandle(); }
    // Presses the button as a user does from the keyboard (the window has the keyboard, the
    // button the focus, and Space is typed), then plays the script; what fails fails the test.
    void pressAndPlay(int page, const char *button, Script &script);
    // The checks every dialog and box must pass: it is its owner's child.
    static void checkOwner(Script &script, QWidget *dialog, QWindow *owner, const QString &what)
    {
        script.check(parentWindowOf(dialog) == owner, what + QStringLiteral(" is not its owner's child"));
    }
    // A picture of the X server, weston's output on it, when VELMORA_SCREENSHOT_DIR is set.
    static void screenshot(const QString &name);

    QTemporaryDir m_work;
    std::unique_ptr<app::Tester> m_tester;
};

void WaylandTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "needs xdotool");
    // The file dialogs start in the current folder.
    QVERIFY(m_work.isValid());
    QVERIFY(QDir::setCurrent(m_work.path()));
    for (const auto &[name, bytes] : {std::pair{"a.txt", QByteArray("hello from a")}, std::pair{"over.txt", QByteArray("old")}}) {
        QFile file(m_work.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // Keys typed into the X server go to weston's output window.
    QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--class"),
                     QStringLiteral("^Weston Compositor$"), QStringLiteral("windowfocus")}));
    m_tester = std::make_unique<app::Tester>();
    m_tester->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_tester->window));
    QTRY_VERIFY_WITH_TIMEOUT(m_tester->window.isActiveWindow(), 20000);
}

void WaylandTest::pressAndPlay(int page, const char *button, Script &script)
{
    control<toolkit::TabStrip>("tabContents")->setSelectedIndex(page);
    QTRY_VERIFY_WITH_TIMEOUT(m_tester->window.isActiveWindow(), 20000);
    QWidget *target = control(button);
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QVERIFY(key("space"));
    const bool done = script.play();
    QVERIFY2(script.failures.isEmpty(), qPrintable(script.failures.join(QStringLiteral("; "))));
    QVERIFY2(done, "a dialog stayed up");
}

void WaylandTest::screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QProcess import;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(g_xDisplay));
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name});
    import.waitForFinished(20000);
}

// The Global Call's "Success": a message box over the window, its caption whole.
void WaylandTest::globalCallSuccessBox()
{
    Script script;
    script.then<QFileDialog>(QStringLiteral("the file dialog"), [&](QFileDialog *dialog) {
        checkOwner(script, dialog, mainWindow(), QStringLiteral("the file dialog"));
        type(QStringLiteral("a.txt"));
        key("Return");
    });
    script.then<QMessageBox>(QStringLiteral("the Success box"), [&](QMessageBox *box) {
        script.check(box->text() == QStringLiteral("Success"), QStringLiteral("the box says ") + box->text());
        script.check(box->windowTitle() == BoxTitle, QStringLiteral("the box is captioned ") + box->windowTitle());
        checkOwner(script, box, mainWindow(), QStringLiteral("the Success box"));
        script.check(box->width() >= decorationWidthForCaption(BoxTitle),
                     QStringLiteral("the box is %1 px wide, its caption needs %2").arg(box->width()).arg(decorationWidthForCaption(BoxTitle)));
        QTest::qWait(300); // for the picture only: the compositor draws the box's first frame
        screenshot(QStringLiteral("wayland-success-box.png"));
        key("Return");
    });
    pressAndPlay(1, "cmdGlobal", script);
}

void WaylandTest::openShowsTheFile()
{
    Script script;
    script.then<QFileDialog>(QStringLiteral("the open dialog"), [&](QFileDialog *dialog) {
        checkOwner(script, dialog, mainWindow(), QStringLiteral("the open dialog"));
        type(QStringLiteral("a.txt"));
        key("Return");
    });
    pressAndPlay(1, "cmdClassOpen", script);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(control<toolkit::MultiLineTextBox>("txtContents")->text(), QStringLiteral("hello from a"));
    QCOMPARE(control<toolkit::TextBox>("txtFileName")->text(), m_work.filePath(QStringLiteral("a.txt")));
}

// No keeps the dialog up with the choice in it; Yes lets it close. The question is the
// dialog's child.
void WaylandTest::hookedOpenAsksFirst()
{
    control<toolkit::TextBox>("txtFileName")->clear();
    Script script;
    QPointer<QFileDialog> hooked;
    const auto question = [&](const char *answer) {
        return [&script, &hooked, answer](QMessageBox *box) {
            script.check(box->text() == HookQuestion, QStringLiteral("the question is ") + box->text());
            script.check(hooked && parentWindowOf(box) == hooked->windowHandle(), QStringLiteral("the question is not the dialog's child"));
            script.check(box->width() >= decorationWidthForCaption(BoxTitle), QStringLiteral("the question is too narrow for its caption"));
            key(answer);
        };
    };
    script.then<QFileDialog>(QStringLiteral("the hooked open dialog"), [&](QFileDialog *dialog) {
        hooked = dialog;
        checkOwner(script, dialog, mainWindow(), QStringLiteral("the hooked open dialog"));
        type(QStringLiteral("a.txt"));
        key("Return");
    });
    script.then<QMessageBox>(QStringLiteral("the question"), std::function<void(QMessageBox *)>(question("n")));
    script.then<QFileDialog>(QStringLiteral("the dialog again after No"), [&](QFileDialog *dialog) {
        script.check(dialog == hooked, QStringLiteral("another dialog came up after No"));
        key("Return");
    });
    script.then<QMessageBox>(QStringLiteral("the question again"), std::function<void(QMessageBox *)>(question("Return")));
    pressAndPlay(1, "cmdHookOpen", script);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(control<toolkit::TextBox>("txtFileName")->text(), m_work.filePath(QStringLiteral("a.txt")));
}

// The overwrite question is the save dialog's child and shows its caption whole; Yes writes the
// Contents box over the file.
void WaylandTest::saveOverAFile()
{
    control<toolkit::MultiLineTextBox>("txtContents")->setText(QStringLiteral("new text"));
    Script script;
    QPointer<QFileDialog> saving;
    script.then<QFileDialog>(QStringLiteral("the save dialog"), [&](QFileDialog *dialog) {
        saving = dialog;
        checkOwner(script, dialog, mainWindow(), QStringLiteral("the save dialog"));
        key("ctrl+a");
        type(QStringLiteral("over.txt"));
        key("Return");
    });
    script.then<QMessageBox>(QStringLiteral("the overwrite question"), [&](QMessageBox *box) {
        script.check(box->text().contains(QStringLiteral("over.txt")), QStringLiteral("the question is ") + box->text());
        script.check(saving && parentWindowOf(box) == saving->windowHandle(), QStringLiteral("the overwrite question is not the dialog's child"));
        script.check(box->width() >= decorationWidthForCaption(box->windowTitle()),
                     QStringLiteral("the question is %1 px wide, its caption \"%2\" needs %3")
                         .arg(box->width()).arg(box->windowTitle()).arg(decorationWidthForCaption(box->windowTitle())));
        QTest::qWait(300); // for the picture only
        screenshot(QStringLiteral("wayland-overwrite-question.png"));
        key("y");
    });
    pressAndPlay(1, "cmdClassSave", script);
    if (QTest::currentTestFailed())
        return;
    QFile file(m_work.filePath(QStringLiteral("over.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new text"));
    QCOMPARE(control<toolkit::TextBox>("txtFileName")->text(), m_work.filePath(QStringLiteral("over.txt")));
}

void WaylandTest::colourFontAndPageSetup_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("colour") << 2 << QByteArray("cmdColor") << QByteArray("QColorDialog");
    QTest::newRow("hooked colour") << 2 << QByteArray("cmdColorHook") << QByteArray("QColorDialog");
    QTest::newRow("font") << 3 << QByteArray("cmdFont") << QByteArray("quillet::FontDialog");
    QTest::newRow("page setup") << 4 << QByteArray("cmdPageSetup") << QByteArray("QPageSetupDialog");
}

// Each comes up as the window's child with the keyboard, and Enter closes it (a hooked one
// after its question).
void WaylandTest::colourFontAndPageSetup()
{
    QFETCH(int, page);
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, kind);
    Script script;
    QPointer<QDialog> shown;
    script.then<QDialog>(QString::fromLatin1(kind), [&](QDialog *dialog) {
        shown = dialog;
        script.check(dialog->inherits(kind.constData()), QStringLiteral("up came a ") + QString::fromLatin1(dialog->metaObject()->className()));
        checkOwner(script, dialog, mainWindow(), QString::fromLatin1(kind));
        key("Return");
    });
    if (button.contains("Hook")) {
        script.then<QMessageBox>(QStringLiteral("the question"), [&](QMessageBox *box) {
            script.check(shown && parentWindowOf(box) == shown->windowHandle(), QStringLiteral("the question is not the dialog's child"));
            key("Return");
        });
    }
    pressAndPlay(page, button.constData(), script);
}

// Help sets no owner window: the component's box is the child of the window that had the
// keyboard, and wide enough for its caption too.
void WaylandTest::helpBoxWithoutAnOwner()
{
    const QString caption = QStringLiteral("Quillet Help");
    Script script;
    script.then<QMessageBox>(QStringLiteral("the help box"), [&](QMessageBox *box) {
        script.check(box->windowTitle() == caption, QStringLiteral("the box is captioned ") + box->windowTitle());
        checkOwner(script, box, mainWindow(), QStringLiteral("the help box"));
        script.check(box->width() >= decorationWidthForCaption(caption),
                     QStringLiteral("the box is %1 px wide, its caption needs %2").arg(box->width()).arg(decorationWidthForCaption(caption)));
        key("Return");
    });
    pressAndPlay(1, "cmdHelp", script);
}

int main(int argc, char **argv)
{
    const std::string logs = QDir::currentPath().toStdString() + "/wayland-";
    e2e::XvfbServer server;
    std::string error;
    if (!server.start(logs + "xvfb.log", error)) {
        std::fprintf(stderr, "e2e_wayland_weston: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    g_xDisplay = server.display();
    QTemporaryDir runtimeDir;
    e2e::WestonCompositor weston;
    if (!runtimeDir.isValid()
        || !weston.start(g_xDisplay, runtimeDir.filePath(QStringLiteral("run")).toStdString(), logs + "weston.log", error)) {
        std::fprintf(stderr, "e2e_wayland_weston: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    weston.pointQtHere();
    // The widgets draw into shared memory. Qt's EGL integration, which they never use, would
    // load Mesa's driver, whose memory outlives the process's checks under LeakSanitizer.
    setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 1);
    // The application goes before the compositor and the server do.
    QApplication application(argc, argv);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_weston.moc"
