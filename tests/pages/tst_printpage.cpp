/*
 * Runs the five commands of the print page against recording doubles and checks what each asks of
 * the dialog library. A data row names a command, commandNamed turns the name into a member
 * pointer, and the test compares the recorded log with the expected calls. An Outcome has to be
 * scripted before the command runs; its during hook looks at the dialog while the call is still
 * open. The argument test uses a capturing factory instead, because a log of values cannot show
 * whether two arguments share a variable. The last test runs the font page first, since both pages
 * work on the context's one hook dialog.
 */
#include "pages/font/fontpage.h"
#include "pages/print/printpage.h"
#include "pagetestsupport.h"

#include <quillet/errors.h>
#include "toolkit/errortrap.h"

#include <QTest>

#include <algorithm>
#include <set>
#include <quillet/testing/objectcount.h>

using doubles::Outcome;

namespace {

using Command = void (pages::PrintPage::*)();

// An unknown name ends the whole run: qFatal does not return, so no value is needed after it. A
// new command needs a branch here before a data row can name it.
Command commandNamed(const QString &name)
{
    if (name == QLatin1String("cmdPrint"))
        return &pages::PrintPage::cmdPrint_Click;
    if (name == QLatin1String("cmdPrintSetup"))
        return &pages::PrintPage::cmdPrintSetup_Click;
    if (name == QLatin1String("cmdPrintHook"))
        return &pages::PrintPage::cmdPrintHook_Click;
    if (name == QLatin1String("cmdPageSetup"))
        return &pages::PrintPage::cmdPageSetup_Click;
    if (name == QLatin1String("cmdHookSetup"))
        return &pages::PrintPage::cmdHookSetup_Click;
    qFatal("no command %s", qPrintable(name));
}

// The number of the NumberedError a call lets out, or 0 when it returns normally.
int32_t errorOutOf(const std::function<void()> &call)
{
    // Other exception types pass through and fail the test. An error numbered 0 would look like a
    // normal return.
    try {
        call();
    } catch (const quillet::NumberedError &e) {
        return e.number();
    }
    return 0;
}

// Page setup functions that keep where each argument lives and write into every output,
// as a real dialog would.
class CapturingFunctions : public quillet::DialogFunctions {
public:
    // These three give neutral answers; what the tests look at arrives through the two page setup
    // functions.
    bool ChooseOpenFile(QString &, QString &, int32_t &, int32_t &, int32_t &, int32_t &, QString &, int32_t &,
                        QString &, QString &, QString &, quillet::WindowHandle &, int32_t &, int32_t &,
                        quillet::DialogRef &) override
    {
        return false;
    }
    int32_t IsExtendedError() override { return 0; }
    int32_t ExtendedErrorCode() override { return 0; }
    bool PageSetupDialog(quillet::WindowHandle &owner, int32_t &a2, int32_t &a3, int32_t &a4, int32_t &a5,
                         int32_t &a6, int32_t &a7, int32_t &a8, int32_t &a9, int32_t &a10, int32_t &a11,
                         int32_t &a12, int32_t &a13, int32_t &a14, int32_t &a15, int32_t &a16, int32_t &a17,
                         quillet::PrinterObject *&printer, int32_t &a19, bool &hooked,
                         quillet::DialogRef &eventDialog) override
    {
        // Seventeen addresses: a2 to a17, then a19, as the printer sits in place 18. The list is
        // replaced on each call and the variables may be gone once the command returns, so
        // afterwards the pointers may be compared but not followed.
        numbers = {&a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11, &a12, &a13, &a14, &a15, &a16, &a17, &a19};
        // Has to come before the loop that writes. Each call overwrites the answer, so after two
        // calls it speaks for the second alone.
        zeroOnEntry = std::all_of(numbers.begin(), numbers.end(), [](const int32_t *n) { return *n == 0; });
        // Any non-zero mark would do. A variable that outlived the first call would still hold
        // 1234 on the second and turn zeroOnEntry false.
        for (int32_t *n : numbers)
            *n = 1234;
        // The parameters hide the fields of the same names, hence this-> on the left.
        this->owner = owner;
        this->printer = printer;
        this->hooked = hooked;
        this->eventDialog = eventDialog;
        return true;
    }
    bool HookedPageSetupDialog(quillet::WindowHandle &owner, int32_t &a2, int32_t &a3, int32_t &a4, int32_t &a5,
                               int32_t &a6, int32_t &a7, int32_t &a8, int32_t &a9, int32_t &a10, int32_t &a11,
                               int32_t &a12, int32_t &a13, int32_t &a14, int32_t &a15, int32_t &a16,
                               int32_t &a17, quillet::PrinterObject *&printer, int32_t &a19, bool &hooked,
                               quillet::DialogRef &eventDialog) override
    {
        // Both entry points fill the same fields, so a test tells the two calls apart by hooked
        // and eventDialog, not by the function reached.
        return PageSetupDialog(owner, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17,
                               printer, a19, hooked, eventDialog);
    }

