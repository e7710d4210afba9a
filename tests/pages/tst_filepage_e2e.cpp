/*
 * Runs the File page against the real component, so a click opens a Qt file dialog that the test
 * driver answers. Each test sets up files in a temporary directory, arranges the answer, clicks,
 * and then checks the boxes, the messages and, for a save, the file. The answer must be arranged
 * before the click, because the handler returns only after its dialog has closed.
 */
#include "pages/file/filepage.h"
#include "pages/file/quickfile.h"
#include "pagetestsupport.h"
#include <quillet/functions.h>
#include <quillet/testing/filedriver.h>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The File page's commands with the real component, its Qt file dialogs answered offscreen
// as a user would answer them.

namespace {

// Entry numbers passed to the dialog driver count from 0, so 2 is "All Files".
const QString threeEntryFilter =
    QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");

struct RealWorld {
    // The dialogs start in the current directory, since "C:\QUORVEL" does not exist here.
    RealWorld() : previousDirectory(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        contents.setText(QStringLiteral("old contents"));
    }
    // The current directory belongs to the whole process, so it must be put back for the next
    // test. The destructor body runs before the members go, so the process has left the temporary
    // directory by the time it is deleted.
    ~RealWorld() { QDir::setCurrent(previousDirectory); }
    bool writeFixture(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(name));
        // A short write counts as failure too. The local file object closes on return, so the
        // dialog and the page see the complete file.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString previousDirectory;
    QTemporaryDir dir;
    quillet::Factory factory;
    // Holds a reference to the factory, which therefore has to be declared before it; the page in
    // turn comes after the context and the boxes.
    pagetest::FakeContext context{factory};
    toolkit::TextBox fileName;
    toolkit::TextBox filter;
    toolkit::MultiLineTextBox contents;
    pages::FilePage page{context, {&fileName, &filter, &contents}};
};

} // namespace

class FilePageEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Sends Qt's standard locations to separate test directories, away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void openShowsTheFileText()
    {
        RealWorld w;
        QVERIFY(w.writeFixture(QStringLiteral("fixture.htm"), "<p>fixture</p>\r\nline 2"));
        const QString path = w.dir.filePath(QStringLiteral("fixture.htm"));

        quillet::testing::chooseFile(path);
        w.page.cmdClassOpen_Click();
        QCOMPARE(w.context.messageService.shown, QStringList());
        QCOMPARE(w.fileName.text(), path);
        QCOMPARE(w.filter.text(), threeEntryFilter);
        QCOMPARE(w.contents.text(), QStringLiteral("<p>fixture</p>\r\nline 2"));
    }

    void saveWritesTheContentsBox()
    {
        RealWorld w;
        const QString path = w.dir.filePath(QStringLiteral("saved.htm"));
        w.contents.setText(QStringLiteral("saved text\r\nsecond line"));

        quillet::testing::chooseFile(path);
        w.page.cmdClassSave_Click();
        QCOMPARE(w.context.messageService.shown, QStringList());
        QCOMPARE(w.fileName.text(), path);
        // Read back with the page's own reader, so the CR LF has to survive both the write and the
        // read.
        QCOMPARE(pages::QuickFileRead(path), QStringLiteral("saved text\r\nsecond line"));
    }

    void multiOpenListsTwoFiles()
    {
        RealWorld w;
        QVERIFY(w.writeFixture(QStringLiteral("a.htm"), "a"));
        QVERIFY(w.writeFixture(QStringLiteral("b.txt"), "b"));

        // b.txt shows only under "All Files"; Qt's dialog refuses a typed name its filter hides.
        bool answered = false;
        // The callback runs while the click below is still waiting, so capturing the local flag by
        // reference is fine: it outlives the dialog.
        quillet::testing::whenFileDialogAppears([&answered](QFileDialog *dialog) {
            answered = quillet::testing::pickFilter(dialog, 2)
                && quillet::testing::clickFiles(dialog, {QStringLiteral("a.htm"), QStringLiteral("b.txt")})
                && quillet::testing::pressAccept(dialog);
            // If a step fails, the dialog must still be closed, or the click would never return
            // and the test would hang. The flag then reports the failure after the click.
            if (!answered)
                quillet::testing::pressCancel(dialog);
        });
        w.page.cmdMultiOpen_Click();
        QVERIFY(answered);
        QCOMPARE(w.context.messageService.shown, QStringList());
        QCOMPARE(w.fileName.text(), QStringLiteral("Multiple files"));
        QCOMPARE(w.contents.text(),
                 QStringLiteral("2 files selected\r\n\r\nDirectory: %1\r\na.htm\r\nb.txt\r\n").arg(w.dir.path()));
    }
};

QTEST_MAIN(FilePageEndToEndTest)
#include "tst_filepage_e2e.moc"
