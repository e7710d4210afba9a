// The plain file dialogs under GTK's platform theme, on an X server of the test's own: the
// real GTK file chooser, typed into and answered through xdotool as a user would, and the
// component's own questions after it. A test "caller" writes to whatever name comes back,
// as the tester's pages do, so an existing file changes only after a Yes.

#include "xvfbserver.h"

#include "../quillet/filetestsupport.h"

#include <quillet/commondialog.h>
#include "quillet/filechooser.h"
#include "quillet/fileflags.h"
#include <quillet/testing/filedriver.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace quillet;
using filetest::FileFolder;

namespace {

const QByteArray kOldBytes = "-1\r\n255";
const QString kFilters = QStringLiteral("Text files (*.TXT)|*.TXT|Custom Colour Set Files (*.CSF)|*.CSF|All Files (*.*)|*.*");

enum class Kind { Open, Save };

// What the user does in GTK's dialog, through xdotool, once a window of that title is up.
struct GtkAnswer {
    QString title;
    QString typed;       // typed into the name box (Ctrl+L opens it in an open dialog)
    bool cancel = false; // Escape instead
    int listed = 0;      // instead: the first files in the list, picked with the keyboard
};

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The xdotool steps of an answer: find the dialog by its title, give it the keyboard, then
// type and press Enter, or press Escape. With a screenshot file, the screen is taken just
// before Enter.
QString scriptFor(const GtkAnswer &answer, Kind kind, const QString &screenshot)
{
    // GTK may map its window more than once as it comes up: try again until the keyboard is there.
    const QString window = QStringLiteral("for try in $(seq 1 60); do "
                                          "w=$(xdotool search --onlyvisible --name %1 | head -n 1); "
                                          "[ -n \"$w\" ] && xdotool windowfocus --sync \"$w\" 2>/dev/null && break; "
                                          "w=; sleep 0.5; done; [ -n \"$w\" ] && sleep 0.5 && ")
                               .arg(shellQuoted(QLatin1Char('^') + answer.title + QLatin1Char('$')));
    if (answer.cancel)
        return window + QStringLiteral("xdotool key Escape");
    if (answer.listed > 0) {
        QString keys = QStringLiteral("xdotool key Home && ");
        for (int more = 1; more < answer.listed; ++more)
            keys += QStringLiteral("xdotool key shift+Down && ");
        return window + keys + QStringLiteral("sleep 0.3 && xdotool key Return");
    }
    QString steps = window;
    if (kind == Kind::Open)
        steps += QStringLiteral("xdotool key ctrl+l && sleep 0.3 && ");
    else
        steps += QStringLiteral("xdotool key ctrl+a && ");
    if (!answer.typed.isEmpty())
        steps += QStringLiteral("xdotool type --delay 40 %1 && ").arg(shellQuoted(answer.typed));
    // GTK completes names as they are typed; let it settle, so that Enter answers the dialog.
    steps += QStringLiteral("sleep 0.7 && ");
    if (!screenshot.isEmpty())
        steps += QStringLiteral("import -window root %1; ").arg(shellQuoted(screenshot));
    return steps + QStringLiteral("xdotool key Return");
}

// One answer run by xdotool while the dialog is up. Its exit status says whether it found
// the dialog and pressed the keys.
class GtkUser {
public:
    void answer(const GtkAnswer &answer, Kind kind, const QString &screenshot = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // Stops a test whose dialog never comes, rather than leaving it to wait for ever.
        process->start(QStringLiteral("timeout"),
                       {QStringLiteral("30"), QStringLiteral("sh"), QStringLiteral("-c"),
                        scriptFor(answer, kind, screenshot)});
        m_processes.push_back(std::move(process));
    }

    // Empty when every answer ran to its end, else what went wrong with the first that did not.
    QString failure()
    {
        for (const auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(60000))
                return QStringLiteral("an xdotool answer did not finish");
            if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
                return QStringLiteral("an xdotool answer ended with %1: GTK's dialog never came, or never took the keyboard")
                    .arg(process->exitCode());
        }
        return QString();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Answers the component's own message box, which comes once GTK's dialog has gone. Qt's
// modal-dialog driver would see the hidden QFileDialog that stands for GTK's dialog first.
class BoxAnswer {
public:
    BoxAnswer(QMessageBox::StandardButton button, std::function<void()> afterwards)
        : m_button(button), m_afterwards(std::move(afterwards))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerIfUp(); });
        m_timer.start(50);
    }

    QString seenText;

private:
    void answerIfUp()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            m_timer.stop();
            seenText = box->text();
            if (QAbstractButton *button = box->button(m_button))
                button->click();
            else
                box->reject();
            m_afterwards();
            return;
        }
    }

    QMessageBox::StandardButton m_button;
    std::function<void()> m_afterwards;
    QTimer m_timer;
};

// Closes the file dialog of a run that went wrong (GTK's dialog never answered, or not the
// dialog the test expects), so that the test fails on what came back instead of waiting
// for ever. Qt keeps a hidden QFileDialog up for as long as GTK's dialog is.
class StuckDialogGuard {
public:
    StuckDialogGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_timer.start(45000);
    }

