// Deleting the owner window while one of its dialogs is up, from a timer or from a hook
// handler: the Show call ends as a cancel, the dialog is freed once, and a dialog object
// that only the owner window held lives until the call it is in has returned.

#include "filetestsupport.h"

#include <quillet/commondialog.h>
#include <quillet/functions.h>
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/filedriver.h>

#include <quillet/runtimeobjects.h>

#include <QDialog>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <quillet/testing/objectcount.h>

using namespace quillet;
using namespace quillet::testing;

namespace {

enum class Kind { Open, Save, Colour, Font, Print, PageSetup, ChooseOpenFile, Help };
// Question: while the save dialog's own question whether to replace a file is up over it.
enum class DeletedFrom { Timer, InitDialog, DialogOK, Question };

// A caller's window that holds its dialog object, as a window holds its controls.
struct OwnerWindow : QWidget {
    quillet::DialogRef object = std::make_shared<CommonDialog>();
};

// Records the events; the one named deletes the owner window from inside its handler.
class OwnerDeleter : public quillet::DialogEvents {
public:
    QStringList events;
    QString deleteOn;
    QPointer<OwnerWindow> owner;

    void DialogClose() override { note(QStringLiteral("DialogClose")); }
    void DialogOK(bool &) override { note(QStringLiteral("DialogOK")); }
    void FileChange(quillet::WindowHandle) override { note(QStringLiteral("FileChange")); }
    void FolderChange(quillet::WindowHandle) override { note(QStringLiteral("FolderChange")); }
    void InitDIalog(quillet::WindowHandle) override { note(QStringLiteral("InitDIalog")); }
    void TypeChange(quillet::WindowHandle) override { note(QStringLiteral("TypeChange")); }

private:
    void note(const QString &event)
    {
        events << event;
        if (event == deleteOn)
            delete owner.data();
    }
};

// What a confirmed choice would change; a cancel leaves all of it as it was.
struct Results {
    QString fileName;
    quillet::ColorRef color;
    QString face;
    int copies;
    bool operator==(const Results &) const = default;
};

Results resultsOf(const quillet::cCommonDialog &object)
{
    return {object.FileName(), object.Color(), object.Font()->Name(),
            quillet::PrinterObject::instance().printer().copyCount()};
}

char *toString(const Results &r)
{
    return qstrdup(qPrintable(
        QStringLiteral("%1 colour %2 %3 copies %4").arg(r.fileName).arg(r.color).arg(r.face).arg(r.copies)));
}

// Makes a choice in the next dialog of this kind and confirms it.
void chooseAndConfirm(Kind kind)
{
    switch (kind) {
    case Kind::Open:
    case Kind::ChooseOpenFile: chooseFile(QStringLiteral("a.txt")); break;
    case Kind::Save: chooseFile(QStringLiteral("new.txt")); break;
    case Kind::Colour: pickColor(quillet::rgb(0, 0, 255)); break;
    case Kind::Font: {
        FontPick mono;
        mono.face = QStringLiteral("DejaVu Sans Mono");
        pickFont(mono);
        break;
    }
    case Kind::Print: pickPrintCopies(3); break;
    case Kind::PageSetup:
    case Kind::Help: acceptNextDialog(); break;
    }
}

// The error number the call raised, 0 for none; result is what a function returned.
int32_t showOn(Kind kind, quillet::WindowHandle owner, quillet::DialogRef &object, bool &result)
{
    result = true;
    try {
        switch (kind) {
        case Kind::Open: object->ShowOpenDialog(); break;
        case Kind::Save: object->ShowSaveDialog(); break;
        case Kind::Colour: object->ShowColorDialog(); break;
        case Kind::Font: object->ShowFontDialog(); break;
        case Kind::Print: object->ShowPrintDialog(); break;
        case Kind::Help: object->ShowHelp(); break;
        case Kind::PageSetup: {
            Functions functions;
            int32_t flags = 0, width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0, minLeft = 0,
                    minTop = 0, minRight = 0, minBottom = 0, orientation = 0, paperSize = 0, source = 0,
                    copies = 0, reserved = 0, extendedError = 0;
            quillet::PrinterObject *printer = nullptr;
            bool hooked = true;
            result = functions.PageSetupDialog(owner, flags, width, height, left, top, right, bottom, minLeft,
                                               minTop, minRight, minBottom, orientation, paperSize, source, copies,
                                               reserved, printer, extendedError, hooked, object);
            break;
        }
        case Kind::ChooseOpenFile: {
            Functions functions;
            QString fileName, fileTitle, filter, directory, title, extension;
            int32_t mustExist = 1, multiSelect = 0, readOnly = 0, hideReadOnly = 0, index = 1, flags = 0,
                    flagsEx = 0;
            result = functions.ChooseOpenFile(fileName, fileTitle, mustExist, multiSelect, readOnly, hideReadOnly,
                                              filter, index, directory, title, extension, owner, flags, flagsEx,
                                              object);
            break;
        }
        }
    } catch (const quillet::NumberedError &error) {
        return error.number();
    }
    return 0;
}

QList<QDialog *> dialogsLeft()
{
    QList<QDialog *> left;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            left << dialog;
    }
    return left;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(DeletedFrom)

class TestOwnerWindow : public QObject {
    Q_OBJECT

private slots:
    // An answer the driver drops means the deletion or the choice never happened.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^dialog driver:"))); }

