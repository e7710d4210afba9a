// The open and save dialogs, driven for real offscreen.

#include "filetestsupport.h"

#include <quillet/commondialog.h>
#include "quillet/fileflags.h"
#include <quillet/testing/dialogdriver.h>
#include <quillet/testing/eventrecorder.h>
#include <quillet/testing/filedriver.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>

using namespace quillet;
using namespace quillet::testing;
using filetest::FileFolder;

namespace {

// Filter indexes given to the component count from 1: 1 is *.HTM, 2 is *.TXT and 3 is all files.
// The driver's pickFilter counts from 0.
const QString kThreeFilters =
    QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");
// The trailing slash makes "sub/" a folder. Together the names cover each filter, a hidden file
// and a second folder to choose from.
const QStringList kFiles{QStringLiteral("a.htm"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                         QStringLiteral(".hidden.txt"), QStringLiteral("sub/"), QStringLiteral("sub/d.txt")};

enum class Kind { Open, Save };
// Type enters any name, existing or not. Click needs the name to be in the dialog's list, so it
// also tests what the filter and the hidden-file flag let through.
enum class How { Type, Click };

// Blocks until the dialog closes, so the answer has to be armed before this is called.
void show(CommonDialog &dialog, Kind kind)
{
    if (kind == Kind::Open)
        dialog.ShowOpenDialog();
    else
        dialog.ShowSaveDialog();
}

// An empty list gives an empty list, which is what selectedFiles() must be after a dialog that was
// not accepted.
QStringList absolute(const FileFolder &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << folder.path(name);
    return paths;
}

// What a test saw of a message box the dialog raised.
struct SeenBox {
    // NoIcon doubles as the sign that no box appeared; flags() compares it directly with the row's
    // prompt column.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Answers the message box that the next accept raises, if it raises one.
void answerBox(SeenBox &seen, QMessageBox::StandardButton answer)
{
    whenDialogAppears<QMessageBox>(
        [&seen, answer](QMessageBox *box) {
            // Recorded before a button is pressed, because the press closes the box. If the box
            // lacks the expected button it is rejected, so that the test fails on a comparison and
            // does not hang.
            seen = {box->icon(), box->text()};
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
        },
        3000);
}

} // namespace

// QtTest stores the column values in QVariant, which needs the enums declared as metatypes; the
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(How)

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
    void cancel_data();
    void cancel();
    void resultsAfterOK_data();
    void resultsAfterOK();
    void filterList_data();
    void filterList();
    void owner_data();
    void owner();
    void hookedEventOrder();
    void folderChangeOnNavigation();
    void noEventsWithoutHook();
    void handlerErrorReachesCaller_data();
    void handlerErrorReachesCaller();
    void splitMultiSelection_data();
    void splitMultiSelection();
};

void TestFileDialogs::flags_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int32_t>("flags");
    QTest::addColumn<int32_t>("filterIndex");
    QTest::addColumn<How>("how");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QMessageBox::Icon>("prompt"); // the box the accept raises, NoIcon for none
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("chosen"); // empty: the dialog stayed open

    const QMessageBox::Icon none = QMessageBox::NoIcon, warning = QMessageBox::Warning,
                            question = QMessageBox::Question;
    // Rows without a prompt pass ok just to fill the answer column; flags() arms no box for them,
    // so it is not used.
    const auto ok = QMessageBox::Ok, yes = QMessageBox::Yes, no = QMessageBox::No;
    const QStringList missing{"missing.txt"}, existing{"b.txt"}, three{"a.htm", "b.txt", "c.txt"};
    const int32_t mustExist = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

