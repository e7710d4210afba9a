/*
 * Drives ShowColorDialog against a real QColorDialog and checks the colour returned, the starting
 * colour, the custom colours, the flags, the hook events and the owner. ShowColorDialog blocks, so
 * an answer is armed beforehand with pickColor or whenDialogAppears; it runs while the dialog is
 * up and leaves what it saw in locals that are compared afterwards. Two stores outlive a dialog
 * object: the component's CustomColorTable, reset before each test, and Qt's own static custom
 * colours. Several tests depend on the first overriding the second.
 */
#include <quillet/commondialog.h>
#include "quillet/customcolors.h"
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/eventrecorder.h>

#include <QApplication>
#include <QColorDialog>
#include <QPalette>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace quillet;
using namespace quillet::testing;
using quillet::ColorRef;

class TestColorDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void okReturnsPickedColour_data();
    void okReturnsPickedColour();
    void startsAtColour_data();
    void startsAtColour();
    void cancel_data();
    void cancel();
    void customColoursOutliveTheirObject();
    void dialogChangesStayInTable_data();
    void dialogChangesStayInTable();
    void customColourIndexRange_data();
    void customColourIndexRange();
    void preventFullOpen_data();
    void preventFullOpen();
    void hookedEvents_data();
    void hookedEvents();
    void ownerWindowMakesItModal_data();
    void ownerWindowMakesItModal();
};

void TestColorDialog::initTestCase()
{
    // Comes first, because test mode redirects only the standard paths looked up after it is on.
    QStandardPaths::setTestModeEnabled(true);
    // Qt keeps custom colours of its own in its settings; put some there before Qt first
    // reads them, so that the tests see whether the component's table wins.
    QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    for (int i = 0; i < 16; ++i)
        qtSettings.setValue(QStringLiteral("Qt/customColors/%1").arg(i), QColor(Qt::red).rgb());
    qtSettings.sync();
}

void TestColorDialog::init()
{
    // QtTest calls init before every data row too. Custom colours outlive the CommonDialog that
    // set them, so without the reset one row's colours would show up in the next.
    CustomColorTable::instance().reset();
}

void TestColorDialog::okReturnsPickedColour_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<ColorRef>("start");
    QTest::addColumn<ColorRef>("picked");
    // A ColorRef keeps red in its lowest byte, so 0xFF0000 is blue, 0x0000FF is red, and rgb(0x12,
    // 0x34, 0x56) is 0x563412.
    QTest::newRow("blue, the tester's flags") << 258 << quillet::SystemButtonFace << ColorRef(0xFF0000);
    QTest::newRow("red from blue") << 0 << ColorRef(0xFF0000) << ColorRef(0x0000FF);
    QTest::newRow("mixed, basic and custom only") << CC_PREVENTFULLOPEN << ColorRef(0) << quillet::rgb(0x12, 0x34, 0x56);
    QTest::newRow("the colour already shown") << 258 << ColorRef(0x00FF00) << ColorRef(0x00FF00);
}

void TestColorDialog::okReturnsPickedColour()
{
    QFETCH(int, flags);
    QFETCH(ColorRef, start);
    QFETCH(ColorRef, picked);
    CommonDialog dialog;
    dialog.setFlags(flags);
    // Makes a pick that ends in a cancel raise an error. Without it, the row whose picked colour
    // equals the starting colour would pass even if OK had never been pressed.
    dialog.setRaiseOnCancel(true);
    dialog.setColor(start);
    pickColor(picked);
    dialog.ShowColorDialog();
    QCOMPARE(dialog.Color(), picked);
}

void TestColorDialog::startsAtColour_data()
{
    QTest::addColumn<ColorRef>("color");
    QTest::addColumn<QColor>("shown");
    // Expected system colours are read from the running palette, so the rows hold whatever the
    // style or theme.
    const QPalette palette = QApplication::palette();
    QTest::newRow("RGB") << quillet::rgb(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56);
    QTest::newRow("button face, the picture box's start") << quillet::SystemButtonFace << palette.color(QPalette::Button);
    // The high bit marks a reference to a system colour, with 5 as its index, not an RGB value.
    QTest::newRow("window background") << ColorRef(0x80000005) << palette.color(QPalette::Base);
}

