/*
 * Drives the print and page setup dialogs through the component's public calls and checks results,
 * raised errors, events and the state of the printer. The Show calls block in a modal dialog, so
 * each test first arms a handler that will answer the dialog, then makes the call, then compares
 * what the handler and the call left behind. The tests share one printer object, which init puts
 * back to A4 portrait, half-inch margins and one uncollated copy; the expected values count on
 * that. PageSetupCall carries the long argument list, and raisedBy turns a raised error into a
 * number that can be compared.
 */
#include <quillet/commondialog.h>
#include <quillet/functions.h>
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/eventrecorder.h>

#include <quillet/runtimeobjects.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

using namespace quillet;
using namespace quillet::testing;

namespace {

QPrinter &runtimePrinter()
{
    return quillet::PrinterObject::instance().printer();
}

// The twenty-one arguments of the page setup functions, as a caller's variables.
struct PageSetupCall {
    quillet::WindowHandle owner = 0;
    int32_t flags = 0, paperWidth = 0, paperHeight = 0;
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int32_t minLeft = 0, minTop = 0, minRight = 0, minBottom = 0;
    int32_t orientation = 0, paperSize = 0, paperSource = 0, copies = 0, reserved = 0;
    // Points at the same object that runtimePrinter() reads, so a test can check the printer
    // itself after a page setup call.
    quillet::PrinterObject *printer = &quillet::PrinterObject::instance();
    int32_t extendedError = 0;
    bool hooked = false;
    quillet::DialogRef eventDialog;

    // Both functions have the same signature, so a member pointer picks one and the argument list
    // is written once. The fields are passed directly, and the tests read the results back from
    // them after the call.
    bool run(bool hookedForm)
    {
        Functions functions;
        auto call = hookedForm ? &Functions::HookedPageSetupDialog : &Functions::PageSetupDialog;
        return (functions.*call)(owner, flags, paperWidth, paperHeight, marginLeft, marginTop, marginRight,
                                 marginBottom, minLeft, minTop, minRight, minBottom, orientation, paperSize,
                                 paperSource, copies, reserved, printer, extendedError, hooked, eventDialog);
    }
    void setMargins(int32_t all) { marginLeft = marginTop = marginRight = marginBottom = all; }
    QList<int32_t> margins() const { return {marginLeft, marginTop, marginRight, marginBottom}; }
};

// Gives 0 when the call returns normally, so 0 in a data row means that no error is expected. Only
// NumberedError is caught; another exception type passes through to the test framework.
int raisedBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const quillet::NumberedError &error) {
        return error.number();
    }
    return 0;
}

} // namespace

class TestPrintDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void printOkAndCancel_data();
    void printOkAndCancel();
    void printForms_data();
    void printForms();
    void printButtonWithoutPrinters();
    void printerDefault_data();
    void printerDefault();
    void pageSetupOk_data();
    void pageSetupOk();
    void pageSetupCancel_data();
    void pageSetupCancel();
    void pageSetupEvents_data();
    void pageSetupEvents();
    void ownerWindowMakesItModal_data();
    void ownerWindowMakesItModal();
};

void TestPrintDialogs::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPrintDialogs::init()
{
    // The printer object lives for the whole run; every test starts it from the same settings.
    QPrinter &printer = runtimePrinter();
    // QtTest calls init before every data row as well, so a landscape or Letter row can't leak
    // into the next one. The margins are in inches: 0.5 is 12.7 mm, the value the page setup rows
    // expect when they pass no margins of their own.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                                      QPageLayout::Inch));
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
}

void TestPrintDialogs::printOkAndCancel_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("raiseOnCancel");
    QTest::addColumn<int>("raised");
    // Both forms go through the same three outcomes. A cancel is an error only with RaiseOnCancel
    // on; without it the call returns normally and the row expects 0.
    for (const auto &[flags, form] : {std::pair{0, "print"}, std::pair{0x40, "print setup"}}) {
        QTest::addRow("%s OK", form) << flags << true << true << 0;
        QTest::addRow("%s cancel, RaiseOnCancel", form) << flags << false << true << int(quillet::CancelError);
        QTest::addRow("%s cancel", form) << flags << false << false << 0;
    }
}

