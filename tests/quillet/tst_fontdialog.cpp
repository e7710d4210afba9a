/*
 * Runs the font dialog as a caller and a user would, and checks what it shows, what it writes back
 * to the font object, and which errors and events come out. Tests that go through CommonDialog
 * share one order: set the properties, register a callback that will answer the dialog, then call
 * ShowFontDialog, which returns or throws once the dialog has ended. The callbacks copy what they
 * read into locals of the test, and those are compared after the call. The screen reader and
 * access key tests build a FontDialog directly instead, through ShownFontDialog.
 */
#include <quillet/commondialog.h>
#include "quillet/fontdialog.h"
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/eventrecorder.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace quillet;
using namespace quillet::testing;
using quillet::ColorRef;

namespace {

// The tests hand in Serif and usually pick Mono, so a written face can be told from an untouched
// one. Mono is also the fixed pitch family that faceList expects to survive the pitch filter.
const QString Mono = QStringLiteral("DejaVu Sans Mono");
const QString Serif = QStringLiteral("DejaVu Serif");
const QString Sans = QStringLiteral("DejaVu Sans");

// What the font object holds, for comparisons that name the attribute that differs.
struct Held {
    QString face;
    // Compared exactly by operator==, which holds because the expected sizes here are whole
    // points.
    double size;
    bool bold, italic, underline, strikeout;
    bool operator==(const Held &) const = default;
};

// Copies the attributes out, so a snapshot taken before the dialog stays as it was even if the
// dialog then writes to the same font object.
Held held(const quillet::FontObject &font)
{
    return {font.Name(), font.Size(), font.Bold(), font.Italic(), font.Underline(), font.Strikethrough()};
}

// QCOMPARE finds this overload through the type of its argument and prints both sides with it when
// they differ. Qt Test frees the result with delete[], so it has to be allocated the way qstrdup
// does it.
char *toString(const Held &h)
{
    return qstrdup(qPrintable(QStringLiteral("%1 %2pt bold=%3 italic=%4 underline=%5 strikeout=%6")
                                  .arg(h.face)
                                  .arg(h.size)
                                  .arg(h.bold)
                                  .arg(h.italic)
                                  .arg(h.underline)
                                  .arg(h.strikeout)));
}

// Makes a new object on each call, so a test can change its font or spy on it without touching
// another test's.
quillet::FontRef serif12()
{
    QFont font(Serif);
    font.setPointSize(12);
    return std::make_shared<quillet::FontObject>(font);
}

// Cancels any dialog that comes up while it lives: a dialog that should not have been
// shown then ends in a cancel instead of waiting for an answer.
class CancelAnyDialog : public QObject {
public:
    // A filter on the application object sees the events of all objects in the main thread, so the
    // dialog need not be known beforehand.
    CancelAnyDialog() { qApp->installEventFilter(this); }
    ~CancelAnyDialog() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The Show event arrives while the dialog is still being shown, so the reject waits for
        // the next turn of the event loop. With the dialog as context, the call is dropped if the
        // dialog is destroyed first.
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, dialog, &QDialog::reject);
        // Returning false lets the event go on to its target; this class watches and swallows
        // nothing.
        return false;
    }
};

// Gives the item texts in row order.
QStringList listed(const QListWidget &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// The dialog with every control it can have, as a user meets it.
struct ShownFontDialog {
    FontDialog dialog{FontDialog::Options{{Sans, Serif, Mono}, 0, 0, true}, FontChoice{Sans, 12}};

    // Waits for the window to become active, which focus and shortcuts depend on, and returns
    // false if that does not happen in time.
    bool show()
    {
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog);
    }
    // Looks a control up by its object name and gives null when there is none, so callers check
    // the result before using it.
    QWidget *get(const QString &name) const { return dialog.findChild<QWidget *>(name); }
};

} // namespace

// Lets Held be a column type in a test data table. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace and before the first addColumn with this type.
Q_DECLARE_METATYPE(Held)

