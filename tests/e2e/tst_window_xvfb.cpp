// The tester as the program builds it, on a real X server (an Xvfb of the test's own, bare or
// with openbox when VELMORA_E2E_WINDOW_MANAGER=openbox): every
// button of every page is clicked and its real dialog and real message boxes answered as a
// user would, and after each step the test looks at what the window shows. With
// VELMORA_SCREENSHOT_DIR set, the pictures of the pages go there (else next to the test).

#include "closerequest.h"
#include "windowmanager.h"
#include "xkbbells.h"
#include "xvfbserver.h"
#include "xwindow.h"

#include "app/tester.h"
#include "quillet/fontdialog.h"
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/filedriver.h>
#include "toolkit/picturebox.h"
#include <quillet/runtimeobjects.h>
#include "toolkit/tabstrip.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <quillet/testing/objectcount.h>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

using quillet::cCommonDialog;
using quillet::ColorRef;

namespace {

const QString ThreeEntryFilter =
    QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");
const QString HookQuestion = QStringLiteral("Are you sure you want to choose this file?");
const QString ObjectTitle = QStringLiteral("Choose Text FIle");

// Whether the walk runs under a window manager (VELMORA_E2E_WINDOW_MANAGER=openbox).
bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("VELMORA_E2E_WINDOW_MANAGER");
}

xcb_connection_t *x11Connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// What the X server has of a widget's top-level window, its client area alone.
QRect serverClientArea(QWidget *widget)
{
    xcb_connection_t *connection = x11Connection();
    return connection ? e2e::onRoot(connection, xcb_window_t(widget->window()->winId())) : QRect();
}

// What the X server has of a widget's top-level window with its frame, as the user sees it.
// Under a window manager, it is read once the window manager has framed the window.
QRect serverFrame(QWidget *widget)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return {};
    const auto window = xcb_window_t(widget->window()->winId());
    // The window manager makes its frame first, fits it round the window and places it, and
    // maps it last: the window is then viewable.
    const auto framed = [connection, window] {
        const xcb_window_t frame = e2e::outermost(connection, window);
        return e2e::isViewable(connection, window) && frame != window && e2e::onRoot(connection, frame).contains(e2e::onRoot(connection, window));
    };
    if (!underWindowManager())
        return e2e::onRoot(connection, window);
    // It may still move the frame into place after mapping it: the place counts once it holds.
    QRect frame;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QRect before = frame;
            QTest::qWait(50);
            frame = framed() ? e2e::onRoot(connection, e2e::outermost(connection, window)) : QRect();
            return frame.isValid() && frame == before;
        },
        10000);
    return settled ? frame : QRect();
}

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *connection = x11Connection();
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// The first image of the window's _NET_WM_ICON, the icon a taskbar or window switcher shows:
// its width and height, then its pixels in ARGB. Null when the window has none.
QImage serverIcon(QWidget *widget)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, false, xcb_window_t(widget->window()->winId()), atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 20);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    QImage icon;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        if (count >= 2 && values[0] > 0 && values[1] > 0 && int64_t(values[0]) * values[1] <= count - 2) {
            icon = QImage(int(values[0]), int(values[1]), QImage::Format_ARGB32);
            for (int y = 0; y < icon.height(); ++y)
                std::memcpy(icon.scanLine(y), values + 2 + y * icon.width(), size_t(icon.width()) * 4);
        }
    }
    std::free(reply);
    return icon;
}

// Asks the window to close the way a window manager does when the user clicks its close box.
void sendCloseRequest(QWidget *window)
{
    e2e::sendCloseRequest(x11Connection(), xcb_window_t(window->winId()));
}