    // The counterpart of the next row: the same missing name is taken here and refused there, and
    // the must-exist flags are the sole difference.
    QTest::newRow("open takes a new name without must-exist")
        << Kind::Open << 0 << 3 << How::Type << missing << none << ok << missing;
    QTest::newRow("must-exist refuses a missing file")
        << Kind::Open << mustExist << 3 << How::Type << missing << none << ok << QStringList();
    QTest::newRow("must-exist takes an existing file")
        << Kind::Open << mustExist << 3 << How::Type << existing << none << ok << existing;
    QTest::newRow("*.HTM lists a.htm") << Kind::Open << mustExist << 1 << How::Click << QStringList{"a.htm"} << none
                                      << ok << QStringList{"a.htm"};
    // The folder part of the typed name does not exist. This refusal comes with a warning box,
    // unlike the must-exist one above, which raises none.
    QTest::newRow("path-must-exist refuses a missing folder")
        << Kind::Save << OFN_PATHMUSTEXIST << 3 << How::Type << QStringList{"nodir/new.txt"} << warning << ok
        << QStringList();
    QTest::newRow("without path-must-exist a missing folder is taken")
        << Kind::Save << 0 << 3 << How::Type << QStringList{"nodir/new.txt"} << none << ok
        << QStringList{"nodir/new.txt"};
    // This row and the next raise the same warning for the same file and differ in the button
    // alone: Yes closes the dialog with the file, No leaves it up with nothing chosen.
    QTest::newRow("overwrite prompt, Yes replaces")
        << Kind::Save << OFN_OVERWRITEPROMPT << 3 << How::Type << existing << warning << yes << existing;
    QTest::newRow("overwrite prompt, No keeps the dialog")
        << Kind::Save << OFN_OVERWRITEPROMPT << 3 << How::Type << existing << warning << no << QStringList();
    QTest::newRow("no overwrite prompt") << Kind::Save << 0 << 3 << How::Type << existing << none << ok << existing;
    // With the create prompt added, the must-exist flags no longer refuse a missing name outright:
    // the user is asked, and Yes accepts a file that does not exist yet.
    QTest::newRow("create prompt, Yes takes the new name")
        << Kind::Open << (OFN_CREATEPROMPT | mustExist) << 3 << How::Type << missing << question << yes << missing;
    QTest::newRow("create prompt, No keeps the dialog")
        << Kind::Open << (OFN_CREATEPROMPT | mustExist) << 3 << How::Type << missing << question << no
        << QStringList();
    QTest::newRow("multi-select keeps every clicked file")
        << Kind::Open << (OFN_EXPLORER | OFN_ALLOWMULTISELECT | mustExist) << 3 << How::Click << three << none << ok
        << three;
    // A multiple result is one folder followed by bare names, as splitMultiSelection shows, so
    // files from two folders have no valid form and the accept must be refused.
    QTest::newRow("multi-select refuses files from two folders")
        << Kind::Open << (OFN_EXPLORER | OFN_ALLOWMULTISELECT) << 3 << How::Type << QStringList{"a.htm", "sub/d.txt"}
        << warning << ok << QStringList();
    QTest::newRow("save ignores multi-select") << Kind::Save << (OFN_EXPLORER | OFN_ALLOWMULTISELECT) << 3
                                               << How::Type << QStringList{"new.txt"} << none << ok
                                               << QStringList{"new.txt"};
    // All three files are clicked in turn, and each click replaces the one before, so the last is
    // what remains.
    QTest::newRow("single select keeps the last clicked file")
        << Kind::Open << mustExist << 3 << How::Click << three << none << ok << QStringList{"c.txt"};
    QTest::newRow("hidden files listed when asked") << Kind::Open << OFN_FORCESHOWHIDDEN << 3 << How::Click
                                                    << QStringList{".hidden.txt"} << none << ok
                                                    << QStringList{".hidden.txt"};
    // Clicking fails because the file is not in the list, and flags() counts that as a dialog that
    // stayed open.
    QTest::newRow("hidden files not listed otherwise")
        << Kind::Open << 0 << 3 << How::Click << QStringList{".hidden.txt"} << none << ok << QStringList();
}