    std::vector<int32_t *> numbers;
    bool zeroOnEntry = false;
    quillet::WindowHandle owner = 0;
    quillet::PrinterObject *printer = nullptr;
    bool hooked = false;
    quillet::DialogRef eventDialog;
};

class CapturingFactory : public doubles::RecordingFactory {
public:
    // Hands out the same object on each request, so a second command overwrites the first one's
    // record and the test can read it after the page is done.
    quillet::DialogFunctions &functions() override { return capture; }
    CapturingFunctions capture;
};

// The world is declared before the page because the page is built from its context; members are
// destroyed in reverse, so the context also outlives the page.
struct PrintFixture {
    pagetest::RecordingWorld world;
    pages::PrintPage page{world.context};

    // The inner parentheses are required: a call binds tighter than the .* operator.
    void run(const QString &name) { (page.*commandNamed(name))(); }
    QString owner() { return QString::number(world.context.windowHandle()); }
};

} // namespace

class tst_PrintPage : public QObject {
    Q_OBJECT

private slots:
    void printCallTable_data();
    void printCallTable();
    void pageSetupCallTable_data();
    void pageSetupCallTable();
    void pageSetupArguments_data();
    void pageSetupArguments();
    void errorsPropagate_data();
    void errorsPropagate();
    void hookedPrintAfterHookedFont();
};

// The columns before and after hold the log lines around the four settings that the three print
// commands share. A plain print adds none, so its log is those four and ShowPrintDialog, five
// entries in order.
void tst_PrintPage::printCallTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("onHook");

    QTest::newRow("print") << "cmdPrint" << QStringList() << QStringList() << false;
    QTest::newRow("print setup") << "cmdPrintSetup" << QStringList() << QStringList{QStringLiteral("Flags=64")}
                                 << false;
    QTest::newRow("hooked print setup") << "cmdPrintHook" << QStringList{QStringLiteral("HookDialog=-1")}
                                        << QStringList() << true;
}

void tst_PrintPage::printCallTable()
{
    QFETCH(QString, command);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, onHook);

    PrintFixture f;
    // Both counts are taken once the fixture stands, so objects made while building it do not
    // enter the comparison.
    const int liveBefore = quillet::testing::liveDialogObjects();
    const int createdBefore = f.world.factory.recorder().created;
    const quillet::cCommonDialog *shownOn = nullptr;
    const quillet::PrinterObject *target = nullptr;
    // A cancel: nothing set RaiseOnCancel, so the command just ends.
    Outcome o = Outcome::cancel();
    // The target is read while the dialog is shown, as a dialog made for one command is gone
    // afterwards. From then on shownOn is just an address to compare.
    o.during = [&](quillet::cCommonDialog &d) {
        shownOn = &d;
        target = d.TargetPrinter();
    };
    f.world.factory.script(o);

    QCOMPARE(errorOutOf([&] { f.run(command); }), 0);

    const QStringList expected = before
        + QStringList{QStringLiteral("Title=\"Choose Printer\""), QStringLiteral("OwnerWindow=") + f.owner(),
                      QStringLiteral("PrinterDefault=-1"), QStringLiteral("TargetPrinter=Object")}
        + after + QStringList{QStringLiteral("ShowPrintDialog")};
    QCOMPARE(f.world.factory.log(), expected);
    QCOMPARE(target, &f.world.context.printer());
    QCOMPARE(shownOn == f.world.context.hookDialog().get(), onHook);
    // The hooked command shows the context's own dialog and creates none; the other two create one
    // each. The live count below then proves that this one was released.
    QCOMPARE(f.world.factory.recorder().created, createdBefore + (onHook ? 0 : 1));
    QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
    QVERIFY(f.world.context.messageService.shown.isEmpty());
}

