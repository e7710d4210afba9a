/*
 * Checks what assistive technology and keyboard users get from the main window: names, roles,
 * parent links, label relations, text access and Alt keys. The Controls table holds the expected
 * names and roles; one test checks each row against the live window, and another checks that the
 * window's own control table has no entry missing from it. Each test, and each data row, builds
 * its own World, so no selection, text or focus carries over. Most tests query the accessibility
 * interfaces without showing the window; only the access key test shows and activates it, because
 * shortcuts need an active window.
 */
#include "app/ftest.h"
#include "app/layout.h"
#include "../support/recordingdialog.h"
#include "../support/scriptedmessages.h"
#include "toolkit/tabstrip.h"
#include "toolkit/textbox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// What a screen reader must hear for each control, written down apart from the window's table.
struct Expected {
    // The name that fTest::control looks up; a member of a control array carries its index in
    // brackets.
    const char *control;
    QAccessible::Role role;
    const char *name;
};

// A control added to the window's table needs a row here too, or noControlWithoutAName fails.
// Labels keep their colon while the control they name drops it: lblInfo(3) reads "Colour:" and
// picColor reads "Colour".
constexpr Expected Controls[] = {
    // Qt names a tab list after its selected tab.
    {"tabContents", QAccessible::PageTabList, "File Dialog"},
    {"picTab(0)", QAccessible::Client, "File Dialog"},
    {"picTab(1)", QAccessible::Client, "Colour Dialog"},
    {"picTab(2)", QAccessible::Client, "Font Dialog"},
    {"picTab(3)", QAccessible::Client, "Print Dialog"},
    {"optType(0)", QAccessible::RadioButton, "Centre Hooked Dialogs to Form"},
    {"optType(1)", QAccessible::RadioButton, "Centre Hooked Dialogs to Screen"},
    {"cmdHelp", QAccessible::PushButton, "Help..."},
    {"lblInfo(2)", QAccessible::StaticText, "File Name"},
    {"txtFileName", QAccessible::EditableText, "File Name"},
    {"lblInfo(1)", QAccessible::StaticText, "Chosen Filter"},
    {"txtFilter", QAccessible::EditableText, "Chosen Filter"},
    {"lblInfo(0)", QAccessible::StaticText, "Contents"},
    {"txtContents", QAccessible::EditableText, "Contents"},
    {"cmdGlobal", QAccessible::PushButton, "Global Call"},
    {"cmdClassOpen", QAccessible::PushButton, "cCommonDialog call - Open"},
    {"cmdClassSave", QAccessible::PushButton, "cCommonDialog call - Save"},
    {"cmdMultiOpen", QAccessible::PushButton, "cCommonDialog call - Multi-Open"},
    {"cmdHookOpen", QAccessible::PushButton, "cCommonDialog call - Hooked Open"},
    {"lblInfo(3)", QAccessible::StaticText, "Colour:"},
    {"picColor", QAccessible::Graphic, "Colour"},
    {"lblNumber", QAccessible::StaticText, "Number:"},
    {"txtColorNo", QAccessible::EditableText, "Number"},
    {"txtINIFile", QAccessible::EditableText, "Custom colour set file"},
    {"cmdColor", QAccessible::PushButton, "Choose Color"},
    {"cmdLoadColours", QAccessible::PushButton, "Load Custom Colours..."},
    {"cmdSave", QAccessible::PushButton, "SaveCustom Colours..."},
    {"cmdColorHook", QAccessible::PushButton, "Hooked Choose Color"},
    {"lblInfo(4)", QAccessible::StaticText, "Font:"},
    {"picFontSample", QAccessible::Graphic, "Font"},
    {"lblInfo(5)", QAccessible::StaticText, "Min Size:"},
    {"txtFontMin", QAccessible::EditableText, "Min Size"},
    {"lblInfo(6)", QAccessible::StaticText, "Max Size:"},
    {"txtFontMax", QAccessible::EditableText, "Max Size"},
    {"cmdFont", QAccessible::PushButton, "Choose Font"},
    {"cmdFontHooked", QAccessible::PushButton, "Hooked Choose Font"},
    {"lblInfo(9)", QAccessible::StaticText, "Printer:"},
    {"cmdPrint", QAccessible::PushButton, "Print..."},
    {"cmdPrintSetup", QAccessible::PushButton, "Print Setup..."},
    {"cmdPageSetup", QAccessible::PushButton, "Page Setup..."},
    {"cmdPrintHook", QAccessible::PushButton, "Hooked Print Setup..."},
    {"cmdHookSetup", QAccessible::PushButton, "Hooked Page Setup..."},
};