// What the X server shows in a rectangle of the screen.
QImage onServer(const QRect &rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QRect onScreen(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Whether the X server shows what the widget painted: true once the window system has it.
bool serverShows(QWidget *widget)
{
    return onServer(onScreen(widget)) == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Integer centring may leave the frame half a pixel off the target's centre.
bool centredOn(const QRect &frame, const QRect &target)
{
    return frame.isValid() && std::abs((2 * frame.x() + frame.width()) - (2 * target.x() + target.width())) <= 1
           && std::abs((2 * frame.y() + frame.height()) - (2 * target.y() + target.height())) <= 1;
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString describe(QWidget *modal)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
}

// Which of the component's dialogs a modal is.
QString kindOf(QWidget *modal)
{
    if (qobject_cast<QFileDialog *>(modal))
        return QStringLiteral("file");
    if (qobject_cast<QColorDialog *>(modal))
        return QStringLiteral("colour");
    if (qobject_cast<quillet::FontDialog *>(modal))
        return QStringLiteral("font");
    if (qobject_cast<QPrintDialog *>(modal))
        return QStringLiteral("print");
    if (qobject_cast<QPageSetupDialog *>(modal))
        return QStringLiteral("page setup");
    return describe(modal);
}

QString screenshotDir()
{
    const QString dir = qEnvironmentVariableIsEmpty("VELMORA_SCREENSHOT_DIR")
                            ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots")
                            : qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    return dir;
}

// What the driver saw of a message box it answered.
struct BoxSeen {
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    int liveObjects = -1;
    QString other; // the modal that came up instead of a message box
};

// Presses the button on the next modal, which must be a message box; anything else is
// named and closed.
std::shared_ptr<BoxSeen> answerBox(QMessageBox::StandardButton press)
{
    auto seen = std::make_shared<BoxSeen>();
    quillet::testing::whenModalAppears([seen, press](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            seen->other = describe(modal);
            modal->close();
            return;
        }
        seen->seen = true;
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->buttons = box->standardButtons();
        seen->icon = box->icon();
        if (QAbstractButton *preset = box->defaultButton())
            seen->defaultButton = box->standardButton(preset);
        seen->liveObjects = quillet::testing::liveDialogObjects();
        if (QAbstractButton *button = box->button(press))
            button->click();
        else
            box->reject();
    });
    return seen;
}

// What the driver saw of a dialog it answered.
struct DialogSeen {
    QString kind; // kindOf(); empty when no dialog came up
    QString title;
    QRect frame;       // the dialog's, as the X server has it
    QRect windowFrame; // the tester window's, at the same moment
    std::vector<std::shared_ptr<BoxSeen>> questions;
    bool upAfterRefusal = false;
};

// How to answer a dialog. fill makes the user's choices (false: they could not be made, so
// cancel); each entry of questionAnswers presses OK once more and answers the hooked OK's
// question with it; whileUp runs once the dialog is on the screen.
struct Script {
    bool confirm = true;
    std::function<bool(QDialog *)> fill;
    QList<QMessageBox::StandardButton> questionAnswers;
    std::function<void()> afterRefusal;
    std::function<void(QDialog *)> whileUp;
};

// OK as the user presses it. The print dialog is accepted directly: its Print button's file
// checks would ask a question of their own when the output file happens to exist.
void pressConfirm(QDialog *dialog)
{
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
        quillet::testing::pressAccept(files);
    else if (qobject_cast<QPrintDialog *>(dialog))
        dialog->accept();
    else
        quillet::testing::pressOk(*dialog);
}

void pressCancel(QDialog *dialog)
{
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
        quillet::testing::pressCancel(files);
    else
        dialog->reject();
}

std::shared_ptr<DialogSeen> answerDialog(QWidget *window, Script script)
{
    auto seen = std::make_shared<DialogSeen>();
    quillet::testing::whenModalAppears([seen, window, script](QWidget *modal) {
        seen->kind = kindOf(modal);
        seen->title = modal->windowTitle();
        seen->frame = serverFrame(modal);
        seen->windowFrame = serverFrame(window);
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (script.whileUp)
            script.whileUp(dialog);
        if (!script.confirm || (script.fill && !script.fill(dialog))) {
            pressCancel(dialog);
            return;
        }
        if (script.questionAnswers.isEmpty()) {
            pressConfirm(dialog);
            return;
        }
        for (const QMessageBox::StandardButton answer : script.questionAnswers) {
            seen->questions.push_back(answerBox(answer));
            pressConfirm(dialog);
            if (answer == QMessageBox::No) {
                seen->upAfterRefusal = dialog->isVisible();
                if (script.afterRefusal)
                    script.afterRefusal();
            }
        }
    });
    return seen;
}

// Types the names into the file dialog's name box and confirms it.
Script typing(const QStringList &names)
{
    Script script;
    script.fill = [names](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        return files && quillet::testing::typeFileNames(files, names);
    };
    return script;
}

// A dialog that nothing answers would keep a click waiting for ever: after a generous time
// the guard closes every modal still up and names it, so that the step fails instead.
class HangGuard {
public:
    HangGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeModals(); });
        m_timer.start(90000);
    }
    QStringList leftOpen;

private:
    void closeModals()
    {
        for (int i = 0; i < 10; ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            leftOpen << describe(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }
    QTimer m_timer;
};

} // namespace

class tst_WindowXvfb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startsAsLaidOut();
    void globalCall_data();
    void globalCall();
    void openShowsTheFile();
    void saveWritesTheContentsBox();
    void anEditSavesOnlyWhatWasTyped();
    void multiOpenListsTheFiles();
    void hookedOpenRefusedThenAllowed();
    void colour_data();
    void colour();
    void customColoursRoundTrip();
    void font_data();
    void font();
    void sizeFieldKeys_data();
    void sizeFieldKeys();
    void print_data();
    void print();
    void help();
    void tabSwitching();
    void closeReleasesEverything();

