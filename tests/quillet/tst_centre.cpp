/*
 * Exercises CentreDialog by placing real dialogs on a window or on the screen and comparing frame
 * centres, then checks that unusable handles and targets raise a numbered error. One long-lived
 * window, placed once in initTestCase, serves as the window to centre on. Data rows choose the
 * target with a bool, which target() turns into the argument and targetFrame() into the rectangle
 * expected, so those two must stay in step. The hooked test reaches CentreDialog from inside the
 * dialog's own start through CentringEvents; the others call it directly.
 */
#include <quillet/commondialog.h>
#include "quillet/dialogsupport.h"
#include <quillet/runtimeobjects.h>

#include <QDialog>
#include <QtTest>

using quillet::CentreTarget;

namespace {

// Centred to within the pixel that halving an odd size leaves over.
bool centredOn(const QRect &frame, const QRect &on)
{
    // QRect::center() rounds to whole pixels. A 300-wide rectangle at x 20 has its centre at 169,
    // and so has a 160-wide one at x 90; starting at 91 instead gives 170, which still passes.
    const QPoint offset = frame.center() - on.center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Handles a hooked dialog's start as the tester's window does: centre it on a target.
class CentringEvents : public quillet::DialogEvents {
public:
    // Keeps a reference to the component, so the component must outlive this subscriber.
    CentringEvents(quillet::cCommonDialog &dialog, CentreTarget target) : m_dialog(dialog), m_target(target) {}
    void DialogClose() override {}
    void DialogOK(bool &) override {}
    void FileChange(quillet::WindowHandle) override {}
    void FolderChange(quillet::WindowHandle) override {}
    // Centres through the component that raised the event, using the handle the event carries.
    void InitDIalog(quillet::WindowHandle hDlg) override { m_dialog.CentreDialog(hDlg, m_target); }
    void TypeChange(quillet::WindowHandle) override {}

private:
    quillet::cCommonDialog &m_dialog;
    CentreTarget m_target;
};

} // namespace

class CentreTest : public QObject {
    Q_OBJECT
private:
    // Off the screen's centre, so that centring on it and on the screen differ.
    QWidget m_window;

    // The window is measured by its frame, as the dialog is, so that title bar and borders count
    // on both sides of the comparison.
    QRect targetFrame(bool onScreen) const
    {
        return onScreen ? quillet::ScreenObject::instance().geometry() : m_window.frameGeometry();
    }
    CentreTarget target(bool onScreen)
    {
        if (onScreen)
            return &quillet::ScreenObject::instance();
        return &m_window;
    }

private slots:
    void initTestCase()
    {
        // These numbers put the centre of the client area at 169,129. The frame is settled only
        // once the window is up, hence the wait before it is compared with the screen.
        m_window.setGeometry(20, 30, 300, 200);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QVERIFY(!centredOn(m_window.frameGeometry(), quillet::ScreenObject::instance().geometry()));
    }

    // The 161x91 rows leave half a pixel over on an even-sized target. The 500x400 row does not
    // fit the 300x200 window: centring needs an x near -80, and holding the dialog at 0 would miss
    // the centre by about 80 pixels.
    void centresTheFrame_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QSize>("size");
        QTest::newRow("window, shown") << false << true << QSize(160, 90);
        QTest::newRow("window, not shown yet") << false << false << QSize(161, 91);
        QTest::newRow("window, larger than it") << false << true << QSize(500, 400);
        QTest::newRow("screen, shown") << true << true << QSize(160, 90);
        QTest::newRow("screen, not shown yet") << true << false << QSize(161, 91);
    }