    void ownerDeletedEndsAsCancel_data();
    void ownerDeletedEndsAsCancel();
};

void TestOwnerWindow::ownerDeletedEndsAsCancel_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<DeletedFrom>("from");
    QTest::addColumn<bool>("raiseOnCancel");
    QTest::addColumn<int32_t>("expectedError");
    QTest::addColumn<bool>("expectedResult");

    const struct {
        const char *name;
        Kind kind;
        bool raises; // a cancel raises 20001 with RaiseOnCancel; the functions return false
    } kinds[] = {
        {"open", Kind::Open, true},           {"save", Kind::Save, true},
        {"colour", Kind::Colour, true},       {"font", Kind::Font, true},
        {"print", Kind::Print, true},         {"page setup", Kind::PageSetup, false},
        {"ChooseOpenFile", Kind::ChooseOpenFile, false}, {"help box", Kind::Help, false},
    };
    const struct {
        const char *name;
        DeletedFrom from;
    } moments[] = {
        {"timer", DeletedFrom::Timer},
        {"InitDIalog", DeletedFrom::InitDialog},
        {"DialogOK", DeletedFrom::DialogOK},
        {"replace question", DeletedFrom::Question},
    };
    for (const auto &kind : kinds) {
        for (const auto &moment : moments) {
            // The help box raises no events; only the save dialog asks before it replaces a file.
            if (kind.kind == Kind::Help && moment.from != DeletedFrom::Timer)
                continue;
            if (moment.from == DeletedFrom::Question && kind.kind != Kind::Save)
                continue;
            for (const bool raise : {true, false}) {
                const bool function = kind.kind == Kind::PageSetup || kind.kind == Kind::ChooseOpenFile;
                QTest::addRow("%s, %s, RaiseOnCancel %s", kind.name, moment.name, raise ? "true" : "false")
                    << kind.kind << moment.from << raise
                    << int32_t(kind.raises && raise ? quillet::CancelError : 0) << !function;
            }
        }
    }
}

void TestOwnerWindow::ownerDeletedEndsAsCancel()
{
    QFETCH(Kind, kind);
    QFETCH(DeletedFrom, from);
    QFETCH(bool, raiseOnCancel);
    QFETCH(int32_t, expectedError);
    QFETCH(bool, expectedResult);

    const filetest::FileFolder folder({QStringLiteral("a.txt")});
    const int liveBefore = quillet::testing::liveDialogObjects();
    QPointer<OwnerWindow> owner = new OwnerWindow;
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    const quillet::WindowHandle handle = quillet::HandleTable::instance().handleOf(owner);

    quillet::DialogRef &object = owner->object;
    object->setOwnerWindow(handle);
    object->setRaiseOnCancel(raiseOnCancel);
    object->setHookDialog(true);
    object->setColor(quillet::rgb(255, 0, 0));
    object->setFont(std::make_shared<quillet::FontObject>(QFont(QStringLiteral("DejaVu Serif"), 12)));
    object->setPrinterDefault(true);
    object->setHelpFile(QStringLiteral("no such help file.hlp"));
    object->setHelpCommand(11);
    OwnerDeleter events;
    events.owner = owner;
    object->subscribe(&events);
    const Results before = resultsOf(*object);

    // With RaiseOnCancel false the caller holds the object too and reads it afterwards; with
    // true only the owner window holds it, and it goes with the window's last reference to it.
    quillet::DialogRef callersHold = raiseOnCancel ? nullptr : object;
    const std::weak_ptr<quillet::cCommonDialog> watched = object;

    switch (from) {
    case DeletedFrom::Timer: whenModalAppears([&owner](QWidget *) { delete owner.data(); }); break;
    case DeletedFrom::InitDialog: events.deleteOn = QStringLiteral("InitDIalog"); break;
    case DeletedFrom::DialogOK:
        events.deleteOn = QStringLiteral("DialogOK");
        chooseAndConfirm(kind);
        break;
    case DeletedFrom::Question:
        object->setFlags(OFN_OVERWRITEPROMPT);
        whenFileDialogAppears([&owner](QFileDialog *dialog) {
            whenModalAppears([&owner](QWidget *) { delete owner.data(); });
            typeFileNames(dialog, {QStringLiteral("a.txt")});
            pressAccept(dialog);
        });
        break;
    }

    // The object is reached through the owner's own member, so a call that used it after
    // the owner went would read freed memory.
    bool result = true;
    const int32_t raised = showOn(kind, handle, object, result);

    QVERIFY(owner.isNull());
    QCOMPARE(raised, expectedError);
    QCOMPARE(result, expectedResult);
    QVERIFY(dialogsLeft().isEmpty());
    if (kind != Kind::Help) {
        QCOMPARE(events.events.count(QStringLiteral("DialogClose")), 1);
        QCOMPARE(events.events.last(), QStringLiteral("DialogClose"));
        QCOMPARE(events.events.count(QStringLiteral("DialogOK")), from == DeletedFrom::DialogOK ? 1 : 0);
    }
    if (callersHold) {
        QCOMPARE(resultsOf(*callersHold), before);
        callersHold.reset();
    }
    QVERIFY(watched.expired());
    QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
}

FILETEST_MAIN(TestOwnerWindow)
#include "tst_ownerwindow.moc"