// A pick that changes the face and leaves the rest as the dialog shows it.
FontPick faceOnly(const QString &face)
{
    FontPick pick;
    pick.face = face;
    return pick;
}

// Qt Test runs initTestCase first, then the other slots in the order declared here. A slot with a
// _data partner runs once for each row that the partner adds, with QFETCH reading the columns by
// name, so column names and types must match in both.
class TestFontDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void sizesWithinLimits_data();
    void sizesWithinLimits();
    void minAboveMaxRaises_data();
    void minAboveMaxRaises();
    void captionIsTheDialogsOwn_data();
    void captionIsTheDialogsOwn();
    void startsFromHandedFont_data();
    void startsFromHandedFont();
    void faceList_data();
    void faceList();
    void okWritesChoiceBack_data();
    void okWritesChoiceBack();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void hookedEvents_data();
    void hookedEvents();
    void handlerErrorEndsTheDialog();
    void controlsNamedForScreenReaders_data();
    void controlsNamedForScreenReaders();
    void accessKeys_data();
    void accessKeys();
};

void TestFontDialog::initTestCase()
{
    // Sends the standard paths to test locations, so a run neither reads nor changes the settings
    // of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
    // Qt silently substitutes another font for a missing family, which would make later
    // comparisons fail for no visible reason. A failure in initTestCase stops the tests that
    // follow.
    for (const QString &face : {Mono, Serif, Sans})
        QVERIFY2(QFontDatabase::hasFamily(face), qPrintable(face + QLatin1String(" is not installed")));
}

void TestFontDialog::sizesWithinLimits_data()
{
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<int>("lowest"); // what the size box and list may hold
    QTest::addColumn<int>("highest");
    QTest::newRow("the tester's 8 to 28") << 8 << 28 << 8 << 28;
    QTest::newRow("one size") << 10 << 10 << 10 << 10;
    // With no limits the sizes run from 1 to 1638, the same ends that the half-open rows below
    // fall back to.
    QTest::newRow("none set") << 0 << 0 << 1 << 1638;
    // A limit of 0 leaves its own end open and the other limit in force.
    QTest::newRow("smallest 0, largest 10") << 0 << 10 << 1 << 10;
    QTest::newRow("smallest negative, largest 10") << -5 << 10 << 1 << 10;
    QTest::newRow("smallest 12, largest 0") << 12 << 0 << 12 << 1638;
}

// Reads the size list and the range of the size box while the dialog is up, then cancels and
// checks both against the same limits.
void TestFontDialog::sizesWithinLimits()
{
    QFETCH(int, minSize);
    QFETCH(int, maxSize);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    CommonDialog dialog;
    dialog.setFont(serif12());
    dialog.setFlags(CF_SCREENFONTS | CF_EFFECTS);
    dialog.setMinFontSize(minSize);
    dialog.setMaxFontSize(maxSize);
    QList<int> sizes;
    int boxMin = 0, boxMax = 0;
    whenDialogAppears<FontDialog>([&](FontDialog *fontDialog) {
        const auto *list = fontDialog->findChild<QListWidget *>(QStringLiteral("sizeList"));
        // Text that is not a number becomes 0, which lies below the lowest size of each row and so
        // fails the range check.
        for (const QString &item : listed(*list))
            sizes << item.toInt();
        const auto *box = fontDialog->findChild<QSpinBox *>(QStringLiteral("sizeBox"));
        boxMin = box->minimum();
        boxMax = box->maximum();
        fontDialog->reject();
    });
    // There is no try block, so the cancel from the callback has to make this call return
    // normally, with raising on cancel left at its default.
    dialog.ShowFontDialog();
    // An empty list would pass the loop below without checking anything.
    QVERIFY(!sizes.isEmpty());
    for (int size : sizes)
        QVERIFY2(size >= lowest && size <= highest, qPrintable(QString::number(size)));
    // A scalable face offers every standard size inside the limits.
    QVERIFY(sizes.contains(qBound(lowest, 8, highest)));
    // qBound moves the wanted size to the nearest limit: with 1 to 10, 8 stays 8 and 28 becomes
    // 10; with 12 to 1638, 8 becomes 12 and 28 stays; with 10 to 10 both become 10.
    QVERIFY(sizes.contains(qBound(lowest, 28, highest)));
    QCOMPARE(boxMin, lowest);
    QCOMPARE(boxMax, highest);
}