void TestPrintDialogs::printOkAndCancel()
{
    QFETCH(int, flags);
    QFETCH(bool, confirm);
    QFETCH(bool, raiseOnCancel);
    QFETCH(int, raised);
    CommonDialog dialog;
    dialog.setTitle(QStringLiteral("Choose Printer"));
    dialog.setPrinterDefault(true);
    dialog.setFlags(flags);
    dialog.setRaiseOnCancel(raiseOnCancel);
    QString title;
    // The title is read while the dialog is up, and accept or reject then ends the modal loop,
    // which lets ShowPrintDialog return.
    whenDialogAppears<QPrintDialog>([&title, confirm](QPrintDialog *printDialog) {
        title = printDialog->windowTitle();
        confirm ? printDialog->accept() : printDialog->reject();
    });
    QCOMPARE(raisedBy([&] { dialog.ShowPrintDialog(); }), raised);
    QCOMPARE(title, QStringLiteral("Choose Printer"));
}

void TestPrintDialogs::printForms_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("rangeShown");
    QTest::addColumn<bool>("copiesShown");
    QTest::addColumn<bool>("selectionShown");
    QTest::addColumn<QString>("checkedRange");
    QTest::addColumn<QString>("okText");
    const QString print = QStringLiteral("&Print"), ok = QStringLiteral("OK"), all = QStringLiteral("printAll");
    QTest::newRow("print") << 0 << true << true << true << all << print;
    QTest::newRow("print setup: no range, no copies") << PD_PRINTSETUP << false << false << false << all << ok;
    // The font and print commands share one Flags value. In the Windows headers CF_SCREENFONTS and
    // PD_SELECTION are both 1, so font flags left in place check the selection button when the
    // print dialog opens.
    QTest::newRow("selection, as the hooked font command leaves it")
        << (CF_SCREENFONTS | CF_EFFECTS) << true << true << true << QStringLiteral("printSelection") << print;
    QTest::newRow("page numbers") << PD_PAGENUMS << true << true << true << QStringLiteral("printRange") << print;
    QTest::newRow("no selection") << PD_NOSELECTION << true << true << false << all << print;
}

void TestPrintDialogs::printForms()
{
    QFETCH(int, flags);
    QFETCH(bool, rangeShown);
    QFETCH(bool, copiesShown);
    QFETCH(bool, selectionShown);
    QFETCH(QString, checkedRange);
    QFETCH(QString, okText);
    CommonDialog dialog;
    dialog.setFlags(flags);
    // The empty braces set the flags to false and the strings to empty, so a handler that never
    // ran shows up as a mismatch in the rows that expect something visible.
    struct Seen {
        bool range, copies, selection;
        QString checkedRange, ok;
    } seen{};
    whenDialogAppears<QPrintDialog>([&seen](QPrintDialog *printDialog) {
        auto *buttons = printDialog->findChild<QDialogButtonBox *>();
        // Open the folded options pane, as a user would, and look at what it offers.
        for (QAbstractButton *button : buttons->buttons()) {
            // isVisible is false for a widget inside a folded pane, whatever the flags say.
            // Without this click the rows that expect a range or a copies box would fail.
            if (button->text().startsWith(QLatin1String("&Options")))
                button->click();
        }
        // These object names belong to Qt's own print dialog, not to the component. findChild
        // returns null for an unknown name, so a Qt release that renames them breaks this test at
        // the lookup.
        seen.range = printDialog->findChild<QGroupBox *>(QStringLiteral("gbPrintRange"))->isVisible();
        seen.copies = printDialog->findChild<QSpinBox *>(QStringLiteral("copies"))->isVisible();
        auto *selection = printDialog->findChild<QRadioButton *>(QStringLiteral("printSelection"));
        seen.selection = selection->isVisible();
        for (auto *range : printDialog->findChild<QGroupBox *>(QStringLiteral("gbPrintRange"))
                               ->findChildren<QRadioButton *>()) {
            // The checked state doesn't depend on visibility, which is why the print setup row
            // still expects printAll although its range group is hidden.
            if (range->isChecked())
                seen.checkedRange = range->objectName();
        }
        seen.ok = buttons->button(QDialogButtonBox::Ok)->text();
        printDialog->reject();
    });
    dialog.ShowPrintDialog();
    QCOMPARE(seen.range, rangeShown);
    QCOMPARE(seen.copies, copiesShown);
    QCOMPARE(seen.selection, selectionShown);
    QCOMPARE(seen.checkedRange, checkedRange);
    QCOMPARE(seen.ok, okText);
}