private:
    template <class T = QWidget>
    T *get(const char *name) const
    {
        T *found = qobject_cast<T *>(m_tester->window.control(QString::fromLatin1(name)));
        if (!found)
            qWarning("the window has no control %s of the expected kind", name);
        return found;
    }
    QString text(const char *name) const;
    bool selectTab(int index);
    bool click(const char *button);
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void chooseCentring(bool onForm);
    void shoot(const QString &name, QWidget *widget);
    void verifyCentred(const DialogSeen &seen, bool onForm);
    int bellsRung();

    std::unique_ptr<app::Tester> m_tester;
    std::unique_ptr<e2e::XkbBells> m_bells;
    QTemporaryDir m_dir;
    QString m_previousDir;
    // Why the last click() failed.
    QString m_problem;
};

void tst_WindowXvfb::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
    // The dialogs start in the current directory, since the Windows paths of the commands
    // do not exist here.
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QStringList families = QFontDatabase::families();
    QVERIFY2(families.contains(QStringLiteral("DejaVu Serif")) && families.contains(QStringLiteral("DejaVu Sans Mono")),
             "needs the DejaVu fonts (fonts-dejavu-core)");

    m_bells = std::make_unique<e2e::XkbBells>(qgetenv("DISPLAY").toStdString());
    QVERIFY2(m_bells->isListening(), m_bells->error().c_str());

    m_tester = std::make_unique<app::Tester>();
    m_tester->window.show();
    // Generous: under a window manager on a busy machine the first map can take a while.
    QVERIFY(QTest::qWaitForWindowExposed(&m_tester->window, 30000));
}

void tst_WindowXvfb::cleanupTestCase()
{
    m_tester.reset();
    m_bells.reset();
    QDir::setCurrent(m_previousDir);
}

QString tst_WindowXvfb::text(const char *name) const
{
    QWidget *control = get(name);
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *box = qobject_cast<toolkit::MultiLineTextBox *>(control))
        return box->text();
    return QStringLiteral("<no text box %1>").arg(QLatin1String(name));
}

// Clicks the tab as a user would; true when its page is the one shown.
bool tst_WindowXvfb::selectTab(int index)
{
    QTabBar *bar = get<toolkit::TabStrip>("tabContents")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index - 1).center());
    for (int page = 0; page < 4; ++page) {
        if (get(qPrintable(QStringLiteral("picTab(%1)").arg(page)))->isVisible() != (page == index - 1))
            return false;
    }
    return true;
}

// Clicks a button of the window as a user would and returns once its command has ended:
// true when no modal was left open and only m_cHookDlg is alive, else m_problem says why.
bool tst_WindowXvfb::click(const char *button)
{
    m_problem.clear();
    QWidget *widget = get(button);
    if (!widget || !widget->isVisible()) {
        m_problem = QStringLiteral("%1 is not on the page shown").arg(QLatin1String(button));
        return false;
    }
    HangGuard guard;
    QTest::mouseClick(widget, Qt::LeftButton);
    if (!guard.leftOpen.isEmpty())
        m_problem = QStringLiteral("%1 left open what nothing answered: %2")
                        .arg(QLatin1String(button), guard.leftOpen.join(QStringLiteral(", ")));
    else if (quillet::testing::liveDialogObjects() != 1)
        m_problem = QStringLiteral("after %1, %2 dialog objects are alive instead of m_cHookDlg alone")
                        .arg(QLatin1String(button))
                        .arg(quillet::testing::liveDialogObjects());
    return m_problem.isEmpty();
}

// Clicks "Centre Hooked Dialogs to &Form" or "... &Screen" on its round button.
void tst_WindowXvfb::chooseCentring(bool onForm)
{
    QWidget *option = get(onForm ? "optType(0)" : "optType(1)");
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(option->height() / 2, option->height() / 2));
}

