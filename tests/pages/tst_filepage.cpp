/*
 * Drives the File page's five button handlers without a real dialog: a scripted outcome stands in
 * for the user's answer, and the tests then look at the call log, the three text boxes, the
 * messages and the files on disk. A test builds a fresh FilePageWorld, scripts the outcome, runs
 * the command and compares, in that order, because the handler uses up the answer while it runs.
 * Tables feed the larger tests, with placeholders for values that exist only once a world does.
 * Further tests cover locked, unwritable and full targets, byte-exact round trips and multiple
 * selections.
 */
#include "pages/file/filepage.h"
#include "../support/failingdisk.h"
#include "pages/file/quickfile.h"
#include "pagetestsupport.h"
#include "toolkit/fileservices.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <quillet/testing/objectcount.h>

using doubles::Outcome;

// Qt Test can carry a StringArray in a table column and fetch it back only when the type is known
// to the meta-type system. The declaration has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(quillet::StringArray)

namespace {

// Compared character by character with both the call log and the filter box, so case counts: the
// global call's own filter has two entries and writes "Documents" with a capital D.
const QString threeEntryFilter =
    QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");
// Has a CR LF inside and no line end after the last line, so a read or write that converts or adds
// line ends would change these 20 bytes.
const QByteArray fixtureText("fixture text\r\nline 2");

// Left unscoped so that the table rows can store the values as plain int columns; the tests cast
// them back before calling run().
enum Command { Global, Open, Save, MultiOpen, HookOpen };

void run(pages::FilePage &page, Command command)
{
    switch (command) {
    case Global: page.cmdGlobal_Click(); break;
    case Open: page.cmdClassOpen_Click(); break;
    case Save: page.cmdClassSave_Click(); break;
    case MultiOpen: page.cmdMultiOpen_Click(); break;
    case HookOpen: page.cmdHookOpen_Click(); break;
    }
}

// The File page's three boxes over the recording double, with a directory of fixture files.
struct FilePageWorld {
    FilePageWorld()
    {
        // Each box starts with its own recognisable text, so a test can tell a box that a command
        // left alone from one it cleared or filled with another box's value.
        fileName.setText(QStringLiteral("old name"));
        filter.setText(QStringLiteral("old filter"));
        contents.setText(QStringLiteral("old contents"));
        // The file object is local, so it is flushed and closed when the constructor ends. The
        // bytes are therefore on disk, with no open handle, before a command runs.
        QFile fixture(dir.filePath(QStringLiteral("fixture.txt")));
        if (fixture.open(QIODevice::WriteOnly))
            fixture.write(fixtureText);
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    // "{dir}" stands for the fixture directory, "{owner}" for the window's handle.
    QString expand(QString text) { return text.replace(QLatin1String("{dir}"), dir.path()).replace(QLatin1String("{owner}"), QString::number(world.context.windowHandle())); }
    QStringList expand(QStringList texts)
    {
        // Works on the by-value copy of the list, so the fetched row stays as it was; the inner
        // call picks the single-string overload.
        for (QString &text : texts)
            text = expand(text);
        return texts;
    }
    QStringList entries() const
    {
        // Hidden entries are listed too, so a leftover temporary file from a save would show up.
        // Sorting by name makes the result comparable with a fixed list, such as fixture.txt
        // before new.txt.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    pagetest::RecordingWorld world;
    toolkit::TextBox fileName;
    toolkit::TextBox filter;
    toolkit::MultiLineTextBox contents;
    // Declared last because it is given the context and the addresses of the three boxes. Members
    // are built in order and destroyed in reverse, so the page never outlives what it points to.
    pages::FilePage page{world.context, {&fileName, &filter, &contents}};
};

Outcome outcomeOf(const QString &kind, int extendedError)
{
    // Any kind other than "cancel" or "error" counts as ok, so a misspelt kind in a row would
    // quietly become a confirmed dialog.
    Outcome outcome = kind == QLatin1String("cancel") ? Outcome::cancel()
                      : kind == QLatin1String("error")
                          ? Outcome::error(quillet::err::NotAvailable, QStringLiteral("The dialog failed to come up"))
                          : Outcome::ok();
    // Set whatever the kind is; the rows give a non-zero value only together with a cancel, where
    // it changes the global call's message.
    outcome.extendedError = extendedError;
    return outcome;
}

// Holds a file with a lock of the file services, as another reader or writer would.
class HeldFile {
public:
    // Opens its own descriptor, separate from those of the page's file services. There is no
    // O_CREAT, so a missing file leaves the descriptor at -1 instead of creating an entry that
    // would upset the directory check.
    HeldFile(const QString &path, toolkit::files::Lock lock)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR))
    {
        // The short circuit keeps a failed open from passing -1 to tryLock; held() then reports
        // false for either failure.
        m_held = m_fd >= 0 && toolkit::files::tryLock(m_fd, lock);
    }
    ~HeldFile()
    {
        // Closing the descriptor is the only release; there is no separate unlock call. The lock
        // therefore lasts exactly as long as this object.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

} // namespace

class FilePageTest : public QObject {
    Q_OBJECT
private slots:
    void calls_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("log");