void TestFontDialog::minAboveMaxRaises_data()
{
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("maxSize");
    QTest::newRow("28 to 8") << 28 << 8;
    // An unset largest size means 1638, so a smallest of 2000 leaves no size to offer although
    // just one limit was given.
    QTest::newRow("2000 to none: above the largest size offered") << 2000 << 0;
}

// Expects ShowFontDialog to throw the size range error without showing a dialog, and to leave both
// the font and the colour alone.
void TestFontDialog::minAboveMaxRaises()
{
    QFETCH(int, minSize);
    QFETCH(int, maxSize);
    const auto font = serif12();
    const Held before = held(*font);
    CommonDialog dialog;
    dialog.setFont(font);
    dialog.setFontColor(ColorRef(0xFF));
    // Makes a wrongly shown dialog end in an error with another number, so the guard's cancel
    // cannot pass for the range check.
    dialog.setRaiseOnCancel(true);
    dialog.setMinFontSize(minSize);
    dialog.setMaxFontSize(maxSize);
    // A dialog that came up anyway would be cancelled and raise 20001 instead.
    const CancelAnyDialog guard;
    int raised = 0;
    QString description;
    try {
        dialog.ShowFontDialog();
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
        description = error.description();
    }
    QCOMPARE(raised, int(quillet::err::FontSizeRange));
    // The message has to name both limits, since either one may be the one to correct.
    QVERIFY2(description.contains(QLatin1String("smallest")) && description.contains(QLatin1String("largest")),
             qPrintable(description));
    QCOMPARE(held(*font), before);
    QCOMPARE(dialog.FontColor(), ColorRef(0xFF));
}

void TestFontDialog::captionIsTheDialogsOwn_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain, no title") << false << QString();
    QTest::newRow("plain, a print dialog's title") << false << QStringLiteral("Choose Printer");
    QTest::newRow("hooked, no title") << true << QString();
    QTest::newRow("hooked, a colour dialog's title") << true << QStringLiteral("Choose a Color");
}

// Title belongs to the other dialogs; a hooked object keeps the one its last command set.
void TestFontDialog::captionIsTheDialogsOwn()
{
    QFETCH(bool, hooked);
    QFETCH(QString, title);
    CommonDialog dialog;
    EventRecorder recorder;
    // The recorder is subscribed in hooked and plain rows alike, so an empty event list in a plain
    // row shows that the events were held back, not that nobody listened.
    dialog.subscribe(&recorder);
    dialog.setHookDialog(hooked);
    dialog.setFont(serif12());
    dialog.setTitle(title);
    QString caption;
    whenDialogAppears<FontDialog>([&caption](FontDialog *fontDialog) {
        caption = fontDialog->windowTitle();
        fontDialog->reject();
    });
    dialog.ShowFontDialog();
    QCOMPARE(caption, QStringLiteral("Font"));
    // Events are expected exactly when the dialog is hooked, which also proves that the hooked
    // rows really took that path.
    QCOMPARE(recorder.events.isEmpty(), !hooked);
}

void TestFontDialog::startsFromHandedFont_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("shownSize");
    QTest::addColumn<bool>("inPixels"); // size is in pixels, not points
    QTest::newRow("bold 20") << 20 << true << false << 0 << QStringLiteral("Bold") << 20 << false;
    QTest::newRow("italic 10") << 10 << false << true << 0 << QStringLiteral("Italic") << 10 << false;
    // The handed size lies above the largest allowed, so the dialog has to open at the limit, 28,
    // and not at 36.
    QTest::newRow("bold italic 36, limited to 28")
        << 36 << true << true << 28 << QStringLiteral("Bold Italic") << 28 << false;
    // 20 pixels at the offscreen screen's 96 dots an inch.
    QTest::newRow("20 pixels, as 15 points") << 20 << false << false << 0 << QStringLiteral("Regular") << 15 << true;
}