// The dialog's own Print button, with no printer but the PDF one and no file named: the
// dialog must be able to confirm without the user typing a file name.
void TestPrintDialogs::printButtonWithoutPrinters()
{
    // QPrinter falls back to PDF output when the system has no printer, so another format here
    // means that a real one was found.
    if (runtimePrinter().outputFormat() != QPrinter::PdfFormat)
        QSKIP("this machine has a printer");
    // QTemporaryDir creates only its last directory and needs the home directory to exist already.
    QVERIFY(QDir().mkpath(QDir::homePath()));
    QTemporaryDir inHome(QDir::homePath() + QStringLiteral("/print-XXXXXX"));
    QVERIFY(inHome.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(inHome.path()));
    // The order matters: clearing the file name puts QPrinter back to its native format, so PDF
    // has to be chosen after it.
    runtimePrinter().setOutputFileName(QString());
    runtimePrinter().setOutputFormat(QPrinter::PdfFormat);

    CommonDialog dialog;
    dialog.setPrinterDefault(true);
    dialog.setRaiseOnCancel(true);
    QString refusal;
    whenDialogAppears<QPrintDialog>([&refusal](QPrintDialog *printDialog) {
        // Armed before the button is pressed, because a refusal would come up as a modal box on
        // top of the print dialog and hold up pressOk. Its text is kept, and an empty string at
        // the end means that no such box appeared.
        whenDialogAppears<QMessageBox>(
            [&refusal](QMessageBox *box) {
                refusal = box->text();
                box->reject();
            },
            2000);
        pressOk(*printDialog);
        // A dialog that refused to confirm would otherwise stay open and block the test. As
        // RaiseOnCancel is on, this reject surfaces as a nonzero number and fails the check for 0.
        if (printDialog->isVisible())
            printDialog->reject();
    });
    const int raised = raisedBy([&] { dialog.ShowPrintDialog(); });
    // Restored before the comparisons, which return on failure, and before the temporary directory
    // is removed on leaving the function.
    QDir::setCurrent(previous);
    QCOMPARE(refusal, QString());
    QCOMPARE(raised, 0);
    // With no name typed, the output is expected as print.pdf in the working directory, which is
    // the temporary one during the call.
    QCOMPARE(runtimePrinter().outputFileName(), QDir(inHome.path()).filePath(QStringLiteral("print.pdf")));
}

void TestPrintDialogs::printerDefault_data()
{
    QTest::addColumn<bool>("printerDefault");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::newRow("applied to the printer") << true << 0 << true << 3 << false;
    // Three copies are chosen in every row. Here and in the cancelled row the printer must still
    // report 1, the count that init gave it, so the choice reached at most the dialog's own
    // settings.
    QTest::newRow("a copy: the printer stays") << false << 0 << true << 1 << false;
    QTest::newRow("cancelled: the printer stays") << true << 0 << false << 1 << false;
    QTest::newRow("collate flag") << true << PD_COLLATE << true << 3 << true;
}

void TestPrintDialogs::printerDefault()
{
    QFETCH(bool, printerDefault);
    QFETCH(int, flags);
    QFETCH(bool, confirm);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    CommonDialog dialog;
    dialog.setPrinterDefault(printerDefault);
    dialog.setTargetPrinter(&quillet::PrinterObject::instance());
    dialog.setFlags(flags);
    whenDialogAppears<QPrintDialog>([confirm](QPrintDialog *printDialog) {
        QVERIFY(choosePrintCopies(*printDialog, 3));
        confirm ? printDialog->accept() : printDialog->reject();
    });
    dialog.ShowPrintDialog();
    QCOMPARE(runtimePrinter().copyCount(), copies);
    QCOMPARE(runtimePrinter().collateCopies(), collate);
}