        const QStringList objectSetup = {
            QStringLiteral("Title=\"Choose Text FIle\""),
            QStringLiteral("RaiseOnCancel=-1"),
            QStringLiteral("OwnerWindow={owner}"),
        };
        const QStringList directoryAndFilter = {
            QStringLiteral("InitialDirectory=\"C:\\QUORVEL\""),
            QStringLiteral("Filter=\"%1\"").arg(threeEntryFilter),
            QStringLiteral("FilterIndex=1"),
        };
        // The global call passes everything as arguments of one function, so its log is a single
        // line with no property settings before it.
        QTest::newRow("Global Call")
            << int(Global)
            << QStringList{QStringLiteral("ChooseOpenFile(\"\", \"\", -1, 0, 0, -1, "
                                          "\"Internet Documents (*.HTM)|*.HTM|All Files (*.*)|*.*\", 1, "
                                          "\"C:\\QUORVEL\", \"Choose Text File\", \"TXT\", {owner}, 0, 0, Nothing)")};
        QTest::newRow("Open") << int(Open)
                              << objectSetup + QStringList{QStringLiteral("Flags=6144")} + directoryAndFilter +
                                     QStringList{QStringLiteral("ShowOpenDialog")};
        // The suggested file name is set after the filter group and just before the dialog is
        // shown; the open commands set none.
        QTest::newRow("Save") << int(Save)
                              << objectSetup + QStringList{QStringLiteral("Flags=2")} + directoryAndFilter +
                                     QStringList{QStringLiteral("FileName=\"C:\\QUORVEL\\TEST.HTM\""),
                                                 QStringLiteral("ShowSaveDialog")};
        // The split call is expected after the dialog even though this test scripts a single file:
        // the page asks the component to split first and learns the number of files from that.
        QTest::newRow("Multi-Open") << int(MultiOpen)
                                    << objectSetup + QStringList{QStringLiteral("Flags=530944")} +
                                           directoryAndFilter +
                                           QStringList{QStringLiteral("ShowOpenDialog"),
                                                       QStringLiteral("SplitMultiSelection")};
        // Spelled out instead of reusing objectSetup, which contains the owner window. HookDialog
        // is switched on as the last step before showing.
        QTest::newRow("Hooked Open: no owner window, no file name")
            << int(HookOpen)
            << QStringList{QStringLiteral("Title=\"Choose Text FIle\""), QStringLiteral("RaiseOnCancel=-1"),
                           QStringLiteral("Flags=6144")} +
                   directoryAndFilter + QStringList{QStringLiteral("HookDialog=-1"), QStringLiteral("ShowOpenDialog")};
    }
    void calls()
    {
        QFETCH(int, command);
        QFETCH(QStringList, log);
        FilePageWorld w;
        Outcome chosen = Outcome::ok();
        // Names a file that exists, so an open command has something to read after the dialog; a
        // save overwrites only this world's temporary copy.
        chosen.fileName = w.path(QStringLiteral("fixture.txt"));
        w.world.factory.script(chosen);

        run(w.page, Command(command));
        // The whole list is compared, so an extra, missing or reordered call fails the row, not
        // just a wrong value.
        QCOMPARE(w.world.factory.log(), w.expand(log));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("kind");        // ok, cancel or error
        QTest::addColumn<int>("extendedError");   // reported by the global call after a cancel
        QTest::addColumn<QString>("chosen");      // the file the dialog returns, in the fixture directory
        QTest::addColumn<int>("lock");            // -1, or a lock another opener holds on fixture.txt
        QTest::addColumn<QString>("contentsBefore");
        QTest::addColumn<QStringList>("boxes");   // file name, filter, contents afterwards
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("entries"); // the fixture directory afterwards
        QTest::addColumn<QString>("saved");       // a file whose bytes must equal the contents box
        QTest::addColumn<QByteArray>("savedBytes");

        const QString old = QStringLiteral("old contents");
        const QStringList unchanged = {QStringLiteral("old name"), QStringLiteral("old filter"), old};
        const QStringList fixtureOnly = {QStringLiteral("fixture.txt")};
        const QString fixture = QStringLiteral("fixture.txt");
        const QString fixturePath = QStringLiteral("{dir}/fixture.txt");
        const QStringList opened = {fixturePath, threeEntryFilter, QString::fromLatin1(fixtureText)};
        const QString missing = QStringLiteral("missing.txt");
        // A read failure is shown as the error number in the contents box, with no message. The
        // name and filter boxes are filled all the same, which is why these rows expect an empty
        // message list.
        const QStringList openedMissing = {QStringLiteral("{dir}/missing.txt"), threeEntryFilter,
                                           QString::number(quillet::err::FileNotFound)};
        const QStringList heldByWriter = {fixturePath, threeEntryFilter,
                                          QString::number(quillet::err::PermissionDenied)};
        const QStringList errorShown = {QStringLiteral("Error: The dialog failed to come up")};
        const QStringList none;
        // outcomes() takes a lock only for values of 0 or more, so -1 means none. This relies on
        // both Lock values being non-negative.
        const int free = -1;
        const int reader = int(toolkit::files::Lock::Shared);
        const int writer = int(toolkit::files::Lock::Exclusive);
        const QString noSave;
        const QByteArray noBytes;

        // Three commands times five rows gives fifteen cases with identical expectations: for a
        // single file, the multi-select and hooked commands must end just like the plain open.
        for (const auto &[command, name] : {std::pair{Open, "open"}, std::pair{MultiOpen, "multi-open, one file"},
                                            std::pair{HookOpen, "hooked open"}}) {
            const QByteArray prefix = QByteArray(name) + ": ";
            QTest::newRow(prefix + "OK") << int(command) << "ok" << 0 << fixture << free << old << opened << none
                                         << fixtureOnly << noSave << noBytes;
            QTest::newRow(prefix + "cancel") << int(command) << "cancel" << 0 << fixture << free << old << unchanged
                                             << none << fixtureOnly << noSave << noBytes;
            QTest::newRow(prefix + "other error") << int(command) << "error" << 0 << fixture << free << old
                                                  << unchanged << errorShown << fixtureOnly << noSave << noBytes;
            // The dialog confirms a name that is not there. The directory must still hold only the
            // fixture, which shows that trying to read does not create the file.
            QTest::newRow(prefix + "missing file") << int(command) << "ok" << 0 << missing << free << old
                                                   << openedMissing << none << fixtureOnly << noSave << noBytes;
            QTest::newRow(prefix + "file held by a writer") << int(command) << "ok" << 0 << fixture << writer << old
                                                            << heldByWriter << none << fixtureOnly << noSave << noBytes;
        }

        const QString newFile = QStringLiteral("new.txt");
        const QStringList saved = {QStringLiteral("{dir}/new.txt"), threeEntryFilter, old};
        QTest::newRow("save: OK") << int(Save) << "ok" << 0 << newFile << free << old << saved << none
                                  << QStringList{fixture, newFile} << newFile << QByteArray("old contents");
        // An empty box must still produce a file: new.txt appears in the directory with zero
        // bytes, instead of the save being skipped.
        QTest::newRow("save: empty contents box")
            << int(Save) << "ok" << 0 << newFile << free << QString()
            << QStringList{QStringLiteral("{dir}/new.txt"), threeEntryFilter, QString()} << none
            << QStringList{fixture, newFile} << newFile << QByteArray();
        QTest::newRow("save: cancel writes nothing") << int(Save) << "cancel" << 0 << newFile << free << old
                                                     << unchanged << none << fixtureOnly << noSave << noBytes;
        QTest::newRow("save: other error") << int(Save) << "error" << 0 << newFile << free << old << unchanged
                                           << errorShown << fixtureOnly << noSave << noBytes;
        // A failed write fills the boxes all the same, then says why.
        QTest::newRow("save: into a missing directory, told")
            << int(Save) << "ok" << 0 << QStringLiteral("missing/new.txt") << free << old
            << QStringList{QStringLiteral("{dir}/missing/new.txt"), threeEntryFilter, old}
            << QStringList{QStringLiteral("Error: Path not found")} << fixtureOnly << noSave << noBytes;
        // A shared lock is enough to refuse the write. The saved column names the fixture itself,
        // so its old bytes must survive, while the contents box keeps the text that could not be
        // written.
        QTest::newRow("save: over a file another reads, told")
            << int(Save) << "ok" << 0 << fixture << reader << old << QStringList{fixturePath, threeEntryFilter, old}
            << QStringList{QStringLiteral("Error: Permission denied")} << fixtureOnly << fixture << fixtureText;

        // The global command only reports: even with a file chosen, the three boxes stay as they
        // were.
        QTest::newRow("global: file chosen") << int(Global) << "ok" << 0 << fixture << free << old << unchanged
                                             << QStringList{QStringLiteral("Success")} << fixtureOnly << noSave
                                             << noBytes;
        QTest::newRow("global: cancel") << int(Global) << "cancel" << 0 << QString() << free << old << unchanged
                                        << QStringList{QStringLiteral("Cancelled")} << fixtureOnly << noSave
                                        << noBytes;
        // Same cancel as the row above, but the non-zero extended error replaces "Cancelled" with
        // the number.
        QTest::newRow("global: extended error") << int(Global) << "cancel" << 12290 << QString() << free << old
                                                << unchanged << QStringList{QStringLiteral("Extended Error: 12290")}
                                                << fixtureOnly << noSave << noBytes;
    }
    void outcomes()
    {
        QFETCH(int, command);
        QFETCH(QString, kind);
        QFETCH(int, extendedError);
        QFETCH(QString, chosen);
        QFETCH(int, lock);
        QFETCH(QString, contentsBefore);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, entries);
        QFETCH(QString, saved);
        QFETCH(QByteArray, savedBytes);

