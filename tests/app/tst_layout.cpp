/*
 * Checks the built window against Layout, a second, separately written table of its controls, so
 * that a slip in app::controlTable() shows as a difference. Controls are looked up by name and
 * compared in class, parent, caption, place and font. The tab order column then predicts where the
 * focus goes, first along Qt's focus chain and then under real key presses. Other tests cover the
 * window's own properties, the tab strip, frames, option buttons and resizing. Tests that press
 * keys wait for the window to become active first, since the focus depends on it.
 */
#include "app/ftest.h"
#include "app/layout.h"
#include "../support/recordingdialog.h"
#include "../support/scriptedmessages.h"
#include "toolkit/commandbutton.h"
#include "toolkit/picturebox.h"
#include "toolkit/tabstrip.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>

namespace {

// The window as it must come out, written down apart from the code's own table.
struct Expected {
    const char *parent;
    const char *name;
    const char *kind; // a class the control must be
    // For a text box, its starting text. An & marks the shortcut letter in Qt, and captionOf()
    // gives it back as written, so it belongs in the comparison.
    const char *caption;
    // In twips, relative to the parent, and as they stand before start-up moves the pages.
    int left, top, width, height;
    // One sequence for the whole window, not one per page: the 42 rows use the numbers 0 to 41
    // once each. Labels have a number as well, though they take no focus.
    int tabOrder;
};

// A control added to, removed from or changed in app::controlTable() has to be changed here too,
// or everyControlInItsPlace() or noControlBeyondTheLayout() fails.
constexpr Expected Layout[] = {
    {"fTest", "tabContents", "toolkit::TabStrip", "", 0, 0, 8535, 6495, 31},
    {"fTest", "picTab(0)", "toolkit::PictureBox", "", 60, 420, 8235, 5955, 21},
    {"fTest", "picTab(1)", "toolkit::PictureBox", "", 720, 420, 8235, 5955, 12},
    {"fTest", "picTab(2)", "toolkit::PictureBox", "", 2700, 360, 8235, 5955, 4},
    {"fTest", "picTab(3)", "toolkit::PictureBox", "", 1260, 180, 8235, 5955, 0},
    {"fTest", "optType(0)", "QRadioButton", "Centre Hooked Dialogs to &Form", 1620, 6600, 6435, 195, 39},
    {"fTest", "optType(1)", "QRadioButton", "Centre Hooked Dialogs to &Screen", 1620, 6840, 6435, 195, 40},
    {"fTest", "cmdHelp", "QPushButton", "&Help...", 60, 6600, 1335, 375, 33},
    {"picTab(0)", "lblInfo(2)", "QLabel", "File Name", 1560, 0, 6555, 255, 28},
    {"picTab(0)", "txtFileName", "toolkit::TextBox", "", 1560, 240, 6495, 315, 22},
    {"picTab(0)", "lblInfo(1)", "QLabel", "Chosen Filter", 1560, 660, 6555, 255, 29},
    {"picTab(0)", "txtFilter", "toolkit::TextBox", "", 1560, 900, 6495, 315, 25},
    {"picTab(0)", "lblInfo(0)", "QLabel", "Contents", 1560, 1260, 6555, 255, 30},
    {"picTab(0)", "txtContents", "toolkit::MultiLineTextBox", "", 1560, 1500, 6555, 4395, 26},
    {"picTab(0)", "cmdGlobal", "QPushButton", "&Global Call", 0, 0, 1455, 495, 23},
    {"picTab(0)", "cmdClassOpen", "QPushButton", "cCommonDialog call - Open", 0, 540, 1455, 555, 24},
    {"picTab(0)", "cmdClassSave", "QPushButton", "cCommonDialog call - Save", 0, 1140, 1455, 495, 27},
    {"picTab(0)", "cmdMultiOpen", "QPushButton", "cCommonDialog call - Multi-Open", 0, 1740, 1455, 555, 41},
    {"picTab(0)", "cmdHookOpen", "QPushButton", "cCommonDialog call - Hooked Open", 0, 2940, 1455, 675, 34},
    {"picTab(1)", "lblInfo(3)", "QLabel", "Colour:", 1560, 0, 6555, 255, 20},
    {"picTab(1)", "picColor", "toolkit::PictureBox", "", 1560, 240, 6555, 555, 17},
    {"picTab(1)", "lblNumber", "QLabel", "Number:", 1560, 900, 615, 255, 19},
    {"picTab(1)", "txtColorNo", "toolkit::TextBox", "", 2280, 840, 2595, 285, 13},
    {"picTab(1)", "txtINIFile", "toolkit::MultiLineTextBox", "", 1560, 1260, 6555, 3675, 14},
    {"picTab(1)", "cmdColor", "QPushButton", "&Choose Color", 0, 0, 1455, 495, 18},
    {"picTab(1)", "cmdLoadColours", "QPushButton", "&Load Custom Colours...", 0, 1260, 1455, 495, 16},
    {"picTab(1)", "cmdSave", "QPushButton", "&SaveCustom Colours...", 0, 1860, 1455, 495, 15},
    {"picTab(1)", "cmdColorHook", "QPushButton", "Hooked Choose Color", 0, 2700, 1455, 495, 37},
    {"picTab(2)", "lblInfo(4)", "QLabel", "Font:", 1560, 60, 6555, 255, 11},
    {"picTab(2)", "picFontSample", "toolkit::PictureBox", "", 1500, 420, 6555, 1455, 8},
    {"picTab(2)", "lblInfo(5)", "QLabel", "Min Size:", 1500, 2040, 975, 255, 10},
    {"picTab(2)", "txtFontMin", "toolkit::TextBox", "8", 2520, 1980, 1935, 315, 6},
    {"picTab(2)", "lblInfo(6)", "QLabel", "Max Size:", 1500, 2400, 975, 255, 9},
    {"picTab(2)", "txtFontMax", "toolkit::TextBox", "28", 2520, 2340, 1935, 315, 5},
    {"picTab(2)", "cmdFont", "QPushButton", "Choose &Font", 60, 0, 1335, 495, 7},
    {"picTab(2)", "cmdFontHooked", "QPushButton", "Hooked Choose Font", 60, 960, 1335, 495, 36},
    {"picTab(3)", "lblInfo(9)", "QLabel", "Printer:", 1560, 60, 6555, 255, 3},
    {"picTab(3)", "cmdPrint", "QPushButton", "&Print...", 60, 0, 1335, 495, 2},
    {"picTab(3)", "cmdPrintSetup", "QPushButton", "Print Set&up...", 60, 600, 1335, 495, 1},
    {"picTab(3)", "cmdPageSetup", "QPushButton", "Pa&ge Setup...", 60, 1200, 1335, 495, 32},
    {"picTab(3)", "cmdPrintHook", "QPushButton", "Hooked Print Set&up...", 60, 2220, 1335, 495, 35},
    {"picTab(3)", "cmdHookSetup", "QPushButton", "Hooked Pa&ge Setup...", 60, 2760, 1335, 495, 38},
};

// Start-up puts these three pages on the rectangle of picTab(0), so their geometry no longer
// matches their rows: picTab(2) is listed at 2700, 360 but ends up at 60, 420.
bool movedAtStartUp(const QString &name)
{
    return name == QLatin1String("picTab(1)") || name == QLatin1String("picTab(2)") || name == QLatin1String("picTab(3)");
}

// Tries the classes that have a text in turn; push and radio buttons are both QAbstractButton. A
// picture box or the tab strip falls through to an empty string, which matches the empty caption
// in its row.
QString captionOf(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *box = qobject_cast<toolkit::TextBox *>(control))
        return box->text();
    if (auto *box = qobject_cast<toolkit::MultiLineTextBox *>(control))
        return box->text();
    return QString();
}