private:
    QTimer m_timer;
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeOldBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(kOldBytes) != kOldBytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestGtkFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the platform theme may be missing: the dialogs' checks are what is tested.
        if (!gtkFileDialogInUse())
            QSKIP("the gtk3 platform theme did not load (package qt6-gtk-platformtheme), so there is no GTK dialog");
    }

    void answers_data();
    void answers();
    void qtDialogWhereGtkCannotKeepTheContract_data();
    void qtDialogWhereGtkCannotKeepTheContract();
};

void TestGtkFileDialogs::answers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int32_t>("flags");
    QTest::addColumn<QString>("title");       // "" leaves the dialog's own
    QTest::addColumn<QString>("windowTitle"); // what GTK's window is called
    QTest::addColumn<QString>("suggested");   // FileName going in
    // Typed into GTK's name box; "-" presses Escape, "first listed" and "first two listed"
    // pick files in GTK's list with the keyboard.
    QTest::addColumn<QString>("typed");
    // The component's message after GTK's dialog ("" for none), how it is answered, and
    // whether GTK's dialog is then cancelled (it comes back after a refusal or No).
    QTest::addColumn<QString>("message");
    QTest::addColumn<QMessageBox::StandardButton>("button");
    // The file names that come back, separated by "|"; "" for a cancel.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int32_t>("filterIndex");

    const int32_t mustExist = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    const QString saveTitle = QStringLiteral("Choose File to Save Custom Colours to");
    const QString replace = QStringLiteral("set.CCSF already exists.\nDo you want to replace it?");
    const auto none = QMessageBox::NoButton;

    QTest::newRow("open an existing file, no title") << Kind::Open << mustExist << QString() << QStringLiteral("Open")
                                                     << QString() << QStringLiteral("b.txt") << QString() << none
                                                     << QStringLiteral("b.txt") << 1;
    // The filter is *.TXT, and only b.txt may be listed: patterns match any case.
    QTest::newRow("open the first file listed, an upper-case pattern over a lower-case name")
        << Kind::Open << mustExist << QString() << QStringLiteral("Open") << QString() << QStringLiteral("first listed")
        << QString() << none << QStringLiteral("b.txt") << 1;
    QTest::newRow("open two files with OFN_ALLOWMULTISELECT")
        << Kind::Open << (mustExist | OFN_ALLOWMULTISELECT | OFN_EXPLORER) << QString() << QStringLiteral("Open")
        << QString() << QStringLiteral("first two listed") << QString() << none << QStringLiteral("a.htm|b.txt") << 3;
    QTest::newRow("open a missing file with OFN_FILEMUSTEXIST")
        << Kind::Open << mustExist << QStringLiteral("Choose Text File") << QStringLiteral("Choose Text File")
        << QString() << QStringLiteral("missing.txt")
        << QStringLiteral("missing.txt\nFile not found.\nCheck the file name and try again.") << QMessageBox::Ok
        << QString() << 1;
    QTest::newRow("save over set.CCSF typed with its extension, No")
        << Kind::Save << OFN_OVERWRITEPROMPT << saveTitle << saveTitle << QString() << QStringLiteral("set.CCSF")
        << replace << QMessageBox::No << QString() << 2;
    QTest::newRow("save over set.CCSF typed as set, No")
        << Kind::Save << OFN_OVERWRITEPROMPT << saveTitle << saveTitle << QString() << QStringLiteral("set") << replace
        << QMessageBox::No << QString() << 2;
    QTest::newRow("save over set.CCSF typed as set, Yes")
        << Kind::Save << OFN_OVERWRITEPROMPT << saveTitle << saveTitle << QString() << QStringLiteral("set") << replace
        << QMessageBox::Yes << QStringLiteral("set.CCSF") << 2;
    QTest::newRow("save over set.CCSF without OFN_OVERWRITEPROMPT: no question")
        << Kind::Save << 0 << saveTitle << saveTitle << QString() << QStringLiteral("set") << QString() << none
        << QStringLiteral("set.CCSF") << 2;
    QTest::newRow("save the suggested name as it is, no title")
        << Kind::Save << OFN_OVERWRITEPROMPT << QString() << QStringLiteral("Save As") << QStringLiteral("TEST.HTM")
        << QString() << QString() << none << QStringLiteral("TEST.HTM") << 2;
    // With no name suggested, Enter in an empty name box saves nothing; Escape follows.
    QTest::newRow("no name suggested when FileName is empty")
        << Kind::Save << OFN_OVERWRITEPROMPT << saveTitle << saveTitle << QString() << QString() << QString() << none
        << QString() << 2;
    QTest::newRow("cancel") << Kind::Save << OFN_OVERWRITEPROMPT << saveTitle << saveTitle << QStringLiteral("TEST.HTM")
                            << QStringLiteral("-") << QString() << none << QString() << 2;
}