        FilePageWorld w;
        w.contents.setText(contentsBefore);
        Outcome outcome = outcomeOf(kind, extendedError);
        // With an empty name the outcome keeps its default file name; joining an empty name to the
        // directory would hand back the directory's path instead.
        if (!chosen.isEmpty())
            outcome.fileName = w.path(chosen);
        w.world.factory.script(outcome);
        std::optional<HeldFile> held;
        if (lock >= 0) {
            held.emplace(w.path(QStringLiteral("fixture.txt")), toolkit::files::Lock(lock));
            // Without this check a lock that was not obtained would surface later as a puzzling
            // difference in the boxes.
            QVERIFY(held->held());
        }
        // Taken after the world is set up, so dialog objects the world itself owns are part of the
        // baseline and only those the command leaves behind show as a difference.
        const int liveBefore = quillet::testing::liveDialogObjects();

        run(w.page, Command(command));
        // Lets go of the file after the command has met the lock and before the test reads the
        // file itself.
        held.reset();

        QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QStringList{w.fileName.text(), w.filter.text(), w.contents.text()}), w.expand(boxes));
        QCOMPARE(w.world.context.messageService.shown, messages);
        QCOMPARE(w.entries(), entries);
        // An empty name marks rows that make no claim about file contents.
        if (!saved.isEmpty()) {
            QFile file(w.path(saved));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), savedBytes);
        }
    }

    // A write that fails for real: the boxes are filled as after a good write, the message
    // says why, and the old file is whole.
    void failedSaveIsTold_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else an unwritable file
        QTest::addColumn<QString>("message");
        QTest::newRow("unwritable file") << false << QStringLiteral("Error: Permission denied");
        QTest::newRow("full disk") << true << QStringLiteral("Error: Disk full");
    }
    void failedSaveIsTold()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, message);
        FilePageWorld w;
        failingdisk::FullDisk disk;
        if (fullDisk && !disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = fullDisk ? disk.filePath(QStringLiteral("saved.txt")) : w.path(QStringLiteral("fixture.txt"));
        // The old file goes onto the small disk before the rest is filled; the other way round
        // there would be no room for it. Both steps must succeed, or the later "still whole" check
        // would mean nothing.
        QVERIFY(!fullDisk || (pages::QuickFileWrite(path, QString::fromLatin1(fixtureText)) == 0 && disk.fill()));
        // Optional because only one row needs it. Being declared after the world, it is also
        // destroyed before the temporary directory on an early return.
        std::optional<failingdisk::Unwritable> unwritable;
        if (!fullDisk) {
            unwritable.emplace(path);
            if (!unwritable->ok())
                QSKIP("this file system keeps no immutable attribute");
        }
        // 65536 characters against the old file's 20 bytes, so the new text cannot fit into the
        // space the old one takes up.
        w.contents.setText(QString(64 * 1024, u'n'));
        Outcome outcome = Outcome::ok();
        outcome.fileName = path;
        w.world.factory.script(outcome);

        w.page.cmdClassSave_Click();
        // Ended right after the command, so that neither the checks nor the removal of the
        // directory run with the file still held unwritable.
        unwritable.reset();

        QCOMPARE(w.world.context.messageService.shown, QStringList{message});
        QCOMPARE(w.fileName.text(), path);
        QCOMPARE(w.filter.text(), threeEntryFilter);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fixtureText);
    }

    // Open then Save of a file nobody edited gives back its bytes, whatever they are.
    void openThenSaveKeepsTheBytes()
    {
        // Mixes a lone Latin-1 byte, a valid UTF-8 pair, three kinds of line end, bytes that are
        // invalid in UTF-8 and a zero byte. The explicit length is needed because a plain C string
        // would stop at the zero.
        const QByteArray bytes("caf\xE9 \xC3\xA9\r\nl2\nl3\rl4 \xFF\xED\xA0\x80\0end", 25);
        FilePageWorld w;
        const QString path = w.path(QStringLiteral("latin1.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        Outcome chosen = Outcome::ok();
        chosen.fileName = path;
        w.world.factory.script(chosen);
        w.page.cmdClassOpen_Click();
        // The save shows a second dialog, which gets its own scripted answer with the same path,
        // so the text just read goes back over its source file.
        w.world.factory.script(chosen);
        w.page.cmdClassSave_Click();

        QCOMPARE(w.world.context.messageService.shown, QStringList());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // The Global Call traps nothing: the window's guard deals with the component's errors.
    void globalCallLeavesErrorsToTheWindow()
    {
        FilePageWorld w;
        w.world.factory.script(Outcome::error(quillet::err::NotAvailable, QStringLiteral("no dialog")));
        // The exception has to leave the handler itself. A trap inside the page would turn it into
        // a message, which the next line rules out.
        QVERIFY_THROWS_EXCEPTION(quillet::NumberedError, w.page.cmdGlobal_Click());
        QVERIFY(w.world.context.messageService.shown.isEmpty());
    }

    void multiSelectList_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("list");

        QTest::newRow("two files") << QStringList{QStringLiteral("a.htm"), QStringLiteral("b.txt")} << 2
                                   << QStringLiteral("2 files selected\r\n\r\nDirectory: C:\\Docs\r\na.htm\r\nb.txt\r\n");
        // A count of 0 still gives the heading and the directory line; only the names are absent.
        // Each line, the last included, ends with CR LF.
        QTest::newRow("no file") << QStringList{} << 0
                                 << QStringLiteral("0 files selected\r\n\r\nDirectory: C:\\Docs\r\n");
    }
    void multiSelectList()
    {
        QFETCH(QStringList, names);
        QFETCH(int, count);
        QFETCH(QString, list);
        FilePageWorld w;
        Outcome outcome = Outcome::ok();
        // The array's lowest index is 1 here, so two names sit at 1 and 2 and match a count of 2.
        outcome.selection = Outcome::Selection{QStringLiteral("C:\\Docs"), quillet::StringArray(1, names), count};
        w.world.factory.script(outcome);

        w.page.cmdMultiOpen_Click();
        QCOMPARE(w.fileName.text(), QStringLiteral("Multiple files"));
        QCOMPARE(w.filter.text(), threeEntryFilter);
        QCOMPARE(w.contents.text(), list);
        QVERIFY(w.world.context.messageService.shown.isEmpty());
    }

    // A name the array does not hold ends the command with the subscript error, after the
    // name and filter boxes were set; the contents box keeps its text.
    void multiSelectSubscriptError_data()
    {
        QTest::addColumn<quillet::StringArray>("names");
        QTest::addColumn<int>("count");

        const QStringList two = {QStringLiteral("a.htm"), QStringLiteral("b.txt")};
        // The array holds indexes 1 and 2, so asking for a third name goes out of range.
        QTest::newRow("count above the highest index") << quillet::StringArray(1, two) << 3;
        // The same two names sit at 0 and 1. With a count of 2, index 1 would give b.txt but index
        // 2 does not exist, so the error comes although the array has two elements.
        QTest::newRow("array counted from 0") << quillet::StringArray(0, two) << 2;
        QTest::newRow("no array") << quillet::StringArray() << 2;
    }
    void multiSelectSubscriptError()
    {
        QFETCH(quillet::StringArray, names);
        QFETCH(int, count);
        FilePageWorld w;
        Outcome outcome = Outcome::ok();
        outcome.selection = Outcome::Selection{QStringLiteral("C:\\Docs"), names, count};
        w.world.factory.script(outcome);
        const int liveBefore = quillet::testing::liveDialogObjects();

        w.page.cmdMultiOpen_Click();
        QCOMPARE(w.world.context.messageService.shown, QStringList{QStringLiteral("Error: Subscript out of range")});
        // The old text shows that the list is completed before it is put in the box; a partial
        // list must not appear.
        QCOMPARE(w.contents.text(), QStringLiteral("old contents"));
        QCOMPARE(w.fileName.text(), QStringLiteral("Multiple files"));
        QCOMPARE(w.filter.text(), threeEntryFilter);
        QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
    }
};

// The boxes are widgets, so the test needs the application object this macro creates. The moc file
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FilePageTest)
#include "tst_filepage.moc"
