/*
 * Checks the Font page's digit filter and its two font commands, one using a new dialog object and
 * one the window's shared hook dialog. FontFixture joins the page's three controls to a recording
 * world; a test scripts what the dialog does, runs a command, and examines the call log, the
 * sample's face and colour, and the count of redraws. The sample's font object is shared with the
 * dialog, so several tests look at object identity and not just at values. Failure cases check
 * that a stopped command leaves the sample alone.
 */
#include "pages/font/fontpage.h"
#include "pagetestsupport.h"

#include <quillet/errors.h>
#include "toolkit/errortrap.h"

#include <QTest>
#include <quillet/testing/objectcount.h>

using doubles::Outcome;
using quillet::ColorRef;

namespace {

// The Font page's three controls with the page's starting texts, over a recording world.
struct FontFixture {
    pagetest::RecordingWorld world;
    toolkit::PictureBox picFontSample;
    toolkit::TextBox txtFontMin;
    toolkit::TextBox txtFontMax;
    // Comes after the world and the controls because it is built from the context and the
    // controls' addresses.
    pages::FontPage page{world.context, {&picFontSample, &txtFontMin, &txtFontMax}};

    FontFixture()
    {
        txtFontMin.setText(QStringLiteral("8"));
        txtFontMax.setText(QStringLiteral("28"));
    }

    void run(bool hooked) { hooked ? page.cmdFontHooked_Click() : page.cmdFont_Click(); }
    QString owner() { return QString::number(world.context.windowHandle()); }
    const QStringList &shown() const { return world.context.messageService.shown; }
};

// A confirmed dialog that hands back this font and colour. Tests also use it as a base and change
// its kind, to show that values chosen before a cancel or an error are ignored.
Outcome chosen(const QFont &font, ColorRef color)
{
    Outcome o = Outcome::ok();
    o.font = font;
    o.fontColor = color;
    return o;
}

// What a scripted Show does in the outcome table.
enum class Script { None, Cancel, ComponentError, NoFontBack };

} // namespace

// Needed for a table column of this type. It stands outside the unnamed namespace because the
// macro specialises a template at global scope.
Q_DECLARE_METATYPE(Script)

class tst_FontPage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls its namesake once for each row, so
    // the paired names must stay in step.
    void keyFilter_data();
    void keyFilter();
    void typedIntoRealTextBox();

    void callTable_data();
    void callTable();
    void confirmedFontRedrawsSample_data();
    void confirmedFontRedrawsSample();
    void onlyTheFaceIsCarried();
    void failureLeavesSample_data();
    void failureLeavesSample();
    void secondCommandStartsFromFirst();
    void hookedKeepsWhatItSet();
};

void tst_FontPage::keyFilter_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("passes");

    QTest::newRow("Backspace") << 8 << true;
    // 47 and 58 are the codes right next to '0' (48) and '9' (57), so an off-by-one at either end
    // of the range fails here.
    QTest::newRow("47 below 0") << 47 << false;
    QTest::newRow("0") << int('0') << true;
    QTest::newRow("9") << int('9') << true;
    QTest::newRow("58 above 9") << 58 << false;
    QTest::newRow("Enter") << 13 << false;
    QTest::newRow("Escape") << 27 << false;
    QTest::newRow("letter") << int('a') << false;
    QTest::newRow("space") << int(' ') << false;
    QTest::newRow("point") << int('.') << false;
    QTest::newRow("minus") << int('-') << false;
    QTest::newRow("negative") << -1 << false;
    // Low byte is '5': the code must be compared whole, as a signed number.
    QTest::newRow("negative with digit low byte") << int(int16_t(0x8035)) << false;
    QTest::newRow("wide with digit low byte") << 0x0135 << false;
}

void tst_FontPage::keyFilter()
{
    QFETCH(int, code);
    QFETCH(bool, passes);

    FontFixture f;
    using Handler = void (pages::FontPage::*)(int16_t &);
    for (Handler handler : {&pages::FontPage::txtFontMin_KeyPress, &pages::FontPage::txtFontMax_KeyPress}) {
        // Both handlers share one fixture, so the count is reset; otherwise the second pass would
        // see the first one's beep as well.
        f.world.context.messageService.beeps = 0;
        int16_t keyAscii = int16_t(code);
        (f.page.*handler)(keyAscii);
        // A rejected key is reported back by setting the argument to 0, with exactly one beep; an
        // accepted key comes back unchanged and silent.
        QCOMPARE(keyAscii, passes ? int16_t(code) : int16_t(0));
        QCOMPARE(f.world.context.messageService.beeps, passes ? 0 : 1);
    }

    // The same rows go straight to the shared function with a separate message double, so a
    // failure here points to the filter and one above only to a handler.
    doubles::ScriptedMessages messages;
    int16_t keyAscii = int16_t(code);
    pages::AllowDigitsOnly(keyAscii, messages);
    QCOMPARE(keyAscii, passes ? int16_t(code) : int16_t(0));
    QCOMPARE(messages.beeps, passes ? 0 : 1);
}