// The last two columns are written as the log spells them: -1 and 0 for true and false, Object and
// Nothing for a dialog reference that is set or null.
void tst_PrintPage::pageSetupCallTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("hooked");
    QTest::addColumn<QString>("eventDialog");

    QTest::newRow("page setup") << "cmdPageSetup" << "PageSetupDialog" << "0" << "Nothing";
    QTest::newRow("hooked page setup") << "cmdHookSetup" << "HookedPageSetupDialog" << "-1" << "Object";
}

void tst_PrintPage::pageSetupCallTable()
{
    QFETCH(QString, command);
    QFETCH(QString, function);
    QFETCH(QString, hooked);
    QFETCH(QString, eventDialog);

    PrintFixture f;
    const int createdBefore = f.world.factory.recorder().created;
    // Stays null when the call carries no dialog, which is what the plain page setup row expects.
    const quillet::cCommonDialog *handed = nullptr;
    Outcome o = Outcome::ok();
    o.during = [&](quillet::cCommonDialog &d) { handed = &d; };
    f.world.factory.script(o);
    f.run(command);

    // Owner, sixteen zeros, the printer, 0, then the two that tell the calls apart.
    QStringList arguments{f.owner()};
    // With these sixteen the list comes to 21 entries, matching the function's parameters: 1 owner
    // + 16 numbers + 1 printer + 1 number + 2 that differ.
    for (int i = 0; i < 16; ++i)
        arguments << QStringLiteral("0");
    arguments << QStringLiteral("Object") << QStringLiteral("0") << hooked << eventDialog;
    // Nothing is set on m_cHookDlg: the one call is the whole log.
    QCOMPARE(f.world.factory.log(),
             QStringList{function + QLatin1Char('(') + arguments.join(QLatin1String(", ")) + QLatin1Char(')')});
    QCOMPARE(handed, eventDialog == QLatin1String("Object") ? f.world.context.hookDialog().get() : nullptr);
    QCOMPARE(f.world.factory.recorder().created, createdBefore);
}

void tst_PrintPage::pageSetupArguments_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("hooked");
    QTest::newRow("page setup") << "cmdPageSetup" << false;
    QTest::newRow("hooked page setup") << "cmdHookSetup" << true;
}

void tst_PrintPage::pageSetupArguments()
{
    QFETCH(QString, command);
    QFETCH(bool, hooked);

    // The factory comes first because the context is built on it. The command then runs twice on
    // one page, so that a value kept between calls would show.
    CapturingFactory factory;
    pagetest::FakeContext context(factory);
    pages::PrintPage page(context);
    (page.*commandNamed(command))();
    (page.*commandNamed(command))();

    const CapturingFunctions &seen = factory.capture;
    // Each number its own variable, zero again on the second call after the first wrote into them.
    QCOMPARE(std::set<int32_t *>(seen.numbers.begin(), seen.numbers.end()).size(), seen.numbers.size());
    // Also catches a function that was never reached: with an empty list the comparison above
    // would pass as 0 == 0.
    QCOMPARE(seen.numbers.size(), size_t(17));
    QVERIFY(seen.zeroOnEntry);
    QCOMPARE(seen.owner, context.windowHandle());
    QCOMPARE(seen.printer, &context.printer());
    QCOMPARE(seen.hooked, hooked);
    QCOMPARE(seen.eventDialog, hooked ? context.hookDialog() : quillet::DialogRef());
}