void TestFileDialogs::flags()
{
    QFETCH(Kind, kind);
    QFETCH(int32_t, flags);
    QFETCH(int32_t, filterIndex);
    QFETCH(How, how);
    QFETCH(QStringList, names);
    QFETCH(QMessageBox::Icon, prompt);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, chosen);

    FileFolder folder(kFiles);
    CommonDialog dialog;
    dialog.setFlags(flags);
    dialog.setInitialDirectory(folder.path());
    dialog.setFilter(kThreeFilters);
    dialog.setFilterIndex(filterIndex);

    SeenBox seen;
    bool stayedOpen = false;
    // Three things count as a refusal: a name that cannot be entered, a disabled accept button,
    // and a dialog still visible after the accept. Each ends in a reject, because ShowOpenDialog
    // or ShowSaveDialog would otherwise not return.
    whenFileDialogAppears([&](QFileDialog *fileDialog) {
        const bool entered = how == How::Type ? typeFileNames(fileDialog, names) : clickFiles(fileDialog, names);
        if (!entered) {
            // Not listed, so not chosen.
            stayedOpen = true;
            fileDialog->reject();
            return;
        }
        // Qt refuses some names by leaving its accept button disabled.
        if (!acceptEnabled(fileDialog)) {
            stayedOpen = true;
            fileDialog->reject();
            return;
        }
        // Must be armed before the accept, which does not return while the box is up. In the "No
        // keeps the dialog" row the accept raises the warning, No is pressed, and the dialog is
        // then found still visible.
        if (prompt != QMessageBox::NoIcon)
            answerBox(seen, answer);
        pressAccept(fileDialog);
        stayedOpen = fileDialog->isVisible();
        if (stayedOpen)
            fileDialog->reject();
    });
    show(dialog, kind);

    // Also fails when a box was expected and none came, since the icon then keeps its NoIcon
    // start.
    QCOMPARE(seen.icon, prompt);
    QCOMPARE(stayedOpen, chosen.isEmpty());
    QCOMPARE(dialog.selectedFiles(), absolute(folder, chosen));
    // With several files FileName holds the folder and the names in one string, so a plain path is
    // compared for a single file only.
    if (chosen.size() == 1)
        QCOMPARE(dialog.FileName(), folder.path(chosen.first()));
}

void TestFileDialogs::cancel_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("raiseOnCancel");
    QTest::newRow("open raises") << Kind::Open << true;
    QTest::newRow("save raises") << Kind::Save << true;
    QTest::newRow("open returns") << Kind::Open << false;
    QTest::newRow("save returns") << Kind::Save << false;
}

void TestFileDialogs::cancel()
{
    QFETCH(Kind, kind);
    QFETCH(bool, raiseOnCancel);

    FileFolder folder(kFiles);
    CommonDialog dialog;
    dialog.setRaiseOnCancel(raiseOnCancel);
    dialog.setFilter(kThreeFilters);
    dialog.setFilterIndex(2);
    // Set beforehand so that the cancel has something to preserve: b.txt is typed over it, yet
    // this name and filter index 2 must still be there afterwards.
    dialog.setFileName(QStringLiteral("C:\\QUORVEL\\TEST.HTM"));

    // A name typed before the cancel must not come back.
    whenFileDialogAppears([](QFileDialog *fileDialog) {
        typeFileNames(fileDialog, {QStringLiteral("b.txt")});
        pressCancel(fileDialog);
    });
    int32_t raised = 0;
    QString description;
    try {
        show(dialog, kind);
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
        description = error.description();
    }

    QCOMPARE(raised, raiseOnCancel ? 20001 : 0);
    if (raiseOnCancel)
        QVERIFY2(description.contains(QLatin1String("cancelled")), qPrintable(description));
    QCOMPARE(dialog.FileName(), QStringLiteral("C:\\QUORVEL\\TEST.HTM"));
    QCOMPARE(dialog.FilterIndex(), 2);
    // FileName still holds the name set by the caller, so the empty list is what shows that the
    // user chose nothing.
    QVERIFY(dialog.selectedFiles().isEmpty());
}