void TestGtkFileDialogs::answers()
{
    QFETCH(Kind, kind);
    QFETCH(int32_t, flags);
    QFETCH(QString, title);
    QFETCH(QString, windowTitle);
    QFETCH(QString, suggested);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, chosen);
    QFETCH(int32_t, filterIndex);

    FileFolder folder({QStringLiteral("a.htm"), QStringLiteral("b.txt")});
    const QString existing = folder.path(QStringLiteral("set.CCSF"));
    writeOldBytes(existing);

    CommonDialog dialog;
    dialog.setTitle(title);
    dialog.setFlags(flags);
    dialog.setFilter(kFilters);
    dialog.setFilterIndex(filterIndex);
    dialog.setDefaultExtension(kind == Kind::Save ? QStringLiteral("CCSF") : QString());
    dialog.setInitialDirectory(folder.path());
    dialog.setFileName(suggested);

    GtkUser user;
    const bool cancel = typed == QLatin1String("-");
    const int listed = typed == QLatin1String("first listed") ? 1 : typed == QLatin1String("first two listed") ? 2 : 0;
    const QString screenshotDir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    const QString screenshot = screenshotDir.isEmpty() || QTest::currentDataTag() != QLatin1String("save over set.CCSF typed as set, No")
                                   ? QString()
                                   : screenshotDir + QStringLiteral("/gtk-save-dialog.png");
    user.answer({windowTitle, cancel || listed > 0 ? QString() : typed, cancel, listed}, kind, screenshot);
    // A refused name brings GTK's dialog back, and so does Enter on an empty name box: then
    // the user cancels it.
    const bool comesBack = typed.isEmpty() && suggested.isEmpty();
    std::unique_ptr<BoxAnswer> box;
    if (!message.isEmpty()) {
        const bool refused = button != QMessageBox::Yes;
        box = std::make_unique<BoxAnswer>(button, [&user, refused, windowTitle, kind] {
            if (refused)
                user.answer({windowTitle, QString(), true}, kind);
        });
    } else if (comesBack) {
        QTimer::singleShot(2500, [&user, windowTitle, kind] { user.answer({windowTitle, QString(), true}, kind); });
    }

    StuckDialogGuard guard;
    if (kind == Kind::Open)
        dialog.ShowOpenDialog();
    else
        dialog.ShowSaveDialog();
    // What a caller does with the name that comes back.
    const bool choseFile = dialog.FileName() != suggested && !dialog.FileName().contains(QChar(0));
    if (choseFile) {
        QFile written(dialog.FileName());
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("new");
    }

    const QString failure = user.failure();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(box ? box->seenText : QString(), message);
    // Several files come back as the directory and each name, separated by NUL characters.
    const QStringList names = chosen.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    const QString expected = names.isEmpty()      ? suggested
                             : names.size() == 1 ? folder.path(names.first())
                                                 : QStringList(QStringList{folder.path()} + names).join(QChar(0));
    QCOMPARE(dialog.FileName(), expected);
    QCOMPARE(dialog.FilterIndex(), filterIndex);
    const bool replaced = chosen == QLatin1String("set.CCSF");
    QCOMPARE(bytesOf(existing), replaced ? QByteArray("new") : kOldBytes);
}

void TestGtkFileDialogs::qtDialogWhereGtkCannotKeepTheContract_data()
{
    QTest::addColumn<int32_t>("flags");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("typed");

    QTest::newRow("OFN_FORCESHOWHIDDEN") << OFN_FORCESHOWHIDDEN << QString() << QStringLiteral(".hidden.txt");
    QTest::newRow("OFN_DONTADDTORECENT") << OFN_DONTADDTORECENT << QString() << QStringLiteral("b.txt");
    QTest::newRow("a suggested name that is no file") << 0 << QStringLiteral("TEST.HTM") << QStringLiteral("TEST.HTM");
}

// Qt's own dialog is the one the file driver can answer; GTK's would be left to the guard,
// and the choice would be missing.
void TestGtkFileDialogs::qtDialogWhereGtkCannotKeepTheContract()
{
    QFETCH(int32_t, flags);
    QFETCH(QString, suggested);
    QFETCH(QString, typed);

    FileFolder folder({QStringLiteral("b.txt"), QStringLiteral(".hidden.txt")});
    const QString title = QStringLiteral("Qt Dialog Expected");
    CommonDialog dialog;
    dialog.setTitle(title);
    dialog.setFlags(flags);
    dialog.setInitialDirectory(folder.path());
    dialog.setFileName(suggested);

    StuckDialogGuard guard;
    testing::chooseFile(typed);
    dialog.ShowOpenDialog();

    QCOMPARE(dialog.FileName(), folder.path(typed));
}

int main(int argc, char **argv)
{
    e2e::XvfbServer server;
    if (!server.startForQt(QDir::currentPath().toStdString() + "/xvfb-gtk.log", "e2e_gtkfiledialogs"))
        return EXIT_FAILURE;
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    // The application goes before the server does.
    QApplication application(argc, argv);
    TestGtkFileDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gtkfiledialogs.moc"