// Member order matters: the window is built from the factory and the messages, so they are
// declared before it and destroyed after it.
struct World {
    doubles::RecordingFactory factory;
    doubles::ScriptedMessages messages;
    app::fTest window{factory, messages};

    QWidget *get(const QString &name) const { return window.control(name); }
};

// Where a screen reader lands on the control: where its focus goes, if it hands it on.
QAccessibleInterface *accessibleOf(QWidget *control)
{
    // A control with a focus proxy is judged by the proxy, whose role and name can differ from
    // those of the outer widget; tabsArePageTabs checks both sides for the tab strip.
    return QAccessible::queryAccessibleInterface(control->focusProxy() ? control->focusProxy() : control);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlNamedWithItsRole_data()
    {
        // The role travels as an int, which QFETCH and QCOMPARE handle without a registered
        // metatype.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        for (const Expected &e : Controls)
            QTest::newRow(e.control) << QString::fromLatin1(e.control) << int(e.role) << QString::fromUtf8(e.name);
    }

    void everyControlNamedWithItsRole()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        World world;
        QWidget *widget = world.get(control);
        QVERIFY(widget);
        QAccessibleInterface *iface = accessibleOf(widget);
        QVERIFY(iface && iface->isValid());
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);

        // Reachable from the window down: each step up is a parent that lists it as a child.
        QAccessibleInterface *top = QAccessible::queryAccessibleInterface(&world.window);
        QAccessibleInterface *step = iface;
        // Climbs until it meets the window's interface. Comparing pointers works because Qt caches
        // one interface per object. A missing parent fails the test at once, so the loop cannot
        // run past the top.
        while (step != top) {
            QAccessibleInterface *parent = step->parent();
            QVERIFY2(parent, "cut off from the window");
            QVERIFY(parent->indexOfChild(step) >= 0);
            step = parent;
        }
    }

    // Guards the completeness of Controls, which the data-driven test cannot do, as it sees only
    // the rows that are there.
    void noControlWithoutAName()
    {
        World world;
        // Used as a set: only the presence of a key counts.
        std::map<QString, bool> expected;
        for (const Expected &e : Controls)
            expected[QString::fromLatin1(e.control)] = true;
        for (const app::ControlEntry &entry : app::controlTable()) {
            const QString name = QString::fromLatin1(entry.name);
            QVERIFY2(expected.count(name), qPrintable(name + QStringLiteral(" has no expected name here")));
            // Not being empty is enough here; the exact text is compared in
            // everyControlNamedWithItsRole.
            QVERIFY(!accessibleOf(world.get(name))->text(QAccessible::Name).isEmpty());
        }
    }

    void tabsArePageTabs()
    {
        World world;
        QWidget *strip = world.get(QStringLiteral("tabContents"));
        // The strip itself has a fixed name, whatever tab is selected. The list behind its focus
        // proxy is the part that is renamed with the selection.
        QCOMPARE(QAccessible::queryAccessibleInterface(strip)->text(QAccessible::Name), QStringLiteral("Dialog pages"));
        QAccessibleInterface *list = accessibleOf(strip);
        QCOMPARE(list->parent()->object(), strip);
        // The strip counts from 1, so 3 selects the third caption, "Font Dialog". The picTab
        // controls count from 0, which makes the same page picTab(2).
        qobject_cast<toolkit::TabStrip *>(strip)->setSelectedIndex(3);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Font Dialog"));
        const QStringList captions{"File Dialog", "Colour Dialog", "Font Dialog", "Print Dialog"};
        QStringList tabs;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *tab = list->child(i);
            // Children with another role are skipped, so the comparison covers just the tabs, in
            // their order.
            if (tab->role() == QAccessible::PageTab)
                tabs << tab->text(QAccessible::Name);
        }
        QCOMPARE(tabs, captions);
    }

    void pagesDescribedAsTheirTabs()
    {
        World world;
        // The description is separate from the name: picTab(3) is named "Print Dialog" in Controls
        // and explains itself further here.
        QCOMPARE(QAccessible::queryAccessibleInterface(world.get(QStringLiteral("picTab(3)")))->text(QAccessible::Description),
                 QStringLiteral("Demonstrates the Print and Page setup Dialogs"));
    }

    void labelsAndTheirBuddies_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("buddy");
        QTest::newRow("File Name") << "lblInfo(2)" << "txtFileName";
        QTest::newRow("Chosen Filter") << "lblInfo(1)" << "txtFilter";
        QTest::newRow("Contents") << "lblInfo(0)" << "txtContents";
        QTest::newRow("Colour") << "lblInfo(3)" << "picColor";
        QTest::newRow("Number") << "lblNumber" << "txtColorNo";
        QTest::newRow("Font") << "lblInfo(4)" << "picFontSample";
        QTest::newRow("Min Size") << "lblInfo(5)" << "txtFontMin";
        QTest::newRow("Max Size") << "lblInfo(6)" << "txtFontMax";
        // An empty buddy means that the label must have none.
        QTest::newRow("Printer labels nothing") << "lblInfo(9)" << "";
    }

    void labelsAndTheirBuddies()
    {
        QFETCH(QString, label);
        QFETCH(QString, buddy);
        World world;
        auto *lbl = qobject_cast<QLabel *>(world.get(label));
        QVERIFY(lbl);
        // Compares widget pointers, so a buddy of the right kind but the wrong control fails as
        // well.
        QCOMPARE(lbl->buddy(), buddy.isEmpty() ? nullptr : world.get(buddy));
        if (buddy.isEmpty())
            return;
        // The box tells a screen reader which label names it.
        const auto relations = QAccessible::queryAccessibleInterface(world.get(buddy))->relations(QAccessible::Label);
        // Exactly one label may claim the control; a second one would leave its name ambiguous.
        QCOMPARE(relations.size(), 1);
        QCOMPARE(relations.first().first->object(), lbl);
    }

    // A screen reader reads the whole text of the window's multi-line boxes, line ends as
    // they are, and sets it.
    void multiLineBoxesReadAndSet_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Contents") << "txtContents";
        QTest::newRow("Custom colour set file") << "txtINIFile";
    }
    void multiLineBoxesReadAndSet()
    {
        QFETCH(QString, control);
        World world;
        auto *box = qobject_cast<toolkit::MultiLineTextBox *>(world.get(control));
        QVERIFY(box);
        // Mixes all three line ends in one text and makes it long: 13 characters up to the space
        // after l4, then 100000 more, 100013 in all. A box that normalised line ends or cut long
        // text would fail the comparisons below.
        const QString text = QStringLiteral("l1\r\nl2\nl3\rl4 ") + QString(100000, u'x');
        box->setText(text);
        QAccessibleInterface *reader = accessibleOf(box);
        QCOMPARE(reader->text(QAccessible::Value), text);
        // The text is read a second way, by character range. The count must cover the line ends as
        // stored, with \r\n as two characters, or the range would come out short.
        QAccessibleTextInterface *textReader = reader->textInterface();
        QVERIFY(textReader);
        QCOMPARE(textReader->text(0, textReader->characterCount()), text);
        // The opposite direction: text written through the interface must reach the box with its
        // \r\n intact.
        reader->setText(QAccessible::Value, QStringLiteral("set\r\nby a reader"));
        QCOMPARE(box->text(), QStringLiteral("set\r\nby a reader"));
    }

    // Tabs are numbered from 1, as the strip counts them. An empty target list marks a key whose
    // only owners sit on a page that is not showing; such a key must do nothing. The two options
    // and cmdHelp answer on each tab, so their keys can clash with those of the page: S has one
    // owner on the File tab and two on the Colour tab.
    void accessKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("targets");
        const auto row = [](const char *name, int tab, Qt::Key key, QStringList targets) {
            QTest::newRow(name) << tab << int(key) << targets;
        };
        row("File: G", 1, Qt::Key_G, {"cmdGlobal"});
        row("File: H", 1, Qt::Key_H, {"cmdHelp"});
        row("File: F", 1, Qt::Key_F, {"optType(0)"});
        row("File: S", 1, Qt::Key_S, {"optType(1)"});
        row("File: P of a hidden page", 1, Qt::Key_P, {});
        row("Colour: C", 2, Qt::Key_C, {"cmdColor"});
        row("Colour: L", 2, Qt::Key_L, {"cmdLoadColours"});
        row("Colour: S shared with the option", 2, Qt::Key_S, {"cmdSave", "optType(1)"});
        row("Colour: F", 2, Qt::Key_F, {"optType(0)"});
        row("Colour: H", 2, Qt::Key_H, {"cmdHelp"});
        row("Colour: G of a hidden page", 2, Qt::Key_G, {});
        row("Font: F shared with the option", 3, Qt::Key_F, {"cmdFont", "optType(0)"});
        row("Font: S", 3, Qt::Key_S, {"optType(1)"});
        row("Font: H", 3, Qt::Key_H, {"cmdHelp"});
        row("Print: P", 4, Qt::Key_P, {"cmdPrint"});
        row("Print: U shared", 4, Qt::Key_U, {"cmdPrintSetup", "cmdPrintHook"});
        row("Print: G shared", 4, Qt::Key_G, {"cmdPageSetup", "cmdHookSetup"});
        row("Print: H", 4, Qt::Key_H, {"cmdHelp"});
        row("Print: F", 4, Qt::Key_F, {"optType(0)"});
        row("Print: S", 4, Qt::Key_S, {"optType(1)"});
        row("Print: C of a hidden page", 4, Qt::Key_C, {});
    }

    // One owner of a key: Alt+key clicks it. Several: each press moves the focus to the next
    // of them and clicks none, so the user picks with the space bar.
    void accessKeys()
    {
        QFETCH(int, tab);
        QFETCH(int, key);
        QFETCH(QStringList, targets);
        World world;
        // The page is chosen before the window is shown, so that the focus and the active
        // shortcuts are those of that page from the start.
        qobject_cast<toolkit::TabStrip *>(world.get(QStringLiteral("tabContents")))->setSelectedIndex(tab);
        world.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&world.window));

        // Every button in the window is watched, not just the targets, so that a key which sets
        // off the wrong one is noticed. The spies are held by pointer because QSignalSpy cannot be
        // copied.
        std::map<QString, std::unique_ptr<QSignalSpy>> clicks;
        for (const app::ControlEntry &entry : app::controlTable()) {
            const QString name = QString::fromLatin1(entry.name);
            if (auto *button = qobject_cast<QAbstractButton *>(world.get(name)))
                clicks[name] = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
        }
        // Counts a button that is still held down as well as one already clicked: an animated
        // click emits clicked only after a short delay, and a count alone would miss a click that
        // has just begun.
        const auto pressedButtons = [&] {
            QStringList down;
            for (const auto &[name, spy] : clicks)
                if (qobject_cast<QAbstractButton *>(world.get(name))->isDown() || spy->count() > 0)
                    down << name;
            return down;
        };

        const auto press = [&] { QTest::keyClick(&world.window, Qt::Key(key), Qt::AltModifier); };
        if (targets.size() == 1) {
            press();
            // Retries for the same reason, as the click may arrive some time after the key.
            QTRY_COMPARE(clicks[targets.first()]->count(), 1);
            QCOMPARE(pressedButtons(), targets);
            // For an option button the click must also have selected it.
            if (auto *option = qobject_cast<QRadioButton *>(world.get(targets.first())))
                QVERIFY(option->isChecked());
            return;
        }

        // Remembered for the case without targets, where the focus must not move.
        QWidget *before = QApplication::focusWidget();
        QStringList focused;
        // One press per owner, and still one when there is no owner, to show that the key does
        // nothing. With cmdFont and optType(0) as targets, two presses must visit both.
        for (qsizetype i = 0; i < qMax<qsizetype>(targets.size(), 1); ++i) {
            press();
            // Checked after each press, so a click cannot hide behind a later change of focus.
            QCOMPARE(pressedButtons(), QStringList());
            if (!targets.isEmpty())
                focused << QApplication::focusWidget()->objectName();
        }
        if (targets.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), before);
            return;
        }
        // Where the round starts depends on the focus at the outset, so only the set of visited
        // controls is compared. Landing twice on the same control still fails, because its name
        // would appear twice and the other not at all.
        focused.sort();
        targets.sort();
        QCOMPARE(focused, targets);
    }
};

// Supplies a main function that creates the QApplication the widgets need and runs the private
// slots as tests.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