void TestFileDialogs::resultsAfterOK_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("initialDirectory"); // "sub" stands for the test folder's sub/
    QTest::addColumn<QString>("fileName");         // "sub/..." likewise
    QTest::addColumn<QString>("defaultExtension");
    QTest::addColumn<int32_t>("filterIndex");
    QTest::addColumn<int>("filterToPick"); // 0-based, -1 for none
    QTest::addColumn<QString>("typed");  // empty: OK on what the dialog suggests
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int32_t>("expectedFilterIndex");

    const QString quorvel = QStringLiteral("C:\\QUORVEL");
    // The backslash path means nothing to this file system, so only TEST.HTM is kept of it, and
    // the result lands in the test folder.
    QTest::newRow("Windows path suggests its last part in the current directory")
        << Kind::Save << quorvel << "C:\\QUORVEL\\TEST.HTM" << "" << 1 << -1 << "" << "TEST.HTM" << 1;
    QTest::newRow("existing initial directory") << Kind::Save << "sub" << "" << "" << 1 << -1 << "x.htm"
                                                << "sub/x.htm" << 1;
    // Both a directory and a full file name are given here; the file name's own folder decides
    // where the dialog opens.
    QTest::newRow("path of this system opens its directory")
        << Kind::Save << quorvel << "sub/y.txt" << "" << 2 << -1 << "" << "sub/y.txt" << 2;
    // Starts on filter 1 and picks entry 1 counted from 0, which is the second filter, so the
    // property must read 2 afterwards.
    QTest::newRow("filter the user ends on") << Kind::Open << quorvel << "" << "" << 1 << 1 << "b.txt" << "b.txt" << 2;
    // There are three filters, so 9 matches none of them; the property is corrected to 1 once the
    // dialog is accepted.
    QTest::newRow("out-of-range index starts on the first filter")
        << Kind::Open << quorvel << "" << "" << 9 << -1 << "a.htm" << "a.htm" << 1;
    // The extension is given without a dot here and with one in the last row, and both forms must
    // work. It is added to "report" but not to "report.htm", which has an extension already.
    QTest::newRow("default extension added") << Kind::Save << quorvel << "" << "TXT" << 2 << -1 << "report"
                                             << "report.TXT" << 2;
    // Switching from *.TXT to all files must not rewrite the suggested name, and entry 2 counted
    // from 0 is reported as 3.
    QTest::newRow("all files filter keeps the suggested name")
        << Kind::Save << quorvel << "C:\\QUORVEL\\TEST.HTM" << "" << 2 << 2 << "" << "TEST.HTM" << 3;
    QTest::newRow("typed extension kept") << Kind::Save << quorvel << "" << ".TXT" << 2 << -1 << "report.htm"
                                          << "report.htm" << 2;
}

void TestFileDialogs::resultsAfterOK()
{
    QFETCH(Kind, kind);
    QFETCH(QString, initialDirectory);
    QFETCH(QString, fileName);
    QFETCH(QString, defaultExtension);
    QFETCH(int32_t, filterIndex);
    QFETCH(int, filterToPick);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int32_t, expectedFilterIndex);

    FileFolder folder(kFiles);
    // Rows are built before the folder exists, so their paths are completed here: "sub/y.txt"
    // becomes a full path, while the Windows path and the empty string pass through unchanged.
    const auto inFolder = [&](const QString &path) {
        return path.startsWith(QLatin1String("sub")) ? folder.path(path) : path;
    };
    CommonDialog dialog;
    dialog.setTitle(QStringLiteral("Choose Text FIle"));
    dialog.setInitialDirectory(inFolder(initialDirectory));
    dialog.setFileName(inFolder(fileName));
    dialog.setDefaultExtension(defaultExtension);
    dialog.setFilter(kThreeFilters);
    dialog.setFilterIndex(filterIndex);

    QString title;
    whenFileDialogAppears([&](QFileDialog *fileDialog) {
        title = fileDialog->windowTitle();
        if (filterToPick >= 0)
            pickFilter(fileDialog, filterToPick);
        if (!typed.isEmpty())
            typeFileNames(fileDialog, {typed});
        pressAccept(fileDialog);
    });
    // All properties are set before this point; the answer then changes just what the row asks
    // for, and an empty typed column accepts the dialog's own suggestion.
    show(dialog, kind);

    QCOMPARE(title, QStringLiteral("Choose Text FIle"));
    QCOMPARE(dialog.FileName(), folder.path(expected));
    QCOMPARE(dialog.Filter(), kThreeFilters);
    QCOMPARE(dialog.FilterIndex(), expectedFilterIndex);
}

void TestFileDialogs::filterList_data()
{
    QTest::addColumn<QString>("filter");
    // Shows the descriptions as the user sees them. The second row lists "Pages" alone, so
    // patterns are not appended to a description that lacks them.
    QTest::addColumn<QStringList>("shown"); // empty: refused before any dialog
    QTest::newRow("three pairs") << kThreeFilters
                                 << QStringList{"Internet documents (*.HTM)", "Text files (*.TXT)", "All Files (*.*)"};
    QTest::newRow("several patterns") << "Pages|*.htm; *.html" << QStringList{"Pages"};
    // Splitting at the bars leaves two empty parts at the end; they are dropped, and one complete
    // pair remains.
    QTest::newRow("trailing bars") << "Text|*.txt||" << QStringList{"Text"};
    QTest::newRow("odd number of parts") << "Text|*.txt|All" << QStringList();
    // Four parts make an even number, so counting is not enough: the first pair is "Text" with an
    // empty pattern, and that alone makes the list invalid.
    QTest::newRow("empty pattern") << "Text||All|*.*" << QStringList();
}