bool tst_WindowXvfb::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray tst_WindowXvfb::readFile(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Saves what the X server shows of the widget's window, once it shows what was painted.
void tst_WindowXvfb::shoot(const QString &name, QWidget *widget)
{
    QVERIFY2(QTest::qWaitFor([widget] { return serverShows(widget); }, 10000),
             qPrintable(QStringLiteral("the X server does not show what %1 painted").arg(widget->objectName())));
    // The pages look the same under the window manager; their pictures come from the bare walk.
    if (underWindowManager())
        return;
    const QString file = screenshotDir() + QLatin1Char('/') + name;
    QVERIFY2(onServer(onScreen(widget)).save(file), qPrintable(QStringLiteral("cannot write ") + file));
}

// The bells the X server rang for the program since the last call.
int tst_WindowXvfb::bellsRung()
{
    return m_bells->take(qApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
}

// A hooked dialog ends centred on the window or on the screen.
void tst_WindowXvfb::verifyCentred(const DialogSeen &seen, bool onForm)
{
    const QRect target = onForm ? seen.windowFrame : QGuiApplication::primaryScreen()->geometry();
    // The figure the centring is judged by, in the test's log.
    qInfo("%s centred on %s: its frame's centre is %+.1f, %+.1f px off", qPrintable(seen.kind),
          onForm ? "the window" : "the screen", ((2 * seen.frame.x() + seen.frame.width()) - (2 * target.x() + target.width())) / 2.0,
          ((2 * seen.frame.y() + seen.frame.height()) - (2 * target.y() + target.height())) / 2.0);
    QVERIFY2(centredOn(seen.frame, target),
             qPrintable(QStringLiteral("%1 at %2 is not centred on %3 at %4")
                            .arg(seen.kind, describe(seen.frame), onForm ? QStringLiteral("the window")
                                                                              : QStringLiteral("the screen"),
                                 describe(target))));
}

void tst_WindowXvfb::startsAsLaidOut()
{
    app::fTest &window = m_tester->window;
    QCOMPARE(serverClientArea(&window), toolkit::twipsToPixels(3375, 2115, 8655, 7095));
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora Quillet Tester"));
    // The icon reaches the X server pixel for pixel, where a taskbar takes it from.
    QCOMPARE(serverIcon(&window), QImage(QStringLiteral(VELMORA_ICON_PNG)).convertToFormat(QImage::Format_ARGB32));
    QVERIFY(get("picTab(0)")->isVisible());
    for (const char *hidden : {"picTab(1)", "picTab(2)", "picTab(3)"})
        QVERIFY2(!get(hidden)->isVisible(), hidden);
    QCOMPARE(text("txtColorNo"), QStringLiteral("&H8000000F"));
    QVERIFY(get<QRadioButton>("optType(0)")->isChecked());
    QCOMPARE(quillet::testing::liveDialogObjects(), 1);
    QVERIFY(QTest::qWaitFor([&window] { return serverShows(&window); }, 10000));
}

void tst_WindowXvfb::globalCall_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("message");
    QTest::newRow("chosen") << true << "Success";
    QTest::newRow("cancelled") << false << "Cancelled";
}

void tst_WindowXvfb::globalCall()
{
    QFETCH(bool, choose);
    QFETCH(QString, message);
    QVERIFY(selectTab(1));
    QVERIFY(writeFile(QStringLiteral("global.htm"), "global"));
    const QString fileName = text("txtFileName");
    const QString filter = text("txtFilter");
    const QString contents = text("txtContents");

    Script script = typing({path("global.htm")});
    script.confirm = choose;
    auto dialog = answerDialog(&m_tester->window, script);
    auto box = answerBox(QMessageBox::Ok);
    QVERIFY2(click("cmdGlobal"), qPrintable(m_problem));

    QCOMPARE(dialog->kind, QStringLiteral("file"));
    QCOMPARE(dialog->title, QStringLiteral("Choose Text File"));
    QVERIFY2(box->seen, qPrintable(box->other));
    QCOMPARE(box->text, message);
    QCOMPARE(box->caption, QStringLiteral("Velmora Quillet"));
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->icon, QMessageBox::NoIcon);
    QCOMPARE(text("txtFileName"), fileName);
    QCOMPARE(text("txtFilter"), filter);
    QCOMPARE(text("txtContents"), contents);
}

void tst_WindowXvfb::openShowsTheFile()
{
    QVERIFY(selectTab(1));
    QVERIFY(writeFile(QStringLiteral("notes.htm"), "<p>Quillet notes</p>\r\nsecond line"));

    auto dialog = answerDialog(&m_tester->window, typing({path("notes.htm")}));
    QVERIFY2(click("cmdClassOpen"), qPrintable(m_problem));

    QCOMPARE(dialog->title, ObjectTitle);
    QCOMPARE(text("txtFileName"), path("notes.htm"));
    QCOMPARE(text("txtFilter"), ThreeEntryFilter);
    QCOMPARE(text("txtContents"), QStringLiteral("<p>Quillet notes</p>\r\nsecond line"));
    shoot(QStringLiteral("file-page.png"), &m_tester->window);
}