void tst_FontPage::typedIntoRealTextBox()
{
    FontFixture f;
    toolkit::TextBox &box = f.txtFontMin;
    box.setKeyPress([&f](int16_t &KeyAscii) { f.page.txtFontMin_KeyPress(KeyAscii); });
    // The fixture starts this box at "8", which would otherwise be part of the typed text.
    box.clear();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QTest::keyClicks(&box, QStringLiteral("1a2 .-x3"));
    QCOMPARE(box.text(), QStringLiteral("123"));
    // Five of the eight characters are refused: a, the space, the point, the minus and x.
    QCOMPARE(f.world.context.messageService.beeps, 5);

    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("12"));
    // Return arrives as code 13, which the filter refuses, so the text stays and the sixth beep
    // follows. Backspace, code 8, was accepted without one.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("12"));
    QCOMPARE(f.world.context.messageService.beeps, 6);
}

void tst_FontPage::callTable_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QStringList>("sizes");

    const QStringList starting{QStringLiteral("MinFontSize=8"), QStringLiteral("MaxFontSize=28")};
    QTest::newRow("plain") << false << "8" << "28" << starting;
    QTest::newRow("hooked") << true << "8" << "28" << starting;
    // The tester does not check the range: it hands on what is typed.
    QTest::newRow("plain, smallest above largest")
        << false << "30" << "10" << QStringList{QStringLiteral("MinFontSize=30"), QStringLiteral("MaxFontSize=10")};
    // Blanks around a number are accepted, so " 12 " is handed on as 12, and 0 is passed as an
    // ordinary size.
    QTest::newRow("hooked, zero and blanks")
        << true << "0" << " 12 " << QStringList{QStringLiteral("MinFontSize=0"), QStringLiteral("MaxFontSize=12")};
}

void tst_FontPage::callTable()
{
    QFETCH(bool, hooked);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(QStringList, sizes);

    FontFixture f;
    f.txtFontMin.setText(minText);
    f.txtFontMax.setText(maxText);
    const int liveBefore = quillet::testing::liveDialogObjects();
    const int createdBefore = f.world.factory.recorder().created;

    // Both pointers are only compared by address afterwards. They must not be dereferenced after
    // the command, since a plain dialog no longer exists by then.
    const quillet::cCommonDialog *shownOn = nullptr;
    const quillet::FontObject *handedFont = nullptr;
    Outcome o = Outcome::ok();
    // Runs while the dialog is showing, the one moment when the plain command's own dialog object
    // can be observed.
    o.during = [&](quillet::cCommonDialog &d) {
        shownOn = &d;
        handedFont = d.Font().get();
    };
    f.world.factory.script(o);
    f.run(hooked);

    QStringList expected;
    // The hooked command logs one extra setting, placed first; from there on both commands must
    // make the same calls in the same order.
    if (hooked)
        expected << QStringLiteral("HookDialog=-1");
    expected << QStringLiteral("Font=Object") << QStringLiteral("FontColor=%1").arg(quillet::SystemButtonText)
             << QStringLiteral("RaiseOnCancel=-1") << QStringLiteral("Flags=257")
             << QStringLiteral("OwnerWindow=") + f.owner() << sizes << QStringLiteral("ShowFontDialog");
    QCOMPARE(f.world.factory.log(), expected);
    QVERIFY(f.shown().isEmpty());

    // The very font object the sample draws with, not a copy.
    QCOMPARE(handedFont, f.picFontSample.fontObject().get());
    if (hooked) {
        // The hooked command must show the window's existing dialog and create none, while the
        // plain one creates exactly one. The live count below then shows that it was released
        // again.
        QCOMPARE(shownOn, f.world.context.hookDialog().get());
        QCOMPARE(f.world.factory.recorder().created, createdBefore);
    } else {
        QVERIFY(shownOn != f.world.context.hookDialog().get());
        QCOMPARE(f.world.factory.recorder().created, createdBefore + 1);
    }
    QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
}

void tst_FontPage::confirmedFontRedrawsSample_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::newRow("plain") << false;
    QTest::newRow("hooked") << true;
}

