// The colour commands with the real component: its colour dialog answered through its own controls.

#include "pages/colour/colourpage.h"

#include "pagetestsupport.h"
#include <quillet/functions.h>
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/eventrecorder.h>

#include <QColorDialog>
#include <QStandardPaths>
#include <QtTest>

using quillet::testing::whenDialogAppears;
using quillet::ColorRef;

namespace {

// A ColorRef has red in its lowest byte, so blue fills the third: 0xFF0000.
constexpr ColorRef blue = 16711680;

// The context's hook dialog comes from the same real factory, so both commands open the
// component's own dialog. The window is shown first, since its handle is what the commands give
// the dialog as owner.
struct RealWorld {
    quillet::Factory factory;
    pagetest::FakeContext context{factory};
    toolkit::PictureBox picColor;
    toolkit::MultiLineTextBox txtINIFile;
    pages::ColourPage page{context, {&picColor, &txtINIFile}};

    RealWorld() { context.window.show(); }
    void click(bool hooked) { hooked ? page.cmdColorHook_Click() : page.cmdColor_Click(); }
};

} // namespace

class ColourPageEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Sends Qt's standard writable paths to test locations before the first test runs, so files
    // kept there do not mix with the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pickColour_data()
    {
        QTest::addColumn<bool>("hooked");
        QTest::newRow("plain") << false;
        QTest::newRow("hooked") << true;
    }

    void pickColour()
    {
        QFETCH(bool, hooked);
        RealWorld world;
        QColor startedAt;
        // The answer is registered before the click, because the click returns only after the
        // dialog has closed. The start colour is read before chooseColor changes the current one.
        whenDialogAppears<QColorDialog>([&startedAt](QColorDialog *dialog) {
            startedAt = dialog->currentColor();
            quillet::testing::chooseColor(*dialog, blue);
            quillet::testing::pressOk(*dialog);
        });

        world.click(hooked);

        // The dialog opened at the picture box's start-up colour and its choice came back.
        QCOMPARE(startedAt.rgb(), quillet::toQColor(quillet::SystemButtonFace).rgb());
        QCOMPARE(world.picColor.backColor(), blue);
        QCOMPARE(world.context.colorNumberCalls, 1);
        QVERIFY(world.context.messageService.shown.isEmpty());
    }

    void cancel_data() { pickColour_data(); }

    void cancel()
    {
        QFETCH(bool, hooked);
        RealWorld world;
        world.picColor.setBackColor(255);
        // Blue is picked before the reject, so the red that remains shows that the choice was
        // dropped and not merely that nothing was chosen.
        whenDialogAppears<QColorDialog>([](QColorDialog *dialog) {
            quillet::testing::chooseColor(*dialog, blue);
            dialog->reject();
        });

        world.click(hooked);

        QCOMPARE(world.picColor.backColor(), 255);
        QCOMPARE(world.context.colorNumberCalls, 0);
        QVERIFY(world.context.messageService.shown.isEmpty());
    }

    void hookedOkRefusedThenAllowed()
    {
        RealWorld world;
        // Stands in for the window's OK handler: No to the first OK, Yes to the second.
        quillet::testing::EventRecorder events;
        events.refuseOks = 1;
        world.context.hookDialog()->subscribe(&events);

        ColorRef colourWhenRefused = 0;
        // Starts at -1, a value no count of calls reaches, so a second handler that did not run
        // cannot pass for the expected 0.
        int numbersWhenRefused = -1;
        bool upWhenRefused = false;
        whenDialogAppears<QColorDialog>([](QColorDialog *dialog) {
            quillet::testing::chooseColor(*dialog, blue);
            quillet::testing::pressOk(*dialog);
        });
        // Handles the same dialog again after the refused OK: the events below hold one InitDIalog
        // and two DialogOK. It captures the page's state between the two, when neither the colour
        // nor the number may have changed yet.
        whenDialogAppears<QColorDialog>([&](QColorDialog *dialog) {
            upWhenRefused = dialog->isVisible();
            colourWhenRefused = world.picColor.backColor();
            numbersWhenRefused = world.context.colorNumberCalls;
            quillet::testing::pressOk(*dialog);
        });

        world.page.cmdColorHook_Click();

        QVERIFY(upWhenRefused);
        QCOMPARE(colourWhenRefused, quillet::SystemButtonFace);
        QCOMPARE(numbersWhenRefused, 0);
        QCOMPARE(events.events, (QStringList{"InitDIalog", "DialogOK", "DialogOK", "DialogClose"}));
        QCOMPARE(world.picColor.backColor(), blue);
        QCOMPARE(world.context.colorNumberCalls, 1);
        QVERIFY(world.context.messageService.shown.isEmpty());
        world.context.hookDialog()->unsubscribe(&events);
    }
};

QTEST_MAIN(ColourPageEndToEndTest)
#include "tst_colourpage_e2e.moc"