void tst_WindowXvfb::saveWritesTheContentsBox()
{
    QVERIFY(selectTab(1));
    auto *contents = get<toolkit::MultiLineTextBox>("txtContents");
    contents->setFocus();
    contents->selectAll();
    QTest::keyClicks(contents, QStringLiteral("typed on the page"));
    QCOMPARE(text("txtContents"), QStringLiteral("typed on the page"));

    auto dialog = answerDialog(&m_tester->window, typing({path("saved.htm")}));
    QVERIFY2(click("cmdClassSave"), qPrintable(m_problem));

    QCOMPARE(dialog->title, ObjectTitle);
    QCOMPARE(readFile(QStringLiteral("saved.htm")), QByteArray("typed on the page"));
    QCOMPARE(text("txtFileName"), path("saved.htm"));
    QCOMPARE(text("txtFilter"), ThreeEntryFilter);
}

// A file of every kind of line end, an undecodable byte, NUL and a line of some megabytes
// without blanks opens, takes a typed letter at its end and saves back byte for byte but for
// that letter.
void tst_WindowXvfb::anEditSavesOnlyWhatWasTyped()
{
    QVERIFY(selectTab(1));
    const QByteArray original = QByteArray("l1\r\nl2\nl3\rl4 caf\xE9 \0\r\n", 21) + QByteArray(4 << 20, 'x') + "\nlast";
    QVERIFY(writeFile(QStringLiteral("mixed.htm"), original));
    auto opened = answerDialog(&m_tester->window, typing({path("mixed.htm")}));
    QVERIFY2(click("cmdClassOpen"), qPrintable(m_problem));
    auto *contents = get<toolkit::MultiLineTextBox>("txtContents");
    QCOMPARE(contents->text().size(), original.size());

    contents->setFocus();
    QTest::keyClick(contents, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(contents, QStringLiteral("Z"));
    auto saved = answerDialog(&m_tester->window, typing({path("edited.htm")}));
    QVERIFY2(click("cmdClassSave"), qPrintable(m_problem));
    QCOMPARE(readFile(QStringLiteral("edited.htm")), original + "Z");
}

void tst_WindowXvfb::multiOpenListsTheFiles()
{
    QVERIFY(selectTab(1));
    QVERIFY(writeFile(QStringLiteral("a.htm"), "a"));
    QVERIFY(writeFile(QStringLiteral("b.txt"), "b"));

    // Picked in the list under "All Files", as a user does: Qt's dialog takes its list's
    // selection over typed names, and hides what the filter does not match.
    Script script;
    script.fill = [](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        return files && quillet::testing::pickFilter(files, 2)
               && quillet::testing::clickFiles(files, {QStringLiteral("a.htm"), QStringLiteral("b.txt")});
    };
    auto dialog = answerDialog(&m_tester->window, script);
    QVERIFY2(click("cmdMultiOpen"), qPrintable(m_problem));

    QCOMPARE(dialog->title, ObjectTitle);
    QCOMPARE(text("txtFileName"), QStringLiteral("Multiple files"));
    QCOMPARE(text("txtFilter"), ThreeEntryFilter);
    QCOMPARE(text("txtContents"),
             QStringLiteral("2 files selected\r\n\r\nDirectory: %1\r\na.htm\r\nb.txt\r\n").arg(m_dir.path()));
}

void tst_WindowXvfb::hookedOpenRefusedThenAllowed()
{
    QVERIFY(selectTab(1));
    QVERIFY(writeFile(QStringLiteral("hooked.htm"), "chosen at the second OK"));
    const QString nameBefore = text("txtFileName");
    auto nameWhileRefused = std::make_shared<QString>();

    Script script = typing({path("hooked.htm")});
    script.questionAnswers = {QMessageBox::No, QMessageBox::Yes};
    script.afterRefusal = [this, nameWhileRefused] { *nameWhileRefused = text("txtFileName"); };
    auto dialog = answerDialog(&m_tester->window, script);
    QVERIFY2(click("cmdHookOpen"), qPrintable(m_problem));

    QCOMPARE(dialog->title, ObjectTitle);
    verifyCentred(*dialog, true);
    QCOMPARE(dialog->questions.size(), size_t(2));
    for (const auto &question : dialog->questions) {
        QVERIFY2(question->seen, qPrintable(question->other));
        QCOMPARE(question->text, HookQuestion);
        QCOMPARE(question->caption, QStringLiteral("Velmora Quillet"));
        QCOMPARE(question->buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question->defaultButton, QMessageBox::Yes);
        QCOMPARE(question->icon, QMessageBox::Question);
    }
    QVERIFY2(dialog->upAfterRefusal, "answering No closed the dialog");
    QCOMPARE(*nameWhileRefused, nameBefore);
    QCOMPARE(text("txtFileName"), path("hooked.htm"));
    QCOMPARE(text("txtFilter"), ThreeEntryFilter);
    QCOMPARE(text("txtContents"), QStringLiteral("chosen at the second OK"));
}

void tst_WindowXvfb::colour_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("onForm");
    QTest::addColumn<ColorRef>("colour");
    QTest::addColumn<QString>("number");
    // The plain pick also keeps its colour as the first custom colour, for the round trip.
    QTest::newRow("plain") << QByteArray("cmdColor") << true << ColorRef(16711680) << "&HFF0000";
    QTest::newRow("hooked, centred on the window") << QByteArray("cmdColorHook") << true << ColorRef(255) << "&H0000FF";
    QTest::newRow("hooked, centred on the screen") << QByteArray("cmdColorHook") << false << ColorRef(0x123456)
                                                   << "&H123456";
}