// Gives the widget that takes the focus for a control: its focus proxy if it has one, else the
// control itself. The result is null when that widget cannot be reached with the Tab key.
QWidget *focusTaker(QWidget *control)
{
    QWidget *taker = control->focusProxy() ? control->focusProxy() : control;
    return (taker->focusPolicy() & Qt::TabFocus) ? taker : nullptr;
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private:
    struct World {
        doubles::RecordingFactory factory;
        doubles::ScriptedMessages messages;
        // Declared last, so that it is built after the two doubles it is given and destroyed
        // before them.
        app::fTest window{factory, messages};
    };

    // The application's font before any window was made.
    QFont m_applicationFont;

private slots:
    // Runs once, before the first test. Read any later, the font could already carry a change made
    // by a window, and windowItself() would miss it.
    void initTestCase() { m_applicationFont = QGuiApplication::font(); }

    void everyControlInItsPlace_data()
    {
        QTest::addColumn<int>("row");
        // Rows are named after their controls, so a failure names the control and one control can
        // be tested alone.
        for (int i = 0; i < int(std::size(Layout)); ++i)
            QTest::newRow(Layout[i].name) << i;
    }

    void everyControlInItsPlace()
    {
        QFETCH(int, row);
        const Expected &expected = Layout[row];
        const QString name = QString::fromLatin1(expected.name);
        World world;
        QWidget *control = world.window.control(name);
        QVERIFY2(control, "missing");
        QCOMPARE(control->objectName(), name);
        // inherits() compares class names up through the base classes, so a subclass passes too.
        // The toolkit names need their namespace. On failure the class actually found is printed.
        QVERIFY2(control->inherits(expected.kind), control->metaObject()->className());
        QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(expected.parent));
        // The number box is filled by start-up; its initial text is the table's.
        if (name != QLatin1String("txtColorNo"))
            QCOMPARE(captionOf(control), QString::fromUtf8(expected.caption));

        // In the window's face, inherited: no control has a font of its own.
        QCOMPARE(control->font(), world.window.font());
        // Equal fonts are not proof enough: a control explicitly given the window's font would
        // compare equal as well, but Qt marks it with this attribute.
        QVERIFY(!control->testAttribute(Qt::WA_SetFont));

        const QRect place = toolkit::twipsToPixels(expected.left, expected.top, expected.width, expected.height);
        if (movedAtStartUp(name))
            QCOMPARE(control->geometry(), world.window.control(QStringLiteral("picTab(0)"))->geometry());
        else
            QCOMPARE(control->geometry(), place);

        // The table the window is built from holds the same row, places before start-up included.
        const auto table = app::controlTable();
        const auto entry = std::find_if(table.begin(), table.end(), [&](const app::ControlEntry &s) { return name == QLatin1String(s.name); });
        QVERIFY(entry != table.end());
        // Compares the raw twips, so picTab(1) to picTab(3) are held to their listed places, which
        // their geometry no longer shows after start-up.
        QCOMPARE(QRect(entry->left, entry->top, entry->width, entry->height),
                 QRect(expected.left, expected.top, expected.width, expected.height));
        QCOMPARE(entry->tabOrder, expected.tabOrder);
        QCOMPARE(QString::fromUtf8(entry->caption), QString::fromUtf8(expected.caption));
    }

    void noControlBeyondTheLayout()
    {
        QStringList expected;
        for (const Expected &e : Layout)
            expected << QString::fromLatin1(e.name);
        QStringList built;
        for (const app::ControlEntry &s : app::controlTable())
            built << QString::fromLatin1(s.name);
        // Sorting takes the row order out of the comparison but keeps duplicates, so a missing,
        // extra or doubled name still makes the lists differ.
        expected.sort();
        built.sort();
        QCOMPARE(built, expected);
        World world;
        // The lblInfo numbers jump from 6 to 9. The two between have no control, and control()
        // answers null for them.
        QCOMPARE(world.window.control(QStringLiteral("lblInfo(7)")), nullptr);
        QCOMPARE(world.window.control(QStringLiteral("lblInfo(8)")), nullptr);
    }

    void focusFollowsTheTabOrder()
    {
        World world;
        std::vector<const Expected *> byOrder;
        for (const Expected &e : Layout)
            byOrder.push_back(&e);
        std::sort(byOrder.begin(), byOrder.end(), [](auto *a, auto *b) { return a->tabOrder < b->tabOrder; });

        // Leads from the widget that takes the focus back to its control's name. The two differ
        // where a control has a focus proxy, and the chain is compared by the proxy.
        QHash<QWidget *, QString> takers;
        QStringList expected;
        for (const Expected *e : byOrder) {
            QWidget *control = world.window.control(QString::fromLatin1(e->name));
            // Labels hold a place but never take the focus; every other control takes it.
            const bool label = control->inherits("QLabel");
            QWidget *taker = focusTaker(control);
            // A label must have no focus taker and anything else must have one, so the two values
            // have to differ.
            QVERIFY2(bool(taker) != label, e->name);
            if (!taker)
                continue;
            takers.insert(taker, QString::fromLatin1(e->name));
            expected << QString::fromLatin1(e->name);
        }

        QStringList chain;
        // The focus chain is a ring that holds hidden widgets too, so the walk ends when it is
        // back at the window. Widgets that take the focus for no row are passed over.
        for (QWidget *w = world.window.nextInFocusChain(); w != &world.window; w = w->nextInFocusChain())
            if (takers.contains(w))
                chain << takers.value(w);
        const qsizetype first = chain.indexOf(expected.first());
        QVERIFY(first >= 0);
        // The walk may enter the ring at any control, so the list is turned to begin at the lowest
        // tab number, picTab(3) with 0. With first at 2, the chain C, D, A, B becomes A, B, C, D.
        chain = chain.mid(first) + chain.mid(0, first);
        QCOMPARE(chain, expected);
    }

    // Real Tab and Shift+Tab presses on each page: the focus visits the page's controls and
    // the window's own in the table's order, round and round, and nothing else.
    void tabKeyFollowsTheTabOrder_data()
    {
        QTest::addColumn<int>("page");
        for (int page = 1; page <= 4; ++page)
            QTest::addRow("page %d", page) << page;
    }
    void tabKeyFollowsTheTabOrder()
    {
        QFETCH(int, page);
        World world;
        world.window.show();
        // The keys are sent to the focus widget, and QApplication has none while no window of the
        // program is active.
        QVERIFY(QTest::qWaitForWindowActive(&world.window));
        // Read before the page is changed, since it is the focus the window opened with that page
        // 1 is checked for.
        QWidget *atStart = QApplication::focusWidget();
        qobject_cast<toolkit::TabStrip *>(world.window.control(QStringLiteral("tabContents")))->setSelectedIndex(page);

        std::vector<const Expected *> byOrder;
        for (const Expected &e : Layout)
            byOrder.push_back(&e);
        std::sort(byOrder.begin(), byOrder.end(), [](auto *a, auto *b) { return a->tabOrder < b->tabOrder; });
        // Every control on the page shown and of the window but the labels, pictures and
        // pages included, each where it hands its focus.
        QList<QWidget *> expected;
        for (const Expected *e : byOrder) {
            QWidget *control = world.window.control(QString::fromLatin1(e->name));
            if (control->inherits("QLabel"))
                continue;
            QWidget *taker = control->focusProxy() ? control->focusProxy() : control;
            // The option group is one stop, at its selected option; the arrows move within it.
            auto *option = qobject_cast<QRadioButton *>(taker);
            // isVisibleTo() drops the controls on hidden pages. Page 1 begins with picTab(0) at 21
            // and runs to cmdClassSave at 27; then come tabContents 31, cmdHelp 33, cmdHookOpen
            // 34, optType(0) 39 and cmdMultiOpen 41. So the window's own controls fall between
            // those of the page.
            if (taker->isVisibleTo(&world.window) && (!option || option->isChecked()))
                expected << taker;
        }
        QVERIFY(expected.size() > 3);
        if (page == 1)
            QCOMPARE(atStart, expected.first()); // the window opens on its first tab stop

        // Notes the focus before each press and once more after the last, so the list is one
        // longer than expected and has to end where it began. A box that kept the Tab key for
        // itself would appear twice running.
        const auto walk = [&](Qt::KeyboardModifiers modifiers) {
            QList<QWidget *> visited;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                visited << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            }
            visited << QApplication::focusWidget();
            return visited;
        };
        // Sets the start for both walks: the forward one ends on this widget again, and the
        // backward one goes on from there.
        expected.first()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(walk(Qt::NoModifier), expected + QList<QWidget *>{expected.first()});
        // For the stops A, B, C this list is A, C, B, A.
        QList<QWidget *> backwards{expected.first()};
        for (qsizetype i = expected.size() - 1; i >= 0; --i)
            backwards << expected.at(i);
        QCOMPARE(walk(Qt::ShiftModifier), backwards);
    }

    // A click on a label changes no focus: keys typed after it go on into the box that had the
    // focus, on every page. The Print page has no text box; its button keeps the focus.
    void clickOnALabelKeepsTheFocus_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("label");
        QTest::newRow("File, Chosen Filter") << 1 << "txtFileName" << "lblInfo(1)";
        QTest::newRow("File, Contents") << 1 << "txtContents" << "lblInfo(0)";
        QTest::newRow("Colour, Number:") << 2 << "txtColorNo" << "lblNumber";
        QTest::newRow("Font, Min Size:") << 3 << "txtFontMax" << "lblInfo(5)";
        QTest::newRow("Print, Printer:") << 4 << "cmdPrint" << "lblInfo(9)";
    }
    void clickOnALabelKeepsTheFocus()
    {
        QFETCH(int, page);
        QFETCH(QString, focused);
        QFETCH(QString, label);
        World world;
        world.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&world.window));
        qobject_cast<toolkit::TabStrip *>(world.window.control(QStringLiteral("tabContents")))->setSelectedIndex(page);
        QWidget *box = world.window.control(focused);
        QWidget *caption = world.window.control(label);
        // A row that names a control on another page fails here, before the focus checks could
        // give a misleading result.
        QVERIFY(box->isVisible() && caption->isVisible());

        if (qobject_cast<QAbstractButton *>(box))
            box->setFocus(Qt::TabFocusReason); // a click would press it
        else
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
        QCOMPARE(QApplication::focusWidget(), box);

        // Typing has to leave a button's caption as it was, so the caption is kept for that
        // comparison.
        const QString before = captionOf(box);
        // Digits, which the font size boxes take too.
        QTest::keyClicks(nullptr, QStringLiteral("12"));
        // None of the boxes holds 12 beforehand: txtFontMax starts with 28 and txtColorNo with
        // &H8000000F. Finding it means that the keys arrived.
        if (!qobject_cast<QAbstractButton *>(box))
            QVERIFY2(captionOf(box).contains(QStringLiteral("12")), qPrintable(captionOf(box)));
        else
            QCOMPARE(captionOf(box), before);
    }

    void windowItself()
    {
        World world;
        // Asked for here, so that the application font is checked after the controls of the hidden
        // pages have been made too.
        world.window.buildHiddenPages();
        // The window has the toolkit's face; the application's font, which Qt's own dialogs
        // and message boxes take, is left as it was.
        QCOMPARE(world.window.font(), toolkit::defaultFont());
        QCOMPARE(QGuiApplication::font(), m_applicationFont);
        // Comparing two fonts leaves out the resolve mask, which tells what was set explicitly, so
        // it is checked separately.
        QCOMPARE(QGuiApplication::font().resolveMask(), m_applicationFont.resolveMask());
        QCOMPARE(world.window.windowTitle(), QStringLiteral("Velmora Quillet Tester"));
        QCOMPARE(world.window.geometry(), toolkit::twipsToPixels(3375, 2115, 8655, 7095));
        const QPixmap icon = world.window.windowIcon().pixmap(16, 16);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(16, 16));
        // The installed icon's pixels, transparent corners and all.
        QCOMPARE(icon.toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(VELMORA_ICON_PNG)).convertToFormat(QImage::Format_ARGB32));
    }

    void tabsOfTheStrip()
    {
        World world;
        auto *strip = qobject_cast<toolkit::TabStrip *>(world.window.control(QStringLiteral("tabContents")));
        QVERIFY(strip);
        const QStringList captions{"File Dialog", "Colour Dialog", "Font Dialog", "Print Dialog"};
        // Compared to the letter, so the two spaces after "Colour Dialog," have to stay.
        const QStringList descriptions{
            "Demonstrates File Common Dialogs and Quick File Read/Write functions",
            "Demonstrates the Colour Dialog,  including serialisation of custom colours via the cINIFile class.",
            "Demonstrates the Font Dialog",
            "Demonstrates the Print and Page setup Dialogs",
        };
        QCOMPARE(strip->count(), 4);
        // The strip counts its tabs from 1 and the lists count from 0, so tab 1 goes with
        // captions.at(0).
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(strip->caption(i), captions.at(i - 1));
            QCOMPARE(strip->description(i), descriptions.at(i - 1));
        }
        QCOMPARE(strip->selectedIndex(), 1);
    }

    void kindsDetails()
    {
        World world;
        auto picture = [&](const char *name) {
            return qobject_cast<toolkit::PictureBox *>(world.window.control(QString::fromLatin1(name)));
        };
        // The pages have neither a frame nor AutoRedraw. Of the pictures on them, picColor has a
        // frame without AutoRedraw, and picFontSample has both.
        for (const char *page : {"picTab(0)", "picTab(1)", "picTab(2)", "picTab(3)"}) {
            QCOMPARE(picture(page)->frameShape(), QFrame::NoFrame);
            QVERIFY(!picture(page)->AutoRedraw());
        }
        QVERIFY(picture("picColor")->frameShape() != QFrame::NoFrame);
        QVERIFY(!picture("picColor")->AutoRedraw());
        QVERIFY(picture("picFontSample")->frameShape() != QFrame::NoFrame);
        QVERIFY(picture("picFontSample")->AutoRedraw());
        for (const char *box : {"txtContents", "txtINIFile"})
            QCOMPARE(qobject_cast<QAbstractScrollArea *>(world.window.control(QString::fromLatin1(box)))->verticalScrollBarPolicy(),
                     Qt::ScrollBarAlwaysOn);
    }

    // Choosing one option has to clear the other with no further call. Both directions are tried,
    // starting from the first option, which is the one chosen at start-up.
    void optionButtonsFormOneGroup()
    {
        World world;
        auto *form = qobject_cast<QRadioButton *>(world.window.control(QStringLiteral("optType(0)")));
        auto *screen = qobject_cast<QRadioButton *>(world.window.control(QStringLiteral("optType(1)")));
        QVERIFY(form->isChecked());
        QVERIFY(!screen->isChecked());
        screen->click();
        QVERIFY(screen->isChecked());
        QVERIFY(!form->isChecked());
        form->click();
        QVERIFY(form->isChecked());
        QVERIFY(!screen->isChecked());
    }

    void resizingMovesNothing_data()
    {
        QTest::addColumn<QSize>("size");
        // Controls that the smaller window cuts off have to stay where they are, not move into
        // view.
        QTest::newRow("smaller") << QSize(200, 150);
        QTest::newRow("larger") << QSize(1000, 900);
    }

    void resizingMovesNothing()
    {
        QFETCH(QSize, size);
        World world;
        world.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        // Geometry is relative to the parent, so the places still compare equal if the window
        // itself is moved on the screen.
        QHash<QString, QRect> before;
        for (const Expected &e : Layout)
            before.insert(QString::fromLatin1(e.name), world.window.control(QString::fromLatin1(e.name))->geometry());
        world.window.resize(size);
        // The window system may apply a resize later, so the new size is waited for. Compared too
        // soon, the places would prove nothing.
        QTRY_COMPARE(world.window.size(), size);
        for (const Expected &e : Layout)
            QCOMPARE(world.window.control(QString::fromLatin1(e.name))->geometry(), before.value(QString::fromLatin1(e.name)));
    }
};

// Makes the QApplication that the windows, fonts and focus calls above rely on.
QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