// Opens the dialog on a given font, reads the current entry of each control and confirms without a
// change. In the pixel row, 20 pixels at 96 dots an inch are 20 * 72 / 96 = 15 points.
void TestFontDialog::startsFromHandedFont()
{
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, maxSize);
    QFETCH(QString, style);
    QFETCH(int, shownSize);
    QFETCH(bool, inPixels);
    // A QFont holds either a point or a pixel size; after setPixelSize its pointSize() is -1, so
    // the dialog has to work the points out itself.
    QFont start(Serif);
    if (inPixels)
        start.setPixelSize(size);
    else
        start.setPointSize(size);
    start.setBold(bold);
    start.setItalic(italic);
    CommonDialog dialog;
    dialog.setFont(std::make_shared<quillet::FontObject>(start));
    dialog.setFlags(CF_SCREENFONTS | CF_EFFECTS);
    dialog.setFontColor(ColorRef(0x80000012)); // a system colour reference
    // Sets a smallest size just for the row that has a largest one; the other rows stay without
    // limits.
    dialog.setMinFontSize(maxSize ? 8 : 0);
    dialog.setMaxFontSize(maxSize);
    QString face, shownStyle;
    int shown = 0;
    ColorRef color = 0;
    whenDialogAppears<FontDialog>([&](FontDialog *fontDialog) {
        face = fontDialog->findChild<QListWidget *>(QStringLiteral("faceList"))->currentItem()->text();
        shownStyle = fontDialog->findChild<QListWidget *>(QStringLiteral("styleList"))->currentItem()->text();
        shown = fontDialog->findChild<QSpinBox *>(QStringLiteral("sizeBox"))->value();
        // Reads the item's data, not its text, because the data carries the colour reference that
        // must survive unchanged.
        color = fontDialog->findChild<QComboBox *>(QStringLiteral("colorList"))->currentData().toInt();
        pressOk(*fontDialog);
    });
    dialog.ShowFontDialog();
    QCOMPARE(face, Serif);
    QCOMPARE(shownStyle, style);
    QCOMPARE(shown, shownSize);
    QCOMPARE(color, ColorRef(0x80000012));
    // Confirmed untouched: the colour comes back as the reference it was.
    QCOMPARE(dialog.FontColor(), ColorRef(0x80000012));
}

void TestFontDialog::faceList_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("screen fonts") << CF_SCREENFONTS << QStringList{Mono, Serif, Sans} << QStringList{};
    // The same three families are split by pitch: the flag keeps the monospaced one and drops the
    // two proportional ones.
    QTest::newRow("screen fonts, fixed pitch only") << (CF_SCREENFONTS | CF_FIXEDPITCHONLY) << QStringList{Mono} << QStringList{Serif, Sans};
}

void TestFontDialog::faceList()
{
    QFETCH(int, flags);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    CommonDialog dialog;
    dialog.setFont(serif12());
    dialog.setFlags(flags);
    QStringList faces;
    whenDialogAppears<FontDialog>([&faces](FontDialog *fontDialog) {
        faces = listed(*fontDialog->findChild<QListWidget *>(QStringLiteral("faceList")));
        fontDialog->reject();
    });
    dialog.ShowFontDialog();
    // Looks for single names instead of comparing the whole list, which depends on the fonts
    // installed on the machine.
    for (const QString &face : present)
        QVERIFY2(faces.contains(face), qPrintable(face));
    for (const QString &face : absent)
        QVERIFY2(!faces.contains(face), qPrintable(face));
}