void tst_WindowXvfb::colour()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, onForm);
    QFETCH(ColorRef, colour);
    QFETCH(QString, number);
    const bool hooked = button == "cmdColorHook";
    QVERIFY(selectTab(2));
    chooseCentring(onForm);
    QCOMPARE(get<QRadioButton>("optType(0)")->isChecked(), onForm);

    Script script;
    script.fill = [colour, hooked](QDialog *dialog) {
        auto *colours = qobject_cast<QColorDialog *>(dialog);
        if (!colours)
            return false;
        if (hooked)
            quillet::testing::chooseColor(*colours, colour);
        else
            return quillet::testing::addCustomColor(*colours, colour);
        return true;
    };
    if (hooked) {
        script.questionAnswers = {QMessageBox::Yes};
        if (onForm) {
            // The hooked dialog over the window, as the X server shows them: under the window
            // manager with both frames.
            script.whileUp = [window = &m_tester->window](QDialog *dialog) {
                if (!QTest::qWaitFor([dialog] { return serverShows(dialog); }, 10000))
                    return;
                if (underWindowManager()) {
                    const QRect both = serverFrame(window).united(serverFrame(dialog));
                    onServer(both).save(screenshotDir() + QStringLiteral("/hooked-dialog-openbox.png"));
                } else {
                    const QRect both = onScreen(window).united(onScreen(dialog));
                    onServer(both).save(screenshotDir() + QStringLiteral("/hooked-dialog.png"));
                }
            };
        }
    }
    auto dialog = answerDialog(&m_tester->window, script);
    QVERIFY2(click(button.constData()), qPrintable(m_problem));
    chooseCentring(true);

    QCOMPARE(dialog->kind, QStringLiteral("colour"));
    QCOMPARE(dialog->title, QStringLiteral("Choose a Color"));
    if (hooked) {
        verifyCentred(*dialog, onForm);
        QCOMPARE(dialog->questions.size(), size_t(1));
        QCOMPARE(dialog->questions.front()->text, HookQuestion);
    }
    auto *picColor = get<toolkit::PictureBox>("picColor");
    QCOMPARE(picColor->backColor(), colour);
    QCOMPARE(text("txtColorNo"), number);
    const QRect centre(picColor->mapToGlobal(picColor->rect().center()), QSize(1, 1));
    QTRY_COMPARE(onServer(centre).pixel(0, 0), quillet::toQColor(colour).rgb());
}

void tst_WindowXvfb::customColoursRoundTrip()
{
    QVERIFY(selectTab(2));
    // The first custom colour is the plain colour pick's; the others are as the component starts.
    QString saved = QStringLiteral("16711680");
    for (int i = 1; i < 16; ++i)
        saved += QStringLiteral("\r\n16777215");

    auto save = answerDialog(&m_tester->window, typing({path("colours.csf")}));
    QVERIFY2(click("cmdSave"), qPrintable(m_problem));
    QCOMPARE(save->title, QStringLiteral("Choose File to Save Custom Colours to"));
    QCOMPARE(text("txtINIFile"), saved);
    QCOMPARE(readFile(QStringLiteral("colours.csf")), saved.toLatin1());
    shoot(QStringLiteral("colour-page.png"), &m_tester->window);

    // Another set, loaded: the next colour dialog offers it.
    QStringList values;
    for (int i = 1; i <= 16; ++i)
        values << QString::number(i * 0x0F0F01);
    const QString other = values.join(QStringLiteral("\r\n"));
    QVERIFY(writeFile(QStringLiteral("other.csf"), other.toLatin1()));
    auto load = answerDialog(&m_tester->window, typing({path("other.csf")}));
    QVERIFY2(click("cmdLoadColours"), qPrintable(m_problem));
    QCOMPARE(load->title, QStringLiteral("Choose Custom Colours File"));
    QCOMPARE(text("txtINIFile"), other);

    auto offered = std::make_shared<QStringList>();
    const ColorRef shown = get<toolkit::PictureBox>("picColor")->backColor();
    Script look;
    look.confirm = false;
    look.whileUp = [offered](QDialog *) {
        for (int i = 0; i < 16; ++i)
            *offered << QString::number(quillet::fromQColor(QColorDialog::customColor(i)));
    };
    answerDialog(&m_tester->window, look);
    QVERIFY2(click("cmdColor"), qPrintable(m_problem));
    QCOMPARE(*offered, values);
    QCOMPARE(get<toolkit::PictureBox>("picColor")->backColor(), shown);

    // The first set back, saved again: the same bytes.
    answerDialog(&m_tester->window, typing({path("colours.csf")}));
    QVERIFY2(click("cmdLoadColours"), qPrintable(m_problem));
    answerDialog(&m_tester->window, typing({path("again.csf")}));
    QVERIFY2(click("cmdSave"), qPrintable(m_problem));
    QCOMPARE(readFile(QStringLiteral("again.csf")), readFile(QStringLiteral("colours.csf")));
    QCOMPARE(text("txtINIFile"), saved);
}