void tst_FontPage::confirmedFontRedrawsSample()
{
    QFETCH(bool, hooked);

    FontFixture f;
    const ColorRef red = quillet::rgb(255, 0, 0);
    f.world.factory.script(chosen(QFont(QStringLiteral("Velmora Serif"), 20), red));
    f.run(hooked);

    QCOMPARE(f.picFontSample.fontObject()->Name(), QStringLiteral("Velmora Serif"));
    QCOMPARE(f.picFontSample.foreColor(), red);
    // One confirmed dialog must cause exactly one redraw of the sample.
    QCOMPARE(f.world.context.fontSampleCalls, 1);
    QVERIFY(f.shown().isEmpty());
}

void tst_FontPage::onlyTheFaceIsCarried()
{
    // A component that hands back a font object of its own: the tester copies its face
    // name over to the sample and nothing else.
    FontFixture f;
    // The sample starts at size 11, neither bold nor italic. The scripted font differs in each of
    // these, so an attribute copied by mistake would be visible.
    f.picFontSample.fontObject()->setFont(QFont(QStringLiteral("Velmora Sans"), 11));
    Outcome o = chosen(QFont(QStringLiteral("Velmora Serif"), 30, QFont::Bold, true), quillet::rgb(0, 0, 255));
    // Gives the dialog a font object of its own. While dialog and sample share one object, a
    // change of size or style made by the dialog would reach the sample without the page copying
    // anything.
    o.during = [](quillet::cCommonDialog &d) { d.setFont(std::make_shared<quillet::FontObject>()); };
    f.world.factory.script(o);
    f.page.cmdFont_Click();

    const quillet::FontObject &sample = *f.picFontSample.fontObject();
    QCOMPARE(sample.Name(), QStringLiteral("Velmora Serif"));
    QCOMPARE(sample.Size(), 11.0);
    QVERIFY(!sample.Bold());
    QVERIFY(!sample.Italic());
    QCOMPARE(f.picFontSample.foreColor(), quillet::rgb(0, 0, 255));
    QCOMPARE(f.world.context.fontSampleCalls, 1);
}

void tst_FontPage::failureLeavesSample_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lastCall");

    // Built from the same prefix and description functions the program uses, so the rows test
    // which error is raised and not its wording.
    const QString typeMismatch = toolkit::errorPrefix() + quillet::errorDescription(quillet::err::TypeMismatch);
    const QString overflow = toolkit::errorPrefix() + quillet::errorDescription(quillet::err::Overflow);
    const QString ownerSet = QStringLiteral("OwnerWindow=");
    const QString minSet = QStringLiteral("MinFontSize=8");
    const QString show = QStringLiteral("ShowFontDialog");

    for (bool hooked : {false, true}) {
        const char *kind = hooked ? "hooked" : "plain";
        // A failed minimum stops before the maximum is read.
        QTest::addRow("%s, empty minimum", kind) << hooked << "" << "x" << Script::None << typeMismatch << ownerSet;
        QTest::addRow("%s, minimum not a number", kind)
            << hooked << "1x" << "28" << Script::None << typeMismatch << ownerSet;
        QTest::addRow("%s, empty maximum", kind) << hooked << "8" << "" << Script::None << typeMismatch << minSet;
        // 2147483648 is one more than the largest signed 32-bit number, so it is an overflow and
        // not a type mismatch. The minimum had already been set by then.
        QTest::addRow("%s, maximum beyond 32 bits", kind)
            << hooked << "8" << "2147483648" << Script::None << overflow << minSet;
        // An empty message text stands for no message at all: a cancel ends the command silently,
        // although the component raises it as an error.
        QTest::addRow("%s, cancel", kind) << hooked << "8" << "28" << Script::Cancel << QString() << show;
        QTest::addRow("%s, component error", kind)
            << hooked << "8" << "28" << Script::ComponentError << QStringLiteral("Error: The printer is on fire")
            << show;
    }
    // The last call is the scripted callback clearing the font during the dialog, so it is logged
    // after ShowFontDialog.
    QTest::newRow("plain, no font back") << false << "8" << "28" << Script::NoFontBack
                                         << QStringLiteral("Error: The font dialog gave back no font") << "Font=Nothing";
}