void TestPrintDialogs::pageSetupOk_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("marginIn");
    QTest::addColumn<int>("paperSize");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("marginOut");
    QTest::addColumn<double>("printerMarginMm");
    // Qt gives A4 as 8.27 by 11.69 inches. The printer starts with half-inch margins (500 thousandths, 1270 hundredths of a millimetre).
    QTest::newRow("A4 portrait, margins in ignored") << int(QPageSize::A4) << false << 0 << 0 << 9 << 8270 << 11690
                                                     << 1 << 500 << 12.7;
    // Letter is 8.5 by 11 inches. Landscape swaps the sides, so the width comes back as 11000
    // thousandths and the height as 8500, with orientation 2 instead of 1.
    QTest::newRow("Letter landscape") << int(QPageSize::Letter) << true << 0 << 0 << 1 << 11000 << 8500 << 2 << 500
                                      << 12.7;
    // PSD_MARGINS makes the incoming margins count: 1000 thousandths is one inch, so the printer
    // ends at 25.4 mm. The first row lacks the flag, so its zeros are ignored and the printer's
    // 500 comes back.
    QTest::newRow("margins in, thousandths of an inch") << int(QPageSize::A4) << false << PSD_MARGINS << 1000 << 9 << 8270
                                                        << 11690 << 1 << 1000 << 25.4;
    // B0 is 1000 by 1414 mm, or 39.37 by 55.67 inches, which gives 39370 and 55670 thousandths.
    QTest::newRow("B0: no Windows number, DMPAPER_USER") << int(QPageSize::B0) << false << 0 << 0 << 256 << 39370 << 55670
                                                         << 1 << 500 << 12.7;
    // The unit flag applies to margins and paper alike: 2000 hundredths is 20 mm, and A4's 210 by
    // 297 mm becomes 21000 by 29700.
    QTest::newRow("margins in, hundredths of a millimetre") << int(QPageSize::A4) << false << (PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS) << 2000
                                                            << 9 << 21000 << 29700 << 1 << 2000 << 20.0;
}

void TestPrintDialogs::pageSetupOk()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(int, flags);
    QFETCH(int, marginIn);
    QFETCH(int, paperSize);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, orientation);
    QFETCH(int, marginOut);
    QFETCH(double, printerMarginMm);
    // The dialog is confirmed without a change, so paper and orientation have to be on the printer
    // beforehand for the call to report them.
    runtimePrinter().setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    runtimePrinter().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    PageSetupCall call;
    call.flags = flags;
    call.setMargins(marginIn);
    call.copies = 7; // out only: overwritten with the printer's copies
    // QtTest fails the test if an announced message never arrives, so this also relies on the
    // printer being a non-native one. It must stand before the call that causes the warning.
    QTest::ignoreMessage(QtWarningMsg, "QPageSetupDialog: Cannot be used on non-native printers");
    acceptNextDialog();
    QVERIFY(call.run(false));
    QCOMPARE(call.paperSize, paperSize);
    QCOMPARE(call.paperWidth, width);
    QCOMPARE(call.paperHeight, height);
    QCOMPARE(call.orientation, orientation);
    QCOMPARE(call.margins(), QList<int32_t>(4, marginOut));
    QCOMPARE(call.copies, 1);
    QCOMPARE(call.extendedError, 0);
    // Compared in whole tenths of a millimetre, 12.7 becoming 127, so that rounding in the unit
    // conversion doesn't matter.
    QCOMPARE(qRound(runtimePrinter().pageLayout().margins(QPageLayout::Millimeter).left() * 10),
             qRound(printerMarginMm * 10));
}

void TestPrintDialogs::pageSetupCancel_data()
{
    QTest::addColumn<bool>("hookedForm");
    QTest::addColumn<bool>("raiseOnCancel");
    QTest::newRow("plain") << false << false;
    QTest::newRow("hooked, event dialog with RaiseOnCancel") << true << true;
    QTest::newRow("hooked, event dialog without RaiseOnCancel") << true << false;
}

void TestPrintDialogs::pageSetupCancel()
{
    QFETCH(bool, hookedForm);
    QFETCH(bool, raiseOnCancel);
    PageSetupCall call;
    call.flags = PSD_MARGINS;
    call.setMargins(2000);
    call.hooked = hookedForm;
    if (hookedForm) {
        call.eventDialog = std::make_shared<CommonDialog>();
        call.eventDialog->setRaiseOnCancel(raiseOnCancel);
    }
    QTest::ignoreMessage(QtWarningMsg, "QPageSetupDialog: Cannot be used on non-native printers");
    rejectNextDialog();
    // Starts as true, so the false checked below can only have come from the call.
    bool result = true;
    // A cancel is the result, never the cancel error.
    QCOMPARE(raisedBy([&] { result = call.run(hookedForm); }), 0);
    QVERIFY(!result);
    // A cancel leaves the caller's variables alone: the margins keep the 2000 passed in and the
    // paper width stays 0. The printer keeps its half inch too, where a confirmed call would have
    // set two inches.
    QCOMPARE(call.margins(), QList<int32_t>(4, 2000));
    QCOMPARE(call.paperWidth, 0);
    QCOMPARE(runtimePrinter().pageLayout().margins(QPageLayout::Inch), QMarginsF(0.5, 0.5, 0.5, 0.5));
}