void TestColorDialog::startsAtColour()
{
    QFETCH(ColorRef, color);
    QFETCH(QColor, shown);
    CommonDialog dialog;
    dialog.setFlags(258);
    dialog.setColor(color);
    QColor seen;
    whenDialogAppears<QColorDialog>([&seen](QColorDialog *colorDialog) {
        // Read before the reject, while the dialog still shows the colour it started at.
        seen = colorDialog->currentColor();
        colorDialog->reject();
    });
    dialog.ShowColorDialog();
    QCOMPARE(seen.rgb(), shown.rgb());
    // A cancel must leave the property as it was set, so a system colour reference does not come
    // back as the RGB value it was shown as.
    QCOMPARE(dialog.Color(), color);
}

void TestColorDialog::cancel_data()
{
    QTest::addColumn<bool>("raiseOnCancel");
    QTest::newRow("raises 20001") << true;
    QTest::newRow("returns") << false;
}

void TestColorDialog::cancel()
{
    QFETCH(bool, raiseOnCancel);
    CommonDialog dialog;
    dialog.setRaiseOnCancel(raiseOnCancel);
    dialog.setColor(ColorRef(0x123456));
    whenDialogAppears<QColorDialog>([](QColorDialog *colorDialog) {
        // Picks blue first, so that the final check can tell a discarded choice from one that was
        // never made.
        chooseColor(*colorDialog, ColorRef(0xFF0000));
        colorDialog->reject();
    });
    // Stays 0 when nothing is raised, which is what the row that returns quietly expects.
    int raised = 0;
    try {
        dialog.ShowColorDialog();
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
    }
    QCOMPARE(raised, raiseOnCancel ? quillet::CancelError : 0);
    QCOMPARE(dialog.Color(), ColorRef(0x123456));
}