void TestFontDialog::okWritesChoiceBack_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("effects");
    QTest::addColumn<ColorRef>("color");
    QTest::addColumn<Held>("written");
    QTest::addColumn<ColorRef>("colorOut");
    const ColorRef red = quillet::rgb(255, 0, 0);
    // The font handed in is DejaVu Serif 12, bold, italic, underlined and struck out, in navy.
    QTest::newRow("with effects") << (CF_SCREENFONTS | CF_EFFECTS) << 700 << false << true << red
                                  << Held{Mono, 14, true, false, true, true} << red;
    // Weight 400 must take the bold off a font that came in bold, and both effects must be
    // cleared, not just left alone.
    QTest::newRow("regular, effects cleared") << (CF_SCREENFONTS | CF_EFFECTS) << 400 << false << false << ColorRef(0)
                                              << Held{Mono, 14, false, false, false, false} << ColorRef(0);
    // Without CF_EFFECTS the effect controls are hidden and what they hold is not taken.
    QTest::newRow("no effects flag") << CF_SCREENFONTS << 400 << true << false << red
                                     << Held{Mono, 14, false, true, true, true} << ColorRef(0x00800000);
}

// Starts from a font with all four attributes set, so each row shows which ones the dialog turned
// off and which it kept.
void TestFontDialog::okWritesChoiceBack()
{
    QFETCH(int, flags);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFETCH(bool, effects);
    QFETCH(ColorRef, color);
    QFETCH(Held, written);
    QFETCH(ColorRef, colorOut);
    const auto font = serif12();
    font->setBold(true);
    font->setItalic(true);
    font->setUnderline(true);
    font->setStrikethrough(true);
    // The spy must be in place before the dialog runs, as it counts just the signals sent after it
    // is made.
    QSignalSpy changed(font.get(), &quillet::FontObject::changed);
    CommonDialog dialog;
    dialog.setFont(font);
    // Blue is the third byte from the right: 0x00800000 is red 0, green 0, blue 0x80.
    dialog.setFontColor(ColorRef(0x00800000)); // navy
    // A cancelled dialog would throw here with nothing to catch it, so the test cannot pass
    // without a real OK.
    dialog.setRaiseOnCancel(true);
    dialog.setFlags(flags);
    // The limits 8 to 28 leave room for the picked size, 14.
    dialog.setMinFontSize(8);
    dialog.setMaxFontSize(28);
    // One value, effects, fills both the underline and the strikeout field. The pick is registered
    // now because ShowFontDialog does not return until the dialog has been answered.
    pickFont({Mono, 14, weight, italic, effects, effects, color});
    dialog.ShowFontDialog();
    QCOMPARE(dialog.Font(), font); // the very object that was handed in
    QCOMPARE(held(*font), written);
    QVERIFY(changed.count() > 0);  // so a control that owns it redraws
    QCOMPARE(dialog.FontColor(), colorOut);
}

void TestFontDialog::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("raiseOnCancel");
    QTest::newRow("raises 20001") << true;
    QTest::newRow("returns") << false;
}

// Changes the controls in the open dialog, cancels, and expects the font, its signal count and the
// colour to be as before, whether the cancel throws or returns.
void TestFontDialog::cancelChangesNothing()
{
    QFETCH(bool, raiseOnCancel);
    const auto font = serif12();
    const Held before = held(*font);
    QSignalSpy changed(font.get(), &quillet::FontObject::changed);
    CommonDialog dialog;
    dialog.setFont(font);
    dialog.setFontColor(ColorRef(0x00800000));
    dialog.setRaiseOnCancel(raiseOnCancel);
    dialog.setFlags(CF_SCREENFONTS | CF_EFFECTS);
    whenDialogAppears<FontDialog>([](FontDialog *fontDialog) {
        // The user changes everything, then thinks better of it.
        QVERIFY(chooseFont(*fontDialog, {Mono, 20, 700, false, true, true, quillet::rgb(255, 0, 0)}));
        fontDialog->reject();
    });
    int raised = 0;
    try {
        dialog.ShowFontDialog();
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
    }
    // A value of 0 means that the call returned without an error, which is right just for the row
    // that does not raise.
    QCOMPARE(raised, raiseOnCancel ? quillet::CancelError : 0);
    QCOMPARE(held(*font), before);
    // Stricter than comparing the font: writing to it during the dialog and restoring it on cancel
    // would leave equal attributes but a count above 0.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(dialog.FontColor(), ColorRef(0x00800000));
}