void TestPrintDialogs::pageSetupEvents_data()
{
    QTest::addColumn<bool>("hookedForm");
    QTest::addColumn<bool>("hookedArgument");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("events");
    const QString init = QStringLiteral("InitDIalog"), ok = QStringLiteral("DialogOK"),
                  close = QStringLiteral("DialogClose");
    QTest::newRow("hooked form") << true << true << 0 << true << QStringList{init, ok, close};
    // A refused OK leaves the dialog open, so DialogOK comes twice, once for each attempt, while
    // InitDIalog and DialogClose still come once.
    QTest::newRow("hooked form, OK refused once") << true << true << 1 << true << QStringList{init, ok, ok, close};
    QTest::newRow("hooked form, cancel") << true << true << 0 << false << QStringList{init, close};
    QTest::newRow("plain form, not hooked") << false << false << 0 << true << QStringList{};
    // The hooked argument alone is enough to get the events from the plain function; the row above
    // differs only in that argument and expects none.
    QTest::newRow("plain form, hooked argument") << false << true << 0 << true << QStringList{init, ok, close};
}

void TestPrintDialogs::pageSetupEvents()
{
    QFETCH(bool, hookedForm);
    QFETCH(bool, hookedArgument);
    QFETCH(int, refusals);
    QFETCH(bool, confirm);
    QFETCH(QStringList, events);
    // Declared before the dialog object and the call that refer to it, so it is destroyed after
    // both of them.
    EventRecorder recorder;
    recorder.refuseOks = refusals;
    auto eventDialog = std::make_shared<CommonDialog>();
    eventDialog->subscribe(&recorder);
    // As at the tester's start: no hooked command has switched HookDialog on yet.
    eventDialog->setHookDialog(false);
    PageSetupCall call;
    call.hooked = hookedArgument;
    call.eventDialog = eventDialog;
    QTest::ignoreMessage(QtWarningMsg, "QPageSetupDialog: Cannot be used on non-native printers");
    whenDialogAppears<QPageSetupDialog>([confirm](QPageSetupDialog *setup) {
        confirm ? setup->accept() : setup->reject();
    });
    // The handler above confirms once, and each refusal needs one more confirmation. With one
    // refusal a single extra accept is queued, and that one closes the dialog.
    for (int i = 0; i < refusals; ++i)
        acceptNextDialog();
    QCOMPARE(call.run(hookedForm), confirm);
    QCOMPARE(recorder.events, events);
    QVERIFY(!eventDialog->HookDialog()); // put back as it was
}

void TestPrintDialogs::ownerWindowMakesItModal_data()
{
    QTest::addColumn<bool>("pageSetup");
    QTest::newRow("print") << false;
    QTest::newRow("page setup") << true;
}

void TestPrintDialogs::ownerWindowMakesItModal()
{
    QFETCH(bool, pageSetup);
    QWidget owner;
    owner.show();
    const quillet::WindowHandle handle = quillet::HandleTable::instance().handleOf(&owner);
    // The starting values differ from the expected ones, so the test fails if no modal window ever
    // came up.
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    whenModalAppears([&](QWidget *modal) {
        // Parent and modality are read while the dialog is up; the reject then ends the call.
        // Neither branch turns RaiseOnCancel on or looks at the result, since only the link to the
        // owner matters here.
        parent = modal->parentWidget();
        modality = modal->windowModality();
        qobject_cast<QDialog *>(modal)->reject();
    });
    if (pageSetup) {
        QTest::ignoreMessage(QtWarningMsg, "QPageSetupDialog: Cannot be used on non-native printers");
        PageSetupCall call;
        call.owner = handle;
        call.run(false);
    } else {
        CommonDialog dialog;
        dialog.setOwnerWindow(handle);
        dialog.ShowPrintDialog();
    }
    QCOMPARE(parent, &owner);
    // Window modal means that the dialog blocks its owner's window and not the whole application.
    QCOMPARE(modality, Qt::WindowModal);
}

QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