void tst_FontPage::failureLeavesSample()
{
    QFETCH(bool, hooked);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(Script, script);
    QFETCH(QString, message);
    QFETCH(QString, lastCall);

    FontFixture f;
    f.txtFontMin.setText(minText);
    f.txtFontMax.setText(maxText);
    const ColorRef green = quillet::rgb(0, 128, 0);
    f.picFontSample.setForeColor(green);
    f.picFontSample.fontObject()->setName(QStringLiteral("Velmora Sans"));
    // A copy of the font value, not the shared object, so later changes to the sample cannot alter
    // what it is compared with.
    const QFont before = f.picFontSample.fontObject()->font();
    const int liveBefore = quillet::testing::liveDialogObjects();

    // Anything the dialog would choose must not reach the sample.
    Outcome o = chosen(QFont(QStringLiteral("Velmora Serif"), 30), quillet::rgb(255, 0, 0));
    if (script == Script::Cancel) {
        o.kind = Outcome::Kind::Cancel;
    } else if (script == Script::ComponentError) {
        o.kind = Outcome::Kind::Error;
        o.errorNumber = quillet::err::NotAvailable;
        o.errorDescription = QStringLiteral("The printer is on fire");
    } else if (script == Script::NoFontBack) {
        o = Outcome::ok();
        o.fontColor = quillet::rgb(255, 0, 0);
        o.during = [](quillet::cCommonDialog &d) { d.setFont(nullptr); };
    }
    // In the rows without a script the command must fail before a dialog is shown, which the log
    // check further down confirms.
    if (script != Script::None)
        f.world.factory.script(o);

    f.run(hooked);

    QCOMPARE(f.shown(), message.isEmpty() ? QStringList() : QStringList{message});
    const QStringList &log = f.world.factory.log();
    QVERIFY(!log.isEmpty());
    // Only the beginning is compared, because the owner window's number is not known when the
    // table is built.
    QVERIFY2(log.last().startsWith(lastCall), qPrintable(log.join(QLatin1Char('\n'))));
    if (script == Script::None)
        QVERIFY(!log.contains(QStringLiteral("ShowFontDialog")));
    // The row with no font back makes no claim about the sample's font and colour; for it, only
    // the message, the log, the missing redraw and the live count are checked.
    if (script != Script::NoFontBack) {
        QCOMPARE(f.picFontSample.fontObject()->font(), before);
        QCOMPARE(f.picFontSample.foreColor(), green);
    }
    QCOMPARE(f.world.context.fontSampleCalls, 0);
    QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
}

void tst_FontPage::secondCommandStartsFromFirst()
{
    FontFixture f;
    const ColorRef red = quillet::rgb(255, 0, 0);
    f.world.factory.script(chosen(QFont(QStringLiteral("Velmora Serif"), 14), red));
    f.page.cmdFont_Click();

    QString faceHanded;
    Outcome second = Outcome::cancel();
    // Reads the face while the second dialog is up, which shows that the first choice was stored
    // in the sample and handed on from there.
    second.during = [&](quillet::cCommonDialog &d) { faceHanded = d.Font()->Name(); };
    f.world.factory.script(second);
    // Emptied between the two commands, so the red FontColor found below can only come from the
    // second one.
    f.world.factory.log().clear();
    f.page.cmdFont_Click();

    QCOMPARE(faceHanded, QStringLiteral("Velmora Serif"));
    QVERIFY(f.world.factory.log().contains(QStringLiteral("FontColor=%1").arg(red)));
    // Still 1 after two commands: the confirmed one redrew the sample and the cancelled one did
    // not.
    QCOMPARE(f.world.context.fontSampleCalls, 1);
    QVERIFY(f.shown().isEmpty());
}

void tst_FontPage::hookedKeepsWhatItSet()
{
    FontFixture f;
    f.world.factory.script(Outcome::cancel());
    f.page.cmdFontHooked_Click();

    // The hook dialog belongs to the window and outlives the command, so its settings can be read
    // back even after a cancel; nothing is reset on the way out.
    const quillet::DialogRef hook = f.world.context.hookDialog();
    QVERIFY(hook->HookDialog());
    QCOMPARE(hook->Flags(), 257);
    QVERIFY(hook->RaiseOnCancel());
    QCOMPARE(hook->OwnerWindow(), f.world.context.windowHandle());
    QCOMPARE(hook->MinFontSize(), 8);
    QCOMPARE(hook->MaxFontSize(), 28);
    // Compares shared pointers, so the dialog must still hold the sample's own font object, not an
    // equal one.
    QCOMPARE(hook->Font(), f.picFontSample.fontObject());
    QCOMPARE(hook->FontColor(), f.picFontSample.foreColor());
}

QTEST_MAIN(tst_FontPage)
#include "tst_fontpage.moc"