void TestFontDialog::hookedEvents_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("events");
    const QString init = QStringLiteral("InitDIalog"), ok = QStringLiteral("DialogOK"),
                  close = QStringLiteral("DialogClose");
    QTest::newRow("OK") << 0 << true << QStringList{init, ok, close};
    // Two refusals make three DialogOK events, two turned down and one allowed; DialogClose comes
    // once, at the end.
    QTest::newRow("OK refused twice, then allowed") << 2 << true << QStringList{init, ok, ok, ok, close};
    QTest::newRow("cancel") << 0 << false << QStringList{init, close};
}

// Counts on the events arriving in order around the user's answers, with the recorder refusing the
// first OKs as the row says.
void TestFontDialog::hookedEvents()
{
    QFETCH(int, refusals);
    QFETCH(bool, confirm);
    QFETCH(QStringList, events);
    const auto font = serif12();
    CommonDialog dialog;
    EventRecorder recorder;
    recorder.refuseOks = refusals;
    dialog.subscribe(&recorder);
    dialog.setHookDialog(true);
    dialog.setFont(font);
    dialog.setFlags(CF_SCREENFONTS | CF_EFFECTS);

    QStringList facesWhileRefused;
    QStringList eventsBeforeAnswer;
    whenDialogAppears<FontDialog>([&, confirm](FontDialog *fontDialog) {
        // Taken before the callback touches the dialog, to show that InitDIalog has fired by the
        // time a user could act.
        eventsBeforeAnswer = recorder.events;
        QVERIFY(chooseFont(*fontDialog, faceOnly(Mono)));
        if (confirm)
            pressOk(*fontDialog);
        else
            fontDialog->reject();
    });
    // Adds one callback for each refusal, to press OK again. With 2 refusals the first callback's
    // OK and the next one are refused, and the third press goes through.
    for (int i = 0; i < refusals; ++i) {
        whenDialogAppears<FontDialog>([&](FontDialog *fontDialog) {
            // A refused OK leaves the dialog up with the choice, and the handed font untouched.
            facesWhileRefused << fontDialog->choice().face << font->Name();
            pressOk(*fontDialog);
        });
    }
    dialog.ShowFontDialog();

    QCOMPARE(eventsBeforeAnswer, QStringList{QStringLiteral("InitDIalog")});
    QCOMPARE(recorder.events, events);
    QStringList expectedWhileRefused;
    // Each refused OK adds a pair: the face chosen in the dialog, then the face still in the font
    // object. Two refusals give Mono, Serif, Mono, Serif.
    for (int i = 0; i < refusals; ++i)
        expectedWhileRefused << Mono << Serif;
    QCOMPARE(facesWhileRefused, expectedWhileRefused);
    QCOMPARE(font->Name(), confirm ? Mono : Serif);
}

// Lets the event handler fail while it handles DialogOK and checks that the error reaches the
// caller of ShowFontDialog.
void TestFontDialog::handlerErrorEndsTheDialog()
{
    const auto font = serif12();
    const Held before = held(*font);
    CommonDialog dialog;
    EventRecorder recorder;
    recorder.failOnOk = quillet::err::Overflow;
    dialog.subscribe(&recorder);
    dialog.setHookDialog(true);
    dialog.setFont(font);
    // With raising on cancel switched on, a dialog that turned the failure into a cancel would
    // report the cancel number instead of Overflow.
    dialog.setRaiseOnCancel(true);
    pickFont(faceOnly(Mono));
    int raised = 0;
    try {
        dialog.ShowFontDialog();
    } catch (const quillet::NumberedError &error) {
        raised = error.number();
    }
    // The handler's own error comes out of the Show call, not the cancel, and nothing is written.
    QCOMPARE(raised, int(quillet::err::Overflow));
    QCOMPARE(held(*font), before);
    // DialogClose is expected even though the OK handler failed. The extra parentheses keep the
    // commas inside the braces from being taken as separate macro arguments.
    QCOMPARE(recorder.events, (QStringList{QStringLiteral("InitDIalog"), QStringLiteral("DialogOK"),
                                           QStringLiteral("DialogClose")}));
}