    void centresTheFrame()
    {
        QFETCH(bool, onScreen);
        QFETCH(bool, shown);
        QFETCH(QSize, size);
        QDialog dialog;
        dialog.resize(size);
        // Without this step the dialog has its size from resize() but has never been on screen,
        // and centring must work from that alone.
        if (shown) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        quillet::CommonDialog component;
        component.CentreDialog(quillet::HandleTable::instance().handleOf(&dialog), target(onScreen));
        QVERIFY2(centredOn(dialog.frameGeometry(), targetFrame(onScreen)),
                 qPrintable(describe(dialog.frameGeometry()) + QStringLiteral(" on ") + describe(targetFrame(onScreen))));
    }

    void childOfTheWindowStandsForTheWindow()
    {
        auto *child = new QWidget(&m_window);
        // The child sits in the window's corner with its centre at 4,4, far from the window's own,
        // so centring on the child itself would fail the check.
        child->setGeometry(0, 0, 10, 10);
        QDialog dialog;
        dialog.resize(100, 50);
        quillet::CommonDialog component;
        component.CentreDialog(quillet::HandleTable::instance().handleOf(&dialog), CentreTarget(child));
        QVERIFY(centredOn(dialog.frameGeometry(), m_window.frameGeometry()));
        delete child;
    }

    // The dialog's own placement on first show must not undo the centring done at its start.
    void hookedDialogStaysWhereItsStartPutIt_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("window") << false;
        QTest::newRow("screen") << true;
    }

    void hookedDialogStaysWhereItsStartPutIt()
    {
        QFETCH(bool, onScreen);
        // Order matters here: locals are destroyed in reverse, so the dialog goes first, while the
        // subscriber and the component it uses still exist.
        quillet::CommonDialog component;
        component.setHookDialog(true);
        CentringEvents events(component, target(onScreen));
        component.subscribe(&events);
        quillet::HookedDialog<QDialog> dialog(component);
        dialog.resize(120, 80);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(centredOn(dialog.frameGeometry(), targetFrame(onScreen)), qPrintable(describe(dialog.frameGeometry())));
    }

    void badHandleOrTargetRaises_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<bool>("nullWindow");
        QTest::addColumn<int>("error");
        QTest::newRow("no handle") << 0 << false << int(quillet::err::UnknownWindowHandle);
        QTest::newRow("handle never issued") << 0x7FFFFFF0 << false << int(quillet::err::UnknownWindowHandle);
        // A handle of -1 makes the test put in the live dialog's real handle, which is not known
        // when the rows are built. With a good handle, the null window is the one thing left to
        // complain about.
        QTest::newRow("no window to centre on") << -1 << true << int(quillet::err::BadArgument);
    }

    void badHandleOrTargetRaises()
    {
        QFETCH(int, handle);
        QFETCH(bool, nullWindow);
        QFETCH(int, error);
        QDialog dialog;
        if (handle == -1)
            handle = quillet::HandleTable::instance().handleOf(&dialog);
        // Taken before the call, to show that a refused call has not moved the dialog.
        const QPoint before = dialog.pos();
        quillet::CommonDialog component;
        try {
            component.CentreDialog(handle, nullWindow ? CentreTarget(static_cast<QWidget *>(nullptr)) : target(false));
            QFAIL("no error raised");
        } catch (const quillet::NumberedError &e) {
            QCOMPARE(e.number(), error);
            QVERIFY(!e.description().isEmpty());
        }
        QCOMPARE(dialog.pos(), before);
    }

    // The handle was issued properly but its dialog is gone, so the lookup must notice the
    // deletion and not return a dangling widget. The screen is a valid target, which leaves the
    // handle as the cause of the error.
    void deadDialogsHandleRaises()
    {
        auto *dialog = new QDialog;
        const auto handle = quillet::HandleTable::instance().handleOf(dialog);
        delete dialog;
        quillet::CommonDialog component;
        try {
            component.CentreDialog(handle, target(true));
            QFAIL("no error raised");
        } catch (const quillet::NumberedError &e) {
            QCOMPARE(e.number(), int(quillet::err::UnknownWindowHandle));
        }
    }
};

QTEST_MAIN(CentreTest)
#include "tst_centre.moc"