void TestColorDialog::customColoursOutliveTheirObject()
{
    const ColorRef set[] = {ColorRef(0xFF0000), quillet::SystemButtonFace, ColorRef(0)};
    {
        // Fills wells 3, 4 and 5, then the object dies at the end of the block. The second dialog
        // can find the colours only in shared storage.
        auto first = std::make_shared<CommonDialog>();
        for (int16_t i = 0; i < 3; ++i)
            first->setCustomColor(int16_t(i + 3), set[i]);
    }
    CommonDialog second;
    for (int16_t i = 0; i < 3; ++i)
        QCOMPARE(second.CustomColor(int16_t(i + 3)), set[i]);

    QList<QRgb> inDialog;
    whenDialogAppears<QColorDialog>([&inDialog](QColorDialog *colorDialog) {
        // Reads Qt's own wells while the dialog is up. They were seeded red in initTestCase, so
        // any well the component failed to overwrite shows up as a mismatch below.
        for (int i = 0; i < 16; ++i)
            inDialog << QColorDialog::customColor(i).rgb();
        colorDialog->reject();
    });
    second.ShowColorDialog();
    QCOMPARE(inDialog.size(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(inDialog[i], quillet::toQColor(second.CustomColor(int16_t(i))).rgb());
    // Shown but left alone: the system colour reference is not turned into RGB.
    QCOMPARE(second.CustomColor(4), quillet::SystemButtonFace);
}

void TestColorDialog::dialogChangesStayInTable_data()
{
    QTest::addColumn<ColorRef>("start");
    QTest::newRow("starting at a basic colour") << ColorRef(0);
    // Qt selects a custom well that holds the starting colour, and adds after it; a colour
    // only Qt's own store remembers must not move the add.
    QTest::newRow("starting at a colour Qt alone keeps as custom") << quillet::rgb(0x05, 0x4B, 0x4B);
}

void TestColorDialog::dialogChangesStayInTable()
{
    QFETCH(ColorRef, start);
    // Plants the starting colour in Qt's well 4, while the component's table keeps its default
    // there. If Qt's value survived, the dialog would select well 4 and the add would land after
    // it; the checks expect the new colour in well 0 and defaults in wells 1 and 4.
    QColorDialog::setCustomColor(4, quillet::toQColor(start));
    CommonDialog dialog;
    dialog.setColor(start);
    dialog.setCustomColor(5, ColorRef(0x00FF00));
    whenDialogAppears<QColorDialog>([](QColorDialog *colorDialog) {
        // A new dialog adds at the first custom well.
        QVERIFY(addCustomColor(*colorDialog, ColorRef(0x0000FF)));
        colorDialog->reject();
    });
    dialog.ShowColorDialog();

    CommonDialog later;
    QCOMPARE(later.CustomColor(0), ColorRef(0x0000FF));
    QCOMPARE(later.CustomColor(5), ColorRef(0x00FF00));
    QCOMPARE(later.CustomColor(1), CustomColorTable::DefaultColor);
    QCOMPARE(later.CustomColor(4), CustomColorTable::DefaultColor);
}

void TestColorDialog::customColourIndexRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("15") << 15 << true;
    QTest::newRow("16, as a load past the last index asks") << 16 << false;
}

void TestColorDialog::customColourIndexRange()
{
    QFETCH(int, index);
    QFETCH(bool, valid);
    CommonDialog dialog;
    // Called on the spot, to keep a copy of all 16 colours from before any write is tried.
    const auto before = [&] {
        QList<ColorRef> all;
        for (int16_t i = 0; i < 16; ++i)
            all << dialog.CustomColor(i);
        return all;
    }();
    // Reading comes first and writing second, and both must obey the same range. The error number
    // is declared inside the loop so that the first pass cannot answer for the second.
    for (const bool writing : {false, true}) {
        int raised = 0;
        QString description;
        try {
            if (writing)
                dialog.setCustomColor(int16_t(index), ColorRef(0x010203));
            else
                dialog.CustomColor(int16_t(index));
        } catch (const quillet::NumberedError &error) {
            raised = error.number();
            description = error.description();
        }
        QCOMPARE(raised, valid ? 0 : int(quillet::err::CustomColorIndex));
        if (!valid)
            QVERIFY2(description.contains(QLatin1String("0 to 15")), qPrintable(description));
    }
    // Valid indexes are left out because their write is meant to change the table; a refused one
    // must leave all 16 wells alone.
    if (!valid) {
        for (int16_t i = 0; i < 16; ++i)
            QCOMPARE(dialog.CustomColor(i), before[i]);
    }
}

void TestColorDialog::preventFullOpen_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("definitionShown");
    QTest::newRow("full open and any colour") << 258 << true;
    QTest::newRow("no flags") << 0 << true;
    QTest::newRow("prevent full open") << CC_PREVENTFULLOPEN << false;
}

void TestColorDialog::preventFullOpen()
{
    QFETCH(int, flags);
    QFETCH(bool, definitionShown);
    CommonDialog dialog;
    dialog.setFlags(flags);
    QHash<QByteArray, bool> shown;
    whenDialogAppears<QColorDialog>([&shown](QColorDialog *colorDialog) {
        for (QWidget *child : colorDialog->findChildren<QWidget *>()) {
            const QByteArray name = child->metaObject()->className();
            // These two widget classes are private to Qt, so they can be found only by class name.
            // They are the part of the dialog in which a colour is defined freely.
            if (name == "QColorPicker" || name == "QColorLuminancePicker")
                shown[name] = child->isVisible();
        }
        colorDialog->reject();
    });
    dialog.ShowColorDialog();
    // Guards the loop below: if Qt no longer used these class names, the hash would be empty and
    // the loop would pass without checking anything.
    QCOMPARE(shown.size(), 2);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QVERIFY2(it.value() == definitionShown, it.key().constData());
}