void tst_PrintPage::errorsPropagate_data()
{
    QTest::addColumn<QString>("command");
    for (const char *name : {"cmdPrint", "cmdPrintSetup", "cmdPrintHook", "cmdPageSetup", "cmdHookSetup"})
        QTest::newRow(name) << name;
}

// Checks both halves of the error path: the command lets the library's error out unchanged, and
// the guard around it turns the same error into a message.
void tst_PrintPage::errorsPropagate()
{
    QFETCH(QString, command);

    PrintFixture f;
    const int liveBefore = quillet::testing::liveDialogObjects();
    f.world.factory.script(Outcome::error(quillet::err::NotAvailable, QStringLiteral("No printer here")));

    QCOMPARE(errorOutOf([&] { f.run(command); }), int32_t(quillet::err::NotAvailable));
    // A dialog the command made for itself must be released while the exception unwinds too.
    QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);

    // Through the window's guard the error becomes a message box.
    f.world.factory.script(Outcome::error(quillet::err::NotAvailable, QStringLiteral("No printer here")));
    toolkit::runTrapped(f.world.context.messages(), toolkit::errorPrefix(), [&] { f.run(command); });
    // Exactly one message: the first run, outside the guard, must not have shown any.
    QCOMPARE(f.world.context.messageService.shown, QStringList{QStringLiteral("Error: No printer here")});
}

// The font command leaves its settings on the shared hook dialog. A cancel that ends quietly in
// printCallTable therefore comes out here as CancelError.
void tst_PrintPage::hookedPrintAfterHookedFont()
{
    PrintFixture f;
    toolkit::PictureBox picFontSample;
    toolkit::TextBox txtFontMin;
    toolkit::TextBox txtFontMax;
    txtFontMin.setText(QStringLiteral("8"));
    txtFontMax.setText(QStringLiteral("28"));
    // The font page receives the addresses of the three controls, so they are declared before it
    // and outlive it.
    pages::FontPage fontPage(f.world.context, {&picFontSample, &txtFontMin, &txtFontMax});
    fontPage.cmdFontHooked_Click();
    // Drops the font command's own entries, so the searches below see just what the print command
    // set.
    f.world.factory.log().clear();

    int32_t flagsMet = 0;
    bool raiseMet = false;
    Outcome cancel = Outcome::cancel();
    cancel.during = [&](quillet::cCommonDialog &d) {
        flagsMet = d.Flags();
        raiseMet = d.RaiseOnCancel();
    };
    f.world.factory.script(cancel);
    QCOMPARE(errorOutOf([&] { f.page.cmdPrintHook_Click(); }), int32_t(quillet::CancelError));
    // The print command logs no Flags entry of its own, so the 257 met during the call was left by
    // the font command.
    QCOMPARE(flagsMet, 257);
    QVERIFY(raiseMet);
    // The log is joined so that a name is found inside an entry; contains on the list would match
    // whole entries such as Flags=64.
    QVERIFY(!f.world.factory.log().join(QLatin1Char('\n')).contains(QLatin1String("Flags")));
    QVERIFY(!f.world.factory.log().join(QLatin1Char('\n')).contains(QLatin1String("RaiseOnCancel")));

    // The window's guard ends silently on the cancel.
    f.world.factory.script(Outcome::cancel());
    toolkit::runTrapped(f.world.context.messages(), toolkit::errorPrefix(), [&] { f.page.cmdPrintHook_Click(); });
    QVERIFY(f.world.context.messageService.shown.isEmpty());
    // Two, because the log was not cleared between the bare run and the guarded one.
    QCOMPARE(f.world.factory.log().count(QStringLiteral("ShowPrintDialog")), 2);
}

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(tst_PrintPage)
#include "tst_printpage.moc"