void tst_WindowXvfb::font_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("face");
    QTest::addColumn<ColorRef>("colour");
    QTest::newRow("plain") << QByteArray("cmdFont") << "DejaVu Serif" << quillet::rgb(255, 0, 0);
    QTest::newRow("hooked") << QByteArray("cmdFontHooked") << "DejaVu Sans Mono" << quillet::rgb(0, 0, 255);
}

void tst_WindowXvfb::font()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, face);
    QFETCH(ColorRef, colour);
    const bool hooked = button == "cmdFontHooked";
    QVERIFY(selectTab(3));
    auto *sample = get<toolkit::PictureBox>("picFontSample");
    const QImage before = sample->image();

    Script script;
    script.fill = [face, colour](QDialog *dialog) {
        auto *fonts = qobject_cast<quillet::FontDialog *>(dialog);
        quillet::testing::FontPick pick;
        pick.face = face;
        pick.color = colour;
        pick.size = 16; // large enough to read in the picture of the page
        return fonts && quillet::testing::chooseFont(*fonts, pick);
    };
    if (hooked)
        script.questionAnswers = {QMessageBox::Yes};
    auto dialog = answerDialog(&m_tester->window, script);
    QVERIFY2(click(button.constData()), qPrintable(m_problem));

    QCOMPARE(dialog->kind, QStringLiteral("font"));
    // Its own caption, though the hooked colour command left its title on m_cHookDlg.
    QCOMPARE(dialog->title, QStringLiteral("Font"));
    if (hooked) {
        verifyCentred(*dialog, true);
        QCOMPARE(dialog->questions.size(), size_t(1));
        QCOMPARE(dialog->questions.front()->text, HookQuestion);
    }
    QCOMPARE(sample->fontObject()->Name(), face);
    QCOMPARE(sample->foreColor(), colour);
    QVERIFY2(sample->image() != before, "the sample was not redrawn");
    QVERIFY(QTest::qWaitFor([sample] { return serverShows(sample); }, 10000));
    if (hooked)
        shoot(QStringLiteral("font-page.png"), &m_tester->window);
}

// Each key as typed into each size field, with the tester's own message service: a refused
// key rings the X server's bell once and leaves the field as it was, a digit rings nothing.
// Ctrl+V is a typed code too: with digits on the clipboard it would otherwise paste them.
void tst_WindowXvfb::sizeFieldKeys_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed"); // what the field gains; empty: refused
    for (const char *field : {"txtFontMin", "txtFontMax"}) {
        QTest::addRow("%s: a letter", field) << QByteArray(field) << int(Qt::Key_X) << int(Qt::NoModifier) << QString();
        QTest::addRow("%s: Ctrl+V", field) << QByteArray(field) << int(Qt::Key_V) << int(Qt::ControlModifier)
                                            << QString();
        QTest::addRow("%s: a digit", field) << QByteArray(field) << int(Qt::Key_4) << int(Qt::NoModifier)
                                             << QStringLiteral("4");
    }
}

