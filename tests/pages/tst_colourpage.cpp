/*
 * Runs the plain and the hooked colour command of a page against a recording double and checks
 * what each one asks of the dialog and what it does with the answer. A test builds a ColourWorld,
 * sets the start colour and scripts an Outcome where it needs them, clicks, and then compares the
 * double's log, the picture box and the messages. Baseline object counts are taken between
 * building the world and clicking, because the context makes its hook dialog while it is
 * constructed.
 */
#include "pages/colour/colourpage.h"

#include "pagetestsupport.h"
#include <quillet/errors.h>

#include <QtTest>
#include <quillet/testing/objectcount.h>

using doubles::Outcome;
using quillet::ColorRef;

namespace {

// A context that also notes the colour shown each time the window redraws the number,
// and can make that redraw fail.
class ColourContext : public pagetest::FakeContext {
public:
    ColourContext(quillet::DialogFactory &factory, toolkit::PictureBox &picColor)
        : FakeContext(factory), m_picColor(picColor)
    {
    }

    // Records the colour before throwing, so a failing redraw still leaves its entry. Since the
    // entry is read from the picture box, it also proves that the page recolours the box before it
    // asks for the number.
    void ShowColorNumber() override
    {
        FakeContext::ShowColorNumber();
        numbersShownFor << m_picColor.backColor();
        if (numberError != 0)
            throw quillet::NumberedError(numberError);
    }

    QList<ColorRef> numbersShownFor;
    int32_t numberError = 0;

private:
    toolkit::PictureBox &m_picColor;
};

// Members are built in this order and destroyed in reverse: the context takes the factory and the
// picture box, and the page takes the context and both boxes, so the page must stay last.
struct ColourWorld {
    doubles::RecordingFactory factory;
    toolkit::PictureBox picColor;
    toolkit::MultiLineTextBox txtINIFile;
    ColourContext context{factory, picColor};
    pages::ColourPage page{context, {&picColor, &txtINIFile}};

    void click(bool hooked) { hooked ? page.cmdColorHook_Click() : page.cmdColor_Click(); }
};

Outcome colourChosen(ColorRef colour)
{
    Outcome o;
    o.color = colour;
    return o;
}

} // namespace

class ColourPageTest : public QObject {
    Q_OBJECT
private slots:
    void callTable_data()
    {
        QTest::addColumn<bool>("hooked");
        QTest::addColumn<bool>("recoloured");
        // The colour as a signed 32-bit number, the form the log has: 0x8000000F becomes
        // -2147483633.
        QTest::addColumn<int>("shown");

        // Untouched, the picture box still has its start-up background, a system colour.
        QTest::newRow("plain, start-up colour") << false << false << int(0x8000000F);
        QTest::newRow("hooked, start-up colour") << true << false << int(0x8000000F);
        QTest::newRow("plain, red shown") << false << true << 255;
        QTest::newRow("hooked, red shown") << true << true << 255;
    }

    void callTable()
    {
        QFETCH(bool, hooked);
        QFETCH(bool, recoloured);
        QFETCH(int, shown);
        ColourWorld world;
        if (recoloured)
            world.picColor.setBackColor(shown);
        const int createdBefore = world.factory.recorder().created;

        world.click(hooked);

        // The whole log is compared, so order counts and an extra property would fail the test.
        // Hooked differs from plain only in the HookDialog entry at the front.
        QStringList expected;
        if (hooked)
            expected << "HookDialog=-1";
        expected << "Title=\"Choose a Color\"" << "Flags=258" << "RaiseOnCancel=-1"
                 << QStringLiteral("OwnerWindow=%1").arg(world.context.windowHandle())
                 << QStringLiteral("Color=%1").arg(shown) << "ShowColorDialog";
        QCOMPARE(world.factory.log(), expected);
        // The hooked command works on m_cHookDlg and makes no object of its own.
        QCOMPARE(world.factory.recorder().created, createdBefore + (hooked ? 0 : 1));
        QVERIFY(world.context.messageService.shown.isEmpty());
    }

    void outcome_data()
    {
        QTest::addColumn<bool>("hooked");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int32_t>("numberError");
        QTest::addColumn<ColorRef>("colourAfter");
        QTest::addColumn<QList<ColorRef>>("numbersShownFor");
        QTest::addColumn<QStringList>("messages");

        const ColorRef before = 0xC0FFEE;
        // Colours hold red in the lowest byte, so 16711680, or 0xFF0000, is blue and 255 is red.
        const ColorRef blue = 16711680;
        for (const bool hooked : {false, true}) {
            const char *which = hooked ? "hooked" : "plain";
            QTest::addRow("%s, pure blue", which)
                << hooked << colourChosen(blue) << 0 << blue << QList<ColorRef>{blue} << QStringList();
            // Choosing what is already shown still rewrites the number.
            QTest::addRow("%s, same colour", which)
                << hooked << colourChosen(before) << 0 << before << QList<ColorRef>{before} << QStringList();
            QTest::addRow("%s, cancel", which)
                << hooked << Outcome::cancel() << 0 << before << QList<ColorRef>{} << QStringList();
            QTest::addRow("%s, dialog error", which)
                << hooked << Outcome::error(20005, "The colour dialog is broken") << 0 << before
                << QList<ColorRef>{} << QStringList{"Error: The colour dialog is broken"};
            // The redraw throws after the box has turned blue: the new colour stays and the error
            // reaches the user as a message.
            QTest::addRow("%s, number fails", which)
                << hooked << colourChosen(blue) << int32_t(quillet::err::Overflow) << blue
                << QList<ColorRef>{blue} << QStringList{"Error: Overflow"};
        }
    }

    void outcome()
    {
        QFETCH(bool, hooked);
        QFETCH(Outcome, outcome);
        QFETCH(int32_t, numberError);
        QFETCH(ColorRef, colourAfter);
        QFETCH(QList<ColorRef>, numbersShownFor);
        QFETCH(QStringList, messages);
        ColourWorld world;
        world.picColor.setBackColor(0xC0FFEE);
        world.context.numberError = numberError;
        world.factory.script(outcome);
        const int liveBefore = quillet::testing::liveDialogObjects();

        world.click(hooked);

        QCOMPARE(world.picColor.backColor(), colourAfter);
        QCOMPARE(world.context.numbersShownFor, numbersShownFor);
        QCOMPARE(world.context.messageService.shown, messages);
        // The plain command's own object is gone on every path; m_cHookDlg stays.
        QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
    }

    void hookedChoiceLeavesItsPropertiesOnHookDialog()
    {
        ColourWorld world;
        world.factory.script(colourChosen(255));
        world.page.cmdColorHook_Click();

        // This is the same object the command used, so the values read back are those left after
        // the dialog closed, not fresh defaults.
        const quillet::DialogRef hook = world.context.hookDialog();
        QVERIFY(hook->HookDialog());
        QVERIFY(hook->RaiseOnCancel());
        QCOMPARE(hook->Flags(), 258);
        QCOMPARE(hook->Title(), QStringLiteral("Choose a Color"));
        QCOMPARE(hook->OwnerWindow(), world.context.windowHandle());
        QCOMPARE(hook->Color(), 255);
    }
};

// Q_OBJECT is used in a source file here, so the generated moc code has to be included below,
// after the class it describes.
QTEST_MAIN(ColourPageTest)
#include "tst_colourpage.moc"
