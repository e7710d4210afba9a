// A dialog made or shown on a thread other than the GUI thread raises 20007 and touches no
// widget: Qt's widgets belong to the GUI thread, and one made elsewhere crashes the program.
#include <quillet/commondialog.h>
#include <quillet/functions.h>
#include <quillet/runtimeobjects.h>
#include <quillet/testing/objectcount.h>

#include <QApplication>
#include <QTest>
#include <QThread>

#include <functional>
#include <optional>
#include <thread>

using namespace quillet;

namespace {

using Call = std::function<void(Factory &component, const DialogRef &dialog)>;

// Runs the call on a thread of its own; the number of the error it raised, if any.
std::optional<int32_t> raisedOnAnotherThread(const Call &call, Factory &component, const DialogRef &dialog)
{
    // Written by the worker and read only after join(), so it needs no lock. It stays empty when
    // the call returns normally, which tells "no error" apart from every error number.
    std::optional<int32_t> raised;
    std::thread worker([&] {
        try {
            // An exception that leaves a thread's function ends the program, so the error is
            // caught here and carried out as a number. Only NumberedError is expected; another
            // type would still terminate the test.
            call(component, dialog);
        } catch (const NumberedError &error) {
            raised = error.number();
        }
    });
    // Joining before the return also keeps the references captured by the lambda valid for as long
    // as the worker runs.
    worker.join();
    return raised;
}

} // namespace

// Lets a std::function travel through addColumn and QFETCH. Qt requires this at global scope,
// ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(Call)

class TestWrongThread : public QObject {
    Q_OBJECT
private slots:
    void refusedOffTheGuiThread_data();
    void refusedOffTheGuiThread();
    void describedInTheCatalogue();
};

void TestWrongThread::refusedOffTheGuiThread_data()
{
    QTest::addColumn<Call>("call");
    // This row makes a dialog on the worker through the factory. The Show rows use the dialog
    // already made on the GUI thread, so what is tested there is the showing alone.
    QTest::newRow("made") << Call([](Factory &component, const DialogRef &) { component.createDialog(); });
    QTest::newRow("ShowOpenDialog") << Call([](Factory &, const DialogRef &dialog) { dialog->ShowOpenDialog(); });
    QTest::newRow("ShowSaveDialog") << Call([](Factory &, const DialogRef &dialog) { dialog->ShowSaveDialog(); });
    QTest::newRow("ShowColorDialog") << Call([](Factory &, const DialogRef &dialog) { dialog->ShowColorDialog(); });
    QTest::newRow("ShowFontDialog") << Call([](Factory &, const DialogRef &dialog) { dialog->ShowFontDialog(); });
    QTest::newRow("ShowPrintDialog") << Call([](Factory &, const DialogRef &dialog) { dialog->ShowPrintDialog(); });
    QTest::newRow("ShowHelp") << Call([](Factory &, const DialogRef &dialog) { dialog->ShowHelp(); });
    QTest::newRow("CentreDialog") << Call([](Factory &, const DialogRef &dialog) {
        dialog->CentreDialog(0x10000, &ScreenObject::instance());
    });
    QTest::newRow("ChooseOpenFile") << Call([](Factory &component, const DialogRef &) {
        QString name, title, filter = QStringLiteral("All|*.*"), directory, caption, extension;
        int32_t mustExist = 0, multi = 0, readOnly = 0, hide = 0, index = 1, flags = 0, flagsEx = 0;
        WindowHandle owner = 0;
        DialogRef none;
        component.functions().ChooseOpenFile(name, title, mustExist, multi, readOnly, hide, filter, index, directory,
                                             caption, extension, owner, flags, flagsEx, none);
    });
    QTest::newRow("PageSetupDialog") << Call([](Factory &component, const DialogRef &) {
        WindowHandle owner = 0;
        // The numbers all start at zero and are not looked at afterwards: the row checks the error
        // raised, not any result.
        int32_t n[16] = {};
        PrinterObject *printer = nullptr;
        bool hooked = false;
        DialogRef none;
        component.functions().PageSetupDialog(owner, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9],
                                              n[10], n[11], n[12], n[13], n[14], n[15], printer, n[15], hooked,
                                              none);
    });
}

void TestWrongThread::refusedOffTheGuiThread()
{
    QFETCH(Call, call);
    Factory component;
    component.functions(); // made on the GUI thread, as a program makes it
    // Made on the GUI thread, so the call under test is the only step that runs elsewhere.
    const DialogRef dialog = component.createDialog();
    dialog->setHelpFile(QStringLiteral("help.html"));
    dialog->setHelpCommand(3);
    // Counted after the dialog above was made, so the later check is for no change, not for zero.
    const int liveBefore = testing::liveDialogObjects();

    // The expected value is wrapped in an optional, so a call that raises nothing fails just as
    // one with a different number does. The worker has ended by the time this compares, so the
    // checks below see its final effect.
    QCOMPARE(raisedOnAnotherThread(call, component, dialog), std::optional<int32_t>(err::WrongThread));
    // Nothing was made: no window, no dialog object left behind.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(testing::liveDialogObjects(), liveBefore);
}

void TestWrongThread::describedInTheCatalogue()
{
    const NumberedError error(err::WrongThread);
    // The rows above compare with the constant by name; this pins its value, so renumbering the
    // error fails here.
    QCOMPARE(error.number(), 20007);
    QCOMPARE(error.description(), QStringLiteral("Dialogs can be made and shown only on the GUI thread"));
}

// With Qt Widgets in use this creates a QApplication and runs the slots in the main thread, which
// makes that the GUI thread the tests rely on.
QTEST_MAIN(TestWrongThread)
#include "tst_wrongthread.moc"