void tst_WindowXvfb::sizeFieldKeys()
{
    QFETCH(QByteArray, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QVERIFY(selectTab(3));
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    auto *box = get<QLineEdit>(field.constData());
    const QString before = box->text();
    box->setFocus();
    box->end(false);
    bellsRung(); // whatever rang before this key is not its bell

    QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(bellsRung(), typed.isEmpty() ? 1 : 0);
    QCOMPARE(box->text(), before + typed);

    // Backspace passes the filter quietly and takes the digit away again.
    if (!typed.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(bellsRung(), 0);
        QCOMPARE(box->text(), before);
    }
    QCOMPARE(quillet::testing::liveDialogObjects(), 1);
}

void tst_WindowXvfb::print_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<bool>("pageSetup");
    QTest::addColumn<bool>("confirm");
    const struct {
        const char *button;
        bool hooked;
        bool pageSetup;
    } commands[] = {{"cmdPrint", false, false},
                    {"cmdPrintSetup", false, false},
                    {"cmdPageSetup", false, true},
                    {"cmdPrintHook", true, false},
                    {"cmdHookSetup", true, true}};
    for (const auto &command : commands) {
        for (const bool confirm : {false, true}) {
            QTest::addRow("%s %s", command.button, confirm ? "confirmed" : "cancelled")
                << QByteArray(command.button) << command.hooked << command.pageSetup << confirm;
        }
    }
}

void tst_WindowXvfb::print()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, hooked);
    QFETCH(bool, pageSetup);
    QFETCH(bool, confirm);
    QVERIFY(selectTab(4));
    // The commands only show their dialogs. A page painted onto the program's printer (the PDF
    // printer, on a machine without printers) would land in this file.
    QPrinter &printer = quillet::PrinterObject::instance().printer();
    const QString output = path(QStringLiteral("printed-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
    printer.setOutputFileName(output);

    Script script;
    script.confirm = confirm;
    if (hooked && confirm)
        script.questionAnswers = {QMessageBox::Yes};
    auto dialog = answerDialog(&m_tester->window, script);
    QVERIFY2(click(button.constData()), qPrintable(m_problem));

    QCOMPARE(dialog->kind, pageSetup ? QStringLiteral("page setup") : QStringLiteral("print"));
    if (!pageSetup)
        QCOMPARE(dialog->title, QStringLiteral("Choose Printer"));
    if (hooked)
        verifyCentred(*dialog, true);
    QCOMPARE(dialog->questions.size(), size_t(hooked && confirm ? 1 : 0));
    for (const auto &question : dialog->questions)
        QCOMPARE(question->text, HookQuestion);
    QCOMPARE(get<QLabel>("lblInfo(9)")->text(), QStringLiteral("Printer:"));
    // The confirmed dialog kept the output file, so that is where a job would have gone;
    // none went there, and none was left open.
    QCOMPARE(printer.outputFileName(), output);
    QVERIFY2(!QFileInfo::exists(output), "the command printed");
    QVERIFY2(!printer.paintingActive(), "the command left a print job open");
    if (button == "cmdHookSetup" && confirm)
        shoot(QStringLiteral("print-page.png"), &m_tester->window);
}

void tst_WindowXvfb::help()
{
    auto box = answerBox(QMessageBox::Ok);
    QVERIFY2(click("cmdHelp"), qPrintable(m_problem));

    QVERIFY2(box->seen, qPrintable(box->other));
    QCOMPARE(box->caption, QStringLiteral("Quillet Help"));
    QCOMPARE(box->text, QStringLiteral("Cannot find the help file C:\\WINNT\\HELP\\WORDPAD.HLP."));
    // The Help command's own object, beside m_cHookDlg, while the box is up.
    QCOMPARE(box->liveObjects, 2);
}

void tst_WindowXvfb::tabSwitching()
{
    for (const int tab : {1, 2, 3, 4, 4, 2})
        QVERIFY2(selectTab(tab), qPrintable(QStringLiteral("tab %1 does not show its page alone").arg(tab)));
    QCOMPARE(get<toolkit::TabStrip>("tabContents")->selectedIndex(), 2);
    QCOMPARE(quillet::testing::liveDialogObjects(), 1);
}

void tst_WindowXvfb::closeReleasesEverything()
{
    app::fTest &window = m_tester->window;
    sendCloseRequest(&window);
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!window.hookDialog());
    QCOMPARE(quillet::testing::liveDialogObjects(), 0);
}

int main(int argc, char **argv)
{
    // The bare walk and the one under the window manager may run side by side.
    const std::string logs = QDir::currentPath().toStdString() + (underWindowManager() ? "/openbox-walk-" : "/");
    e2e::XvfbServer server;
    if (!server.startForQt(logs + "xvfb.log", "e2e_window_xvfb"))
        return EXIT_FAILURE;
    e2e::WindowManager windowManager;
    std::string error;
    if (underWindowManager() && !windowManager.start(server.display(), logs + "openbox.log", error)) {
        std::fprintf(stderr, "e2e_window_xvfb: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    // The application goes before the server does.
    QApplication application(argc, argv);
    QApplication::setApplicationName(toolkit::applicationTitle());
    tst_WindowXvfb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_xvfb.moc"