void TestFontDialog::controlsNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    // The text of the label whose buddy is the control, with its access key mark; empty when no
    // label may point to it.
    QTest::addColumn<QString>("label");
    QTest::newRow("faces") << "faceList" << int(QAccessible::List) << "Font" << "&Font:";
    QTest::newRow("styles") << "styleList" << int(QAccessible::List) << "Font style" << "Font st&yle:";
    QTest::newRow("size box") << "sizeBox" << int(QAccessible::SpinBox) << "Size" << "&Size:";
    // The Size label belongs to the size box, so this list has no label and needs a name of its
    // own.
    QTest::newRow("size list") << "sizeList" << int(QAccessible::List) << "Sizes" << "";
    QTest::newRow("effects") << "effects" << int(QAccessible::Grouping) << "Effects" << "";
    QTest::newRow("underline") << "underlineBox" << int(QAccessible::CheckBox) << "Underline" << "";
    QTest::newRow("strikeout") << "strikeoutBox" << int(QAccessible::CheckBox) << "Strikeout" << "";
    // Qt gives a combo box on Linux its current item as its name; its label's buddy link
    // reaches a screen reader as a relation.
    QTest::newRow("colours") << "colorList" << int(QAccessible::ComboBox) << "Black" << "&Color:";
    QTest::newRow("sample") << "sample" << int(QAccessible::StaticText) << "Sample" << "";
}

// Queries the accessibility interface of each control without showing the dialog, then looks for
// the labels tied to it.
void TestFontDialog::controlsNamedForScreenReaders()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, label);
    ShownFontDialog shown;
    QWidget *widget = shown.get(control);
    QVERIFY(widget);
    // Qt owns the interface and keeps it in a cache, so it must not be deleted here.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QStringList labels;
    for (const QLabel *candidate : shown.dialog.findChildren<QLabel *>())
        if (candidate->buddy() == widget)
            labels << candidate->text();
    // Compares the whole list, so a second label pointing to the same control fails just as a
    // missing one does.
    QCOMPARE(labels, label.isEmpty() ? QStringList() : QStringList{label});
}

void TestFontDialog::accessKeys_data()
{
    // The key is the letter marked in the control's text, as Y in "Font st&yle:". Strikeout
    // answers to K because S already belongs to Size.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");
    QTest::newRow("Font") << int(Qt::Key_F) << "faceList";
    QTest::newRow("Font style") << int(Qt::Key_Y) << "styleList";
    QTest::newRow("Size") << int(Qt::Key_S) << "sizeBox";
    QTest::newRow("Color, not Cancel") << int(Qt::Key_C) << "colorList";
    QTest::newRow("Underline") << int(Qt::Key_U) << "underlineBox";
    QTest::newRow("Strikeout") << int(Qt::Key_K) << "strikeoutBox";
}

// A label's key takes the focus to its list; a check box's key ticks it.
void TestFontDialog::accessKeys()
{
    QFETCH(int, key);
    QFETCH(QString, target);
    ShownFontDialog shown;
    QVERIFY(shown.show());
    QWidget *widget = shown.get(target);
    QVERIFY(widget);
    // Null for anything but a check box, which decides below whether a tick or the focus is
    // expected.
    auto *box = qobject_cast<QCheckBox *>(widget);
    // Would catch a key that reached Cancel, such as Alt+C in the Color row.
    QSignalSpy rejected(&shown.dialog, &QDialog::rejected);
    QTest::keyClick(&shown.dialog, Qt::Key(key), Qt::AltModifier);
    // A check box animates its click on a shortcut and is ticked a moment later, so this polls; a
    // label hands the focus to its buddy at once.
    if (box)
        QTRY_VERIFY(box->isChecked());
    else
        QCOMPARE(QApplication::focusWidget(), widget);
    QVERIFY(shown.dialog.isVisible());
    QCOMPARE(rejected.count(), 0);
}

// Creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