void TestFileDialogs::filterList()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);

    FileFolder folder(kFiles);
    CommonDialog dialog;
    dialog.setFilter(filter);
    QStringList items;
    bool appeared = false;
    if (!shown.isEmpty()) {
        whenFileDialogAppears([&](QFileDialog *fileDialog) {
            appeared = true;
            // fileTypeCombo is the object name of the filter box in Qt's own widget dialog. If it
            // is not found, items stays empty and the comparison with shown fails.
            if (auto *combo = fileDialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < combo->count(); ++i)
                    items << combo->itemText(i);
            }
            pressCancel(fileDialog);
        });
    }
    int32_t raised = 0;
    QString description;
    try {
        dialog.ShowOpenDialog();
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
        description = error.description();
    }

    QCOMPARE(appeared, !shown.isEmpty());
    QCOMPARE(items, shown);
    QCOMPARE(raised, shown.isEmpty() ? int32_t(quillet::err::BadArgument) : 0);
    // The message has to quote the filter, so that the caller can see which list was refused.
    if (raised)
        QVERIFY2(description.contains(filter), qPrintable(description));
    // Checked for refused lists too: an error leaves the property as the caller set it.
    QCOMPARE(dialog.Filter(), filter);
}

void TestFileDialogs::owner_data()
{
    QTest::addColumn<QString>("owner");
    QTest::newRow("window") << "window";
    QTest::newRow("control on the window") << "control";
    QTest::newRow("none") << "none";
    QTest::newRow("unknown handle") << "unknown";
}

void TestFileDialogs::owner()
{
    QFETCH(QString, owner);

    FileFolder folder(kFiles);
    QWidget window;
    auto *control = new QWidget(&window);
    window.show();
    quillet::HandleTable &handles = quillet::HandleTable::instance();
    // A handle of 0 means no owner, and the last one belongs to no widget. Here an unknown handle
    // is treated like no owner and raises no error.
    const QHash<QString, quillet::WindowHandle> handleFor{
        {"window", handles.handleOf(&window)}, {"control", handles.handleOf(control)}, {"none", 0}, {"unknown", 0x7ffffff0}};
    const bool owned = owner == QLatin1String("window") || owner == QLatin1String("control");

    CommonDialog dialog;
    dialog.setOwnerWindow(handleFor.value(owner));
    // No row expects the control as parent, so this start value fails if the answer never runs. A
    // control's handle has to lead to the window it is on.
    QWidget *parent = control;
    Qt::WindowModality modality = Qt::NonModal;
    whenFileDialogAppears([&](QFileDialog *fileDialog) {
        parent = fileDialog->parentWidget();
        modality = fileDialog->windowModality();
        pressCancel(fileDialog);
    });
    dialog.ShowOpenDialog();

    QCOMPARE(parent, owned ? &window : nullptr);
    QCOMPARE(modality, owned ? Qt::WindowModal : Qt::ApplicationModal);
}