void TestColorDialog::hookedEvents_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("events");
    const QString init = QStringLiteral("InitDIalog"), ok = QStringLiteral("DialogOK"),
                  close = QStringLiteral("DialogClose");
    QTest::newRow("OK") << true << 0 << true << QStringList{init, ok, close};
    // One refusal adds one DialogOK, and the dialog stays up between the two.
    QTest::newRow("OK refused once, then allowed") << true << 1 << true << QStringList{init, ok, ok, close};
    QTest::newRow("cancel") << true << 0 << false << QStringList{init, close};
    // The recorder is subscribed in this row as well, so the empty list shows that the hook
    // setting alone holds the events back.
    QTest::newRow("not hooked") << false << 0 << true << QStringList{};
}

void TestColorDialog::hookedEvents()
{
    QFETCH(bool, hooked);
    QFETCH(int, refusals);
    QFETCH(bool, confirm);
    QFETCH(QStringList, events);
    CommonDialog dialog;
    EventRecorder recorder;
    recorder.refuseOks = refusals;
    dialog.subscribe(&recorder);
    dialog.setHookDialog(hooked);
    dialog.setColor(0);

    bool handleNamesDialog = false;
    QStringList whenRefused;
    whenDialogAppears<QColorDialog>([&, confirm](QColorDialog *colorDialog) {
        // Looked up while the dialog is up, since the handle names it only as long as it exists.
        // Without the hook no InitDIalog arrives, the recorder has no handle for this dialog, and
        // the result stays false.
        handleNamesDialog = quillet::HandleTable::instance().widget(recorder.initHandle) == colorDialog;
        chooseColor(*colorDialog, ColorRef(0xFF0000));
        if (confirm)
            pressOk(*colorDialog);
        else
            colorDialog->reject();
    });
    // Arms one further answer per refusal. With one refusal, the first answer picks blue and
    // presses OK, and this one finds the same dialog still up and presses OK again.
    for (int i = 0; i < refusals; ++i) {
        whenDialogAppears<QColorDialog>([&whenRefused](QColorDialog *colorDialog) {
            // Still up after the refusal, with the user's choice intact.
            whenRefused << colorDialog->currentColor().name();
            pressOk(*colorDialog);
        });
    }
    dialog.ShowColorDialog();

    QCOMPARE(recorder.events, events);
    // Expects one entry per refusal and an empty list for none. QColor names run red, green, blue,
    // so the ColorRef 0xFF0000 reads as #0000ff.
    QCOMPARE(whenRefused, QStringList(refusals, QStringLiteral("#0000ff")));
    QCOMPARE(dialog.Color(), confirm ? ColorRef(0xFF0000) : ColorRef(0));
    // InitDIalog hands over the handle of the dialog that is up.
    QCOMPARE(handleNamesDialog, hooked);
}

void TestColorDialog::ownerWindowMakesItModal_data()
{
    QTest::addColumn<bool>("owned");
    QTest::newRow("owner window") << true;
    QTest::newRow("no owner") << false;
}

void TestColorDialog::ownerWindowMakesItModal()
{
    QFETCH(bool, owned);
    QWidget owner;
    owner.show();
    CommonDialog dialog;
    dialog.setOwnerWindow(owned ? quillet::HandleTable::instance().handleOf(&owner) : 0);
    // Both locals start at values that fail unless the answer overwrites them: the parent is wrong
    // for the row without an owner, and NonModal is wrong for both rows.
    QWidget *parent = &owner;
    Qt::WindowModality modality = Qt::NonModal;
    whenDialogAppears<QColorDialog>([&](QColorDialog *colorDialog) {
        parent = colorDialog->parentWidget();
        modality = colorDialog->windowModality();
        colorDialog->reject();
    });
    dialog.ShowColorDialog();
    // A dialog with an owner blocks that window alone; without one it has no parent and blocks the
    // whole application.
    QCOMPARE(parent, owned ? &owner : nullptr);
    QCOMPARE(modality, owned ? Qt::WindowModal : Qt::ApplicationModal);
}

QTEST_MAIN(TestColorDialog)
#include "tst_colordialog.moc"
