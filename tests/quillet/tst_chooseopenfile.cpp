// DialogFunctions::ChooseOpenFile and its extended error, driven for real offscreen.

#include "filetestsupport.h"

#include <quillet/commondialog.h>
#include <quillet/functions.h>
#include <quillet/testing/dialogdriver.h>
#include <quillet/testing/eventrecorder.h>
#include <quillet/testing/filedriver.h>

using namespace quillet::testing;
using filetest::FileFolder;

namespace {

// Two pairs of description and pattern. The failing row in outcomes_data drops the last pattern,
// which leaves three parts.
const QString kTwoFilters = QStringLiteral("Internet Documents (*.HTM)|*.HTM|All Files (*.*)|*.*");

// The fifteen arguments, with the values the tester's Global Call passes.
struct Arguments {
    QString fileName;
    QString fileTitle;
    // Nonzero keeps a name that does not exist from being chosen; the missing.htm row depends on
    // it.
    int32_t fileMustExist = -1;
    int32_t multiSelect = 0;
    int32_t readOnly = 0;
    int32_t hideReadOnly = -1;
    QString filter = kTwoFilters;
    int32_t filterIndex = 1;
    // The chosen files are expected in the test's FileFolder all the same, so this Windows path
    // must not decide where the dialog opens.
    QString initialDirectory = QStringLiteral("C:\\QUORVEL");
    QString title = QStringLiteral("Choose Text File");
    QString defaultExtension = QStringLiteral("TXT");
    quillet::WindowHandle owner = 0;
    int32_t flags = 0;
    int32_t flagsEx = 0;
    quillet::DialogRef eventDialog;

    // Passes the members themselves, so that what the function writes to fileName and fileTitle
    // can be read from the struct after the call.
    bool call(quillet::Functions &functions)
    {
        return functions.ChooseOpenFile(fileName, fileTitle, fileMustExist, multiSelect, readOnly, hideReadOnly, filter,
                                        filterIndex, initialDirectory, title, defaultExtension, owner, flags, flagsEx,
                                        eventDialog);
    }
};

} // namespace

class TestChooseOpenFile : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void cancelAfterFailureClearsTheError();
    void eventsGoToTheDialogObject();
};

void TestChooseOpenFile::outcomes_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("answer"); // a name to type, "cancel", or "" for no dialog
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("chosen"); // the name in the folder, "" for none
    QTest::addColumn<int32_t>("extendedError");

    // The folder holds notes.TXT and the file must exist, so typing "notes" succeeds only if the
    // extension is added before the file is looked for, in the case given.
    QTest::newRow("chosen, default extension added") << kTwoFilters << "notes" << true << "notes.TXT" << 0;
    QTest::newRow("chosen with its own extension") << kTwoFilters << "a.htm" << true << "a.htm" << 0;
    QTest::newRow("missing file cannot be chosen") << kTwoFilters << "missing.htm" << false << "" << 0;
    // A cancel and a failure both return false; the extended error, 0 here and 2 in the next row,
    // is what tells them apart.
    QTest::newRow("cancelled") << kTwoFilters << "cancel" << false << "" << 0;
    QTest::newRow("odd filter list fails") << "Internet Documents (*.HTM)|*.HTM|All Files (*.*)" << "" << false << ""
                                           << 2; // CDERR_INITIALIZATION
}

void TestChooseOpenFile::outcomes()
{
    QFETCH(QString, filter);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QFETCH(QString, chosen);
    QFETCH(int32_t, extendedError);

    FileFolder folder({QStringLiteral("a.htm"), QStringLiteral("notes.TXT")});
    QWidget window;
    window.show();
    quillet::Functions functions;
    Arguments args;
    args.filter = filter;
    args.owner = quillet::HandleTable::instance().handleOf(&window);

    bool appeared = false;
    QString title;
    // No answer is armed for the row that must fail before any dialog, and appeared then has to
    // stay false.
    if (!answer.isEmpty()) {
        whenFileDialogAppears([&](QFileDialog *dialog) {
            appeared = true;
            title = dialog->windowTitle();
            // The tests run left to right, so nothing is typed for "cancel". A name that leaves
            // the accept button disabled, as missing.htm should, ends in a cancel too; otherwise
            // the dialog would stay up and the call would not return.
            if (answer == QLatin1String("cancel") || !typeFileNames(dialog, {answer}) || !acceptEnabled(dialog)) {
                pressCancel(dialog);
                return;
            }
            pressAccept(dialog);
        });
    }

    // Blocks until the dialog closes. The answer runs inside this call, so the locals it captured
    // by reference are still alive and are filled in when it returns.
    QCOMPARE(args.call(functions), result);
    QCOMPARE(appeared, !answer.isEmpty());
    if (appeared)
        QCOMPARE(title, QStringLiteral("Choose Text File"));
    // The name comes back as a full path and the title as the bare file name; both stay empty
    // after a cancel or a failure.
    QCOMPARE(args.fileName, chosen.isEmpty() ? QString() : folder.path(chosen));
    QCOMPARE(args.fileTitle, chosen);
    // Compared as truth values, because the test fixes no particular nonzero result.
    QCOMPARE(functions.IsExtendedError() != 0, extendedError != 0);
    QCOMPARE(functions.ExtendedErrorCode(), extendedError);
    QCOMPARE(args.filter, filter);
}

void TestChooseOpenFile::cancelAfterFailureClearsTheError()
{
    FileFolder folder({QStringLiteral("a.htm")});
    // Both calls go through this one object, so an error left over from the first would still show
    // after the second.
    quillet::Functions functions;
    Arguments failing;
    // Three parts, so the last description has no pattern and the call fails without a dialog to
    // answer.
    failing.filter = QStringLiteral("Text|*.txt|All");
    QVERIFY(!failing.call(functions));
    QVERIFY(functions.IsExtendedError() != 0);

    Arguments cancelled;
    cancelFileDialog();
    QVERIFY(!cancelled.call(functions));
    QCOMPARE(functions.IsExtendedError(), 0);
    QCOMPARE(functions.ExtendedErrorCode(), 0);
}

void TestChooseOpenFile::eventsGoToTheDialogObject()
{
    FileFolder folder({QStringLiteral("a.htm")});
    quillet::Functions functions;
    EventRecorder log;
    // The recorder refuses this many OKs and counts down as it does, so 0 at the end shows that
    // the refusal was used.
    log.refuseOks = 1;
    auto hooked = std::make_shared<quillet::CommonDialog>();
    hooked->setHookDialog(true);
    hooked->subscribe(&log);

    Arguments args;
    args.eventDialog = hooked;
    bool upAfterRefusal = false;
    // The first accept is refused and must leave the dialog visible; the second goes through. That
    // makes two DialogOK events before the DialogClose.
    whenFileDialogAppears([&](QFileDialog *dialog) {
        typeFileNames(dialog, {QStringLiteral("a.htm")});
        pressAccept(dialog);
        upAfterRefusal = dialog->isVisible();
        pressAccept(dialog);
    });

    QVERIFY(args.call(functions));
    QVERIFY(upAfterRefusal);
    QCOMPARE(args.fileName, folder.path("a.htm"));
    QCOMPARE(log.events.first(), QStringLiteral("InitDIalog"));
    QCOMPARE(log.events.count("DialogOK"), 2);
    QCOMPARE(log.events.last(), QStringLiteral("DialogClose"));
    QCOMPARE(log.refuseOks, 0);
    // The caller's object keeps its own properties: the call sets nothing on it.
    QVERIFY(hooked->FileName().isEmpty());
}

FILETEST_MAIN(TestChooseOpenFile)
#include "tst_chooseopenfile.moc"