void TestFileDialogs::hookedEventOrder()
{
    FileFolder folder(kFiles);
    EventRecorder log;
    log.refuseOks = 1;
    CommonDialog dialog;
    dialog.setHookDialog(true);
    dialog.subscribe(&log);
    dialog.setFlags(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    dialog.setInitialDirectory(folder.path());
    // All files comes first so that a.htm is listed at the start; it also matches the second
    // filter, so the click survives the change of type.
    dialog.setFilter(QStringLiteral("All Files (*.*)|*.*|Internet documents (*.HTM)|*.HTM"));
    dialog.setFilterIndex(1);

    // Notes the first paint of the dialog among the events: of its window, or of a widget on it.
    struct PaintWatch : QObject {
        EventRecorder &log;
        bool painted = false;
        explicit PaintWatch(EventRecorder &l) : log(l) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Returns false on every path, so events are observed and not swallowed. The painted
            // flag limits the log to one entry, whatever is repainted later.
            if (painted || event->type() != QEvent::Paint)
                return false;
            QWidget *dialog = QApplication::activeModalWidget();
            // A paint event may reach the native window object or a child widget first, so either
            // counts, provided it belongs to the modal dialog.
            const bool ofDialog = dialog
                                  && (watched == dialog->windowHandle()
                                      || (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == dialog));
            if (ofDialog) {
                painted = true;
                log.events << QStringLiteral("painted");
            }
            return false;
        }
    } paintWatch(log);
    qApp->installEventFilter(&paintWatch);

    QPointer<QFileDialog> shown;
    // Starts at the failing value, so that an answer that never ran cannot pass the check for Qt's
    // own widget dialog.
    bool native = true;
    bool upAfterRefusal = false;
    QStringList keptAfterRefusal;
    whenFileDialogAppears([&](QFileDialog *fileDialog) {
        // Waits for the first paint before touching anything, so that "painted" is in the log
        // before the accepts can close the dialog.
        QTRY_VERIFY(paintWatch.painted);
        shown = fileDialog;
        native = !fileDialog->testOption(QFileDialog::DontUseNativeDialog);
        clickFiles(fileDialog, {QStringLiteral("a.htm")});
        pickFilter(fileDialog, 1);
        pressAccept(fileDialog);
        upAfterRefusal = fileDialog->isVisible();
        // A refused OK must not cost the user the selection, so it is read between the two
        // accepts.
        keptAfterRefusal = fileDialog->selectedFiles();
        pressAccept(fileDialog);
    });
    dialog.ShowOpenDialog();
    qApp->removeEventFilter(&paintWatch);

    QVERIFY(!native);
    QVERIFY(upAfterRefusal);
    QCOMPARE(keptAfterRefusal, QStringList{folder.path("a.htm")});
    // Opening gives InitDIalog and FolderChange, the click FileChange, the filter TypeChange, the
    // two accepts one DialogOK each, and closing DialogClose.
    const QStringList expected{"InitDIalog", "FolderChange", "FileChange", "TypeChange", "DialogOK", "DialogOK", "DialogClose"};
    QStringList events = log.events;
    // A missing paint gives index -1 and fails here as well. The entry is then removed, because
    // its exact place among the later events is not fixed.
    QVERIFY2(events.indexOf("painted") > events.indexOf("InitDIalog"), qPrintable(events.join(", ")));
    events.removeAll("painted");
    QCOMPARE(events, expected);
    // Every event names the dialog that was up, by a handle the handle table knows.
    QVERIFY(shown.isNull()); // the component deleted its dialog after the show
    // Collapsing the handles into a set shows that all events carried the same one.
    QCOMPARE(QSet<quillet::WindowHandle>(log.handles.cbegin(), log.handles.cend()).size(), 1);
    QVERIFY(log.handles.first() != 0);
    QCOMPARE(dialog.FileName(), folder.path("a.htm"));
    QCOMPARE(dialog.FilterIndex(), 2);
}

void TestFileDialogs::folderChangeOnNavigation()
{
    FileFolder folder(kFiles);
    EventRecorder log;
    CommonDialog dialog;
    dialog.setHookDialog(true);
    dialog.subscribe(&log);
    dialog.setInitialDirectory(folder.path());

    QString directoryAfter;
    QWidget *behindHandle = nullptr;
    whenFileDialogAppears([&](QFileDialog *fileDialog) {
        // value(0) gives 0 when no event has arrived yet, where indexing an empty list would
        // abort.
        behindHandle = quillet::HandleTable::instance().widget(log.handles.value(0));
        QVERIFY(behindHandle == fileDialog);
        typeFileNames(fileDialog, {QStringLiteral("sub")});
        pressAccept(fileDialog); // a folder's name opens the folder
        directoryAfter = fileDialog->directory().path();
        pressCancel(fileDialog);
    });
    dialog.ShowOpenDialog();

    QVERIFY(behindHandle);
    QCOMPARE(directoryAfter, folder.path("sub"));
    // One comes from opening in the test folder and one from entering sub. The accept that opened
    // the folder closed nothing, so a single DialogClose follows, from the cancel.
    QCOMPARE(log.events.count("FolderChange"), 2);
    QCOMPARE(log.events.count("InitDIalog"), 1);
    QCOMPARE(log.events.last(), QStringLiteral("DialogClose"));
    QCOMPARE(log.events.count("DialogClose"), 1);
}

