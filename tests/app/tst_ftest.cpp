/*
 * Builds a real app::fTest window on a recording dialog factory and scripted message boxes, then
 * checks what start-up, tab switching, the buttons and the events of the hooked dialog object do.
 * World holds the three together: a test acts on a control or raises an event, then reads the
 * factory's log, the messages and the count of live dialog objects. That count carries over from
 * one test to the next, so init() demands that it is back at zero. Two factories defined here make
 * a dialog fail at one chosen point.
 */
#include "../support/imagetesting.h"
#include "app/ftest.h"
#include "../support/recordingdialog.h"
#include "../support/scriptedmessages.h"
#include "toolkit/picturebox.h"
#include "toolkit/tabstrip.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAccessible>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <array>
#include <memory>
#include <quillet/testing/objectcount.h>

using imagetesting::inkBounds;

using doubles::Outcome;

namespace {

// The member order counts: the window is given the factory and the messages, so both have to be
// built before it and destroyed after it.
struct World {
    doubles::RecordingFactory factory;
    doubles::ScriptedMessages messages;
    app::fTest window{factory, messages};

    // Finds a control by name and casts it. The result is null when the control is of another
    // class, and most callers use it unchecked, so the type asked for has to match.
    template <class T>
    T *get(const char *name) const
    {
        return qobject_cast<T *>(window.control(QString::fromLatin1(name)));
    }
    toolkit::PictureBox *page(int i) const { return get<toolkit::PictureBox>(qPrintable(QStringLiteral("picTab(%1)").arg(i))); }
    toolkit::TabStrip *strip() const { return get<toolkit::TabStrip>("tabContents"); }
    // Asks isHidden(), not isVisible(): until the window is shown its children are not visible,
    // yet a page that is not hidden itself still counts here. So this also works in tests that do
    // not show the window.
    QStringList visiblePages() const
    {
        QStringList shown;
        for (int i = 0; i < 4; ++i)
            if (!page(i)->isHidden())
                shown << page(i)->objectName();
        return shown;
    }
    void showWindow()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // index counts from 1 as the strip does, while QTabBar counts from 0, so clickTab(1) hits the
    // centre of tabRect(0).
    void clickTab(int index)
    {
        QTabBar *bar = strip()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index - 1).center());
    }
};

// Notes, at every show and hide of a page, how many pages are still up.
class PageWatcher : public QObject {
public:
    explicit PageWatcher(const World &world) : m_world(world)
    {
        for (int i = 0; i < 4; ++i)
            world.page(i)->installEventFilter(this);
    }
    int changes = 0;
    // Starts at the number of pages, the highest count possible, so a noted event can lower it but
    // not raise it.
    int fewestShown = 4;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends these two events after the page's own state has changed, so visiblePages()
        // already counts the change. Hiding the old page first would give 0 here; showing the new
        // one first gives 2, then 1.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            ++changes;
            fewestShown = std::min(fewestShown, int(m_world.visiblePages().size()));
        }
        return false;
    }

private:
    const World &m_world;
};


// A component whose CentreDialog fails, as the real one does for a handle it does not know.
class FailingCentreFactory : public doubles::RecordingFactory {
public:
    class Dialog : public doubles::RecordingDialog {
    public:
        using RecordingDialog::RecordingDialog;
        void CentreDialog(quillet::WindowHandle, const quillet::CentreTarget &) override
        {
            throw quillet::NumberedError(quillet::err::UnknownWindowHandle);
        }
    };
    quillet::DialogRef createDialog() override { return std::make_shared<Dialog>(std::make_shared<doubles::Recorder>()); }
};

// A component that cannot make the window's first dialog object, m_cHookDlg.
class NoHookFactory : public doubles::RecordingFactory {
public:
    quillet::DialogRef createDialog() override
    {
        // The count goes up before the throw, so the first call fails and later ones go through to
        // the recording factory.
        if (m_refused++ == 0)
            throw quillet::NumberedError(quillet::err::NotAvailable);
        return RecordingFactory::createDialog();
    }

private:
    int m_refused = 0;
};

} // namespace

class FTestTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init() before each test function and data row, so a dialog object left alive by
    // one test is caught at the start of the next.
    void init() { QCOMPARE(quillet::testing::liveDialogObjects(), 0); }

    void startUpStacksThePagesAndShowsFile()
    {
        World world;
        const QRect pageRect = toolkit::twipsToPixels(60, 420, 8235, 5955);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(world.page(i)->geometry(), pageRect);
        QCOMPARE(world.visiblePages(), QStringList{"picTab(0)"});

        // Pages 1 to 3 were brought to the front, in that order; page 0 was left where it was.
        QStringList stacking;
        // For widgets, children() is in stacking order and raise() moves a widget to its end, so
        // the last name is the one in front. Children without a name are skipped.
        for (QObject *child : world.window.children())
            if (!child->objectName().isEmpty())
                stacking << child->objectName();
        QCOMPARE(stacking, (QStringList{"tabContents", "picTab(0)", "optType(0)", "optType(1)", "cmdHelp",
                                        "picTab(1)", "picTab(2)", "picTab(3)"}));
    }

    void startUpMakesTheHookedObjectAndSetsNothingOnIt()
    {
        World world;
        QVERIFY(world.window.hookDialog());
        QCOMPARE(world.factory.recorder().created, 1);
        QCOMPARE(quillet::testing::liveDialogObjects(), 1);
        QCOMPARE(world.factory.log(), QStringList());
        QVERIFY(world.messages.shown.isEmpty());
    }

    void startUpShowsTheColourNumber()
    {
        World world;
        QCOMPARE(uint32_t(world.get<toolkit::PictureBox>("picColor")->backColor()), 0x8000000Fu);
        QCOMPARE(world.get<toolkit::TextBox>("txtColorNo")->text(), QStringLiteral("&H8000000F"));
    }

    // The pages behind the first may come after the window's first frame, but they come by
    // themselves, with what the load event shows on them, though nothing asks for them.
    void hiddenPagesComeWithTheirLoadContents()
    {
        World world;
        world.showWindow();
        toolkit::TextBox *number = nullptr;
        // findChild() looks in the object tree as it stands, so the search does not go through the
        // window's control(). QTRY_VERIFY repeats it while events run, until the page has come or
        // the wait times out.
        QTRY_VERIFY((number = world.window.findChild<toolkit::TextBox *>(QStringLiteral("txtColorNo"))));
        QCOMPARE(number->text(), QStringLiteral("&H8000000F"));
        auto *sample = world.window.findChild<toolkit::PictureBox *>(QStringLiteral("picFontSample"));
        QVERIFY(sample);
        QVERIFY(!inkBounds(sample->image(), quillet::toQColor(sample->backColor(), sample->palette())).isEmpty());
    }

    // A screen reader that comes before the window was first shown finds every control.
    void accessibilityClientFindsTheHiddenPages()
    {
        World world;
        QAccessible::setActive(true);
        // The window was not shown and no event loop runs after setActive(), so the hidden pages
        // have to be in place by the time of this search.
        auto *number = world.window.findChild<toolkit::TextBox *>(QStringLiteral("txtColorNo"));
        // Turned off before the checks: a failed QVERIFY returns at once and would leave
        // accessibility on for the tests that follow.
        QAccessible::setActive(false);
        QVERIFY(number);
        QCOMPARE(number->text(), QStringLiteral("&H8000000F"));
    }

    void startUpDrawsOneSampleLineAtTheTopLeft()
    {
        World world;
        toolkit::PictureBox *sample = world.get<toolkit::PictureBox>("picFontSample");
        const QColor background = quillet::toQColor(sample->backColor(), sample->palette());
        const QFontMetrics metrics(sample->fontObject()->font());
        const QImage first = sample->image().copy();
        const QRect ink = inkBounds(first, background);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() < 4 && ink.top() < metrics.height(), "the line starts at the top-left");
        QVERIFY2(ink.bottom() < metrics.height(), "nothing below the first line");
        // The whole sentence, not a cut-off piece of it.
        QVERIFY(ink.width() >= metrics.horizontalAdvance(QStringLiteral("The Force is Strong")) - 4);

        // Two more draws have to give the same pixels and leave the position one line down, not
        // three: a draw starts afresh at the top-left and adds nothing to the last one.
        world.window.DrawFontSample();
        world.window.DrawFontSample();
        QCOMPARE(sample->image(), first);
        QCOMPARE(sample->drawingPosition(), QPoint(0, metrics.height()));
    }

    void showColorNumber_data()
    {
        QTest::addColumn<uint>("backColor");
        QTest::addColumn<QString>("shown");
        // The number is hex with at least six digits, so 255, which is FF, is padded to 0000FF.
        // Red sits in the lowest byte, which makes pure blue 16711680, or FF0000. Longer values
        // keep their extra digits.
        QTest::newRow("black") << 0u << "&H000000";
        QTest::newRow("pure red") << 255u << "&H0000FF";
        QTest::newRow("pure blue") << 16711680u << "&HFF0000";
        QTest::newRow("0x123456") << 0x123456u << "&H123456";
        QTest::newRow("seven digits, not cut") << 0x1000000u << "&H1000000";
        QTest::newRow("system colour reference") << 0x8000000Fu << "&H8000000F";
    }

    void showColorNumber()
    {
        QFETCH(uint, backColor);
        QFETCH(QString, shown);
        World world;
        auto *number = world.get<toolkit::TextBox>("txtColorNo");
        number->setText(QStringLiteral("typed by the user"));
        world.get<toolkit::PictureBox>("picColor")->setBackColor(quillet::ColorRef(backColor));
        world.window.ShowColorNumber();
        QCOMPARE(number->text(), shown);
    }

    void tabSwitching_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Sixteen pairs, among them the four where the tab clicked is already the current one and
        // its page has to stay up.
        for (int from = 1; from <= 4; ++from)
            for (int to = 1; to <= 4; ++to)
                QTest::addRow("%d to %d", from, to) << from << to;
    }

    void tabSwitching()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        World world;
        world.showWindow();
        world.clickTab(from);
        QCOMPARE(world.visiblePages(), QStringList{QStringLiteral("picTab(%1)").arg(from - 1)});

        // Made after the first click, so it notes the changes of the second click alone.
        PageWatcher watcher(world);
        world.clickTab(to);
        QCOMPARE(world.strip()->selectedIndex(), to);
        QCOMPARE(world.visiblePages(), QStringList{QStringLiteral("picTab(%1)").arg(to - 1)});
        QVERIFY2(watcher.fewestShown >= 1, "all pages were hidden during the switch");
        // A real switch shows one page and hides another, so at least two changes. A click on the
        // current tab need not make any.
        if (from != to)
            QVERIFY(watcher.changes >= 2);
        QVERIFY(world.page(to - 1)->isVisible());
    }

    // The window has held one dialog object since start-up, so the counts run one ahead of the
    // clicks: two made after the first, three after the second. The live count drops back to 1
    // after a click, so the help object does not outlive its handler.
    void helpUsesAFreshObjectEachClick()
    {
        World world;
        auto *help = world.get<QPushButton>("cmdHelp");
        const QStringList oneClick{"HelpCommand=11", "HelpFile=\"C:\\WINNT\\HELP\\WORDPAD.HLP\"", "ShowHelp"};
        // Minus one is no possible count, so the comparison with 2 fails if the callback below was
        // not run.
        int liveDuringShow = -1;
        Outcome watch;
        watch.during = [&](quillet::cCommonDialog &) { liveDuringShow = quillet::testing::liveDialogObjects(); };
        world.factory.script(watch);

        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(world.factory.log(), oneClick);
        QCOMPARE(world.factory.recorder().created, 2);
        QCOMPARE(liveDuringShow, 2);
        QCOMPARE(quillet::testing::liveDialogObjects(), 1);

        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(world.factory.log(), oneClick + oneClick);
        QCOMPARE(world.factory.recorder().created, 3);
        QCOMPARE(quillet::testing::liveDialogObjects(), 1);
        QVERIFY(world.messages.shown.isEmpty());
    }

    // An error out of a handler that traps nothing ends up in the window's one guard.
    void errorsEscapingAHandlerReachTheGuard_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("an error") << 53 << QStringList{"Error: File not found"};
        // A cancel is a numbered error too, but the guard drops it without a message.
        QTest::newRow("a cancel") << 20001 << QStringList{};
    }

    void errorsEscapingAHandlerReachTheGuard()
    {
        QFETCH(int, number);
        QFETCH(QStringList, shown);
        World world;
        world.factory.script(Outcome::error(number, quillet::errorDescription(number)));
        QTest::mouseClick(world.get<QPushButton>("cmdHelp"), Qt::LeftButton);
        QCOMPARE(world.messages.shown, shown);
        // Back to the hooked object alone: the help object is released when its handler is left by
        // an error as well.
        QCOMPARE(quillet::testing::liveDialogObjects(), 1);
    }

    void closeReleasesTheHookedObject()
    {
        {
            // The first checks run while the window object still exists, so it is closing, not
            // destruction, that releases the dialog. The check after the block sees that
            // destruction leaves the count at zero.
            World world;
            world.showWindow();
            QVERIFY(world.window.close());
            QCOMPARE(world.window.hookDialog(), nullptr);
            QCOMPARE(quillet::testing::liveDialogObjects(), 0);
            QVERIFY(world.messages.asked.isEmpty());
            QVERIFY(world.messages.shown.isEmpty());
        }
        QCOMPARE(quillet::testing::liveDialogObjects(), 0);
    }

    // Without m_cHookDlg a hooked command reports that it cannot run; nothing else happens.
    void hookedCommandsWithoutTheHookedObject_data()
    {
        QTest::addColumn<bool>("startUpFailed"); // else the window was closed
        QTest::addColumn<QString>("button");
        for (const char *button : {"cmdHookOpen", "cmdColorHook", "cmdFontHooked", "cmdPrintHook", "cmdHookSetup"}) {
            QTest::addRow("start-up failed, %s", button) << true << button;
            QTest::addRow("closed, %s", button) << false << button;
        }
    }

    void hookedCommandsWithoutTheHookedObject()
    {
        QFETCH(bool, startUpFailed);
        QFETCH(QString, button);
        NoHookFactory refusing;
        doubles::RecordingFactory recording;
        // A reference, not a copy: a copy would be a plain RecordingFactory and lose the
        // createDialog() of NoHookFactory.
        doubles::RecordingFactory &factory = startUpFailed ? refusing : recording;
        doubles::ScriptedMessages messages;
        app::fTest window(factory, messages);
        if (!startUpFailed)
            QVERIFY(window.close());
        QCOMPARE(window.hookDialog(), nullptr);
        // Drops whatever start-up or closing has shown, so the list checked below holds the
        // click's message alone.
        messages.shown.clear();

        // click() needs no visible button, and the window is not shown here.
        qobject_cast<QAbstractButton *>(window.control(button))->click();
        QCOMPARE(messages.shown, QStringList{"Error: This dialog is not available"});
        QCOMPARE(factory.log(), QStringList());
        QCOMPARE(quillet::testing::liveDialogObjects(), 0);
    }

    void afterCloseTheWindowHearsNoMoreEvents()
    {
        World world;
        // Keeps the dialog alive past close(), so that events can still be raised on it.
        const quillet::DialogRef kept = world.window.hookDialog();
        QVERIFY(world.window.close());
        kept->setHookDialog(true);
        doubles::raiseInitDialog(*kept, 5);
        QCOMPARE(doubles::raiseDialogOK(*kept), false);
        // True is logged as -1. A CentreDialog entry here would mean that the window still handled
        // the raised InitDialog.
        QCOMPARE(world.factory.log(), QStringList{"HookDialog=-1"});
        QVERIFY(world.messages.asked.isEmpty());
    }

    void initDialogCentresAsTheOptionsSay()
    {
        World world;
        const quillet::DialogRef hook = world.window.hookDialog();
        hook->setHookDialog(true);
        // setHookDialog() logs an entry of its own, so the log is emptied to leave the centring
        // calls alone in it.
        world.factory.log().clear();

        // 0x10004 is 65540 and 0x10008 is 65544. Both need more than 16 bits, so a handle cut to
        // 16 would be logged as 4 or 8.
        doubles::raiseInitDialog(*hook, 0x10004);
        world.get<QRadioButton>("optType(1)")->click();
        doubles::raiseInitDialog(*hook, 0x10008);
        world.get<QRadioButton>("optType(0)")->click();
        doubles::raiseInitDialog(*hook, 12);
        QCOMPARE(world.factory.log(), (QStringList{"CentreDialog(65540, Window)", "CentreDialog(65544, Screen)",
                                                   "CentreDialog(12, Window)"}));
    }

    void initDialogTrapsNothing()
    {
        FailingCentreFactory factory;
        doubles::ScriptedMessages messages;
        app::fTest window(factory, messages);
        try {
            // The handler is called directly, not by raising the event, so its error comes
            // straight to this test.
            window.m_cHookDlg_InitDIalog(7);
            QFAIL("the error did not reach the caller");
        } catch (const quillet::NumberedError &e) {
            QCOMPARE(e.number(), int(quillet::err::UnknownWindowHandle));
        }
        QVERIFY(messages.shown.isEmpty());
    }

    void dialogOKAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("arriving");
        QTest::addColumn<bool>("leaving");
        // The flag comes out true if it came in true or the answer is No. Yes does not clear a
        // refusal that was already there.
        QTest::newRow("No refuses") << false << false << true;
        QTest::newRow("No keeps a refusal") << false << true << true;
        QTest::newRow("Yes lets it go") << true << false << false;
        QTest::newRow("Yes leaves a refusal alone") << true << true << true;
    }

    void dialogOKAsks()
    {
        QFETCH(bool, yes);
        QFETCH(bool, arriving);
        QFETCH(bool, leaving);
        World world;
        world.messages.answers.push_back(yes);
        bool bCancel = arriving;
        world.window.m_cHookDlg_DialogOK(bCancel);
        QCOMPARE(bCancel, leaving);
        QCOMPARE(world.messages.asked, QStringList{"Are you sure you want to choose this file?"});
    }

    void dialogOKThroughTheHookedObject()
    {
        World world;
        const quillet::DialogRef hook = world.window.hookDialog();
        hook->setHookDialog(true);
        // Used in order: No makes the first OK come back true, meaning refused, and Yes makes the
        // second come back false. The first refusal does not carry over.
        world.messages.answers = {false, true};
        QCOMPARE(doubles::raiseDialogOK(*hook), true);
        QCOMPARE(doubles::raiseDialogOK(*hook), false);
        QCOMPARE(world.messages.asked.size(), 2);
    }

    void otherEventsChangeNothing()
    {
        World world;
        const quillet::DialogRef hook = world.window.hookDialog();
        hook->setHookDialog(true);
        world.factory.log().clear();
        // A deep copy taken before the events, so that drawing caused by one of them could not
        // change it as well.
        const QImage sample = world.get<toolkit::PictureBox>("picFontSample")->image().copy();
        doubles::raiseDialogClose(*hook);
        doubles::raiseFileChange(*hook, 4);
        doubles::raiseFolderChange(*hook, 4);
        doubles::raiseTypeChange(*hook, 4);
        QCOMPARE(world.factory.log(), QStringList());
        QVERIFY(world.messages.asked.isEmpty());
        QVERIFY(world.messages.shown.isEmpty());
        QCOMPARE(world.visiblePages(), QStringList{"picTab(0)"});
        QCOMPARE(world.get<toolkit::TextBox>("txtColorNo")->text(), QStringLiteral("&H8000000F"));
        QCOMPARE(world.get<toolkit::PictureBox>("picFontSample")->image(), sample);
    }
};

// Makes the QApplication that widgets need. The moc output is included below because the class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(FTestTest)
#include "tst_ftest.moc"