void TestFileDialogs::noEventsWithoutHook()
{
    FileFolder folder(kFiles);
    EventRecorder log;
    CommonDialog dialog;
    // Subscribed as in the hooked tests, but the hook is left at its default.
    dialog.subscribe(&log);
    dialog.setInitialDirectory(folder.path());
    dialog.setFilter(kThreeFilters);
    whenFileDialogAppears([&](QFileDialog *fileDialog) {
        clickFiles(fileDialog, {QStringLiteral("a.htm")});
        pickFilter(fileDialog, 2);
        pressAccept(fileDialog);
    });
    dialog.ShowOpenDialog();

    // Shows that the dialog really ran through to OK, so the empty log is not just the result of a
    // dialog that did nothing.
    QCOMPARE(dialog.FileName(), folder.path("a.htm"));
    QCOMPARE(log.events, QStringList());
}

void TestFileDialogs::handlerErrorReachesCaller_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("InitDIalog") << "InitDIalog";
    QTest::newRow("DialogOK") << "DialogOK";
}

void TestFileDialogs::handlerErrorReachesCaller()
{
    QFETCH(QString, failing);

    FileFolder folder(kFiles);
    EventRecorder log;
    (failing == QLatin1String("DialogOK") ? log.failOnOk : log.failOnInit) = quillet::err::Overflow;
    CommonDialog dialog;
    dialog.setHookDialog(true);
    // Sharpens the check: if the dialog's end after the failing handler were taken for a cancel,
    // 20001 would arrive in place of the handler's own error.
    dialog.setRaiseOnCancel(true);
    dialog.subscribe(&log);
    dialog.setInitialDirectory(folder.path());
    // Only an error in the OK handler leaves the dialog up long enough to be answered.
    if (failing == QLatin1String("DialogOK")) {
        whenFileDialogAppears([](QFileDialog *fileDialog) {
            typeFileNames(fileDialog, {QStringLiteral("b.txt")});
            pressAccept(fileDialog);
        });
    }
    int32_t raised = 0;
    try {
        dialog.ShowOpenDialog();
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
    }

    QCOMPARE(raised, int32_t(quillet::err::Overflow));
    // After the failing handler only DialogClose is raised.
    QCOMPARE(log.events.first(), QStringLiteral("InitDIalog"));
    // Looks at the log from the failing event onwards. With InitDIalog failing, not even
    // FolderChange may come between it and DialogClose.
    QCOMPARE(log.events.mid(log.events.indexOf(failing)), (QStringList{failing, "DialogClose"}));
    QVERIFY(dialog.FileName().isEmpty());
    // The error must not leave a modal dialog behind, which would block input to the rest of the
    // program.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFileDialogs::splitMultiSelection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("fileName"); // "dir" stands for the folder's path, "|" for a NUL
    QTest::newRow("nothing chosen yet") << QStringList() << "";
    QTest::newRow("one file") << QStringList{"b.txt"} << "dir/b.txt";
    QTest::newRow("three files") << QStringList{"a.htm", "b.txt", "c.txt"} << "dir|a.htm|b.txt|c.txt";
}

void TestFileDialogs::splitMultiSelection()
{
    QFETCH(QStringList, names);
    QFETCH(QString, fileName);

    FileFolder folder(kFiles);
    CommonDialog dialog;
    dialog.setFlags(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT);
    dialog.setInitialDirectory(folder.path());
    dialog.setFilter(kThreeFilters);
    dialog.setFilterIndex(3);
    // With no names the dialog is not shown at all, so the split runs on a component that has no
    // result yet.
    if (!names.isEmpty()) {
        selectFiles(names);
        dialog.ShowOpenDialog();
    }

    // The string and the count start at values that no row expects, to prove that both are written
    // even when nothing was chosen.
    QString directory = QStringLiteral("unchanged");
    quillet::StringArray array;
    int32_t count = -1;
    dialog.SplitMultiSelection(directory, array, count);

    QCOMPARE(count, int32_t(names.size()));
    QCOMPARE(directory, names.isEmpty() ? QString() : folder.path());
    // The array counts from 1, so three files occupy 1 to 3. For no files the upper bound is 0,
    // below the lower one, and the loop does not run.
    QCOMPARE(array.lowerBound(), 1);
    QCOMPARE(array.upperBound(), count);
    for (int32_t i = 1; i <= count; ++i)
        QCOMPARE(array.at(i), names.at(i - 1));
    // One file comes back as an ordinary full path. Several come back as the folder and the bare
    // names, separated by NUL characters, which the row writes as bars.
    QCOMPARE(dialog.FileName(), QString(fileName).replace("dir", folder.path()).replace(QLatin1Char('|'), QChar(0)));
}

FILETEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
