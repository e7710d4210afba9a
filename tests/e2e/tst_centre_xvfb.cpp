// A hooked dialog sized by its layout, centred from its start hook, on an X server of the
// test's own with no window manager, so that the server takes each configure as sent. Until
// it is mapped, Qt's native window keeps the size it was created with; the centring must not
// send that size to the server, or a window manager framing the dialog maps it shrunk.
// Last, under openbox: a dialog centred on a window shown a moment before, which openbox
// places only as it maps it.

#include "windowmanager.h"
#include "xvfbserver.h"
#include "xwindow.h"

#include <quillet/commondialog.h>
#include "quillet/dialogsupport.h"
#include <quillet/runtimeobjects.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

xcb_connection_t *x11Connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The size the X server has for a window, asked of the server itself.
std::optional<QSize> serverSize(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window->winId())), nullptr);
    if (!reply)
        return std::nullopt;
    const QSize size(reply->width, reply->height);
    std::free(reply);
    return size;
}

// A dialog whose size comes from its layout only, as the component's own dialogs' does.
class LaidOutDialog : public QDialog {
public:
    explicit LaidOutDialog(QWidget *owner) : QDialog(owner)
    {
        auto *content = new QLabel(QStringLiteral("laid out"), this);
        content->setMinimumSize(420, 260);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(content);
    }
};

// Centres the dialog at its start, then notes what size the server has for it at that moment.
class CentringEvents : public quillet::DialogEvents {
public:
    CentringEvents(quillet::cCommonDialog &object, QWidget *owner) : m_object(object), m_owner(owner) {}
    void DialogClose() override {}
    void DialogOK(bool &) override {}
    void FileChange(quillet::WindowHandle) override {}
    void FolderChange(quillet::WindowHandle) override {}
    void TypeChange(quillet::WindowHandle) override {}
    void InitDIalog(quillet::WindowHandle hDlg) override
    {
        if (m_owner)
            m_object.CentreDialog(hDlg, m_owner.data());
        else
            m_object.CentreDialog(hDlg, &quillet::ScreenObject::instance());
        dialog = quillet::HandleTable::instance().widget(hDlg);
        qtSize = dialog->size();
        onServer = serverSize(dialog);
    }

    QPointer<QWidget> dialog;
    QSize qtSize;
    std::optional<QSize> onServer;

private:
    quillet::cCommonDialog &m_object;
    QPointer<QWidget> m_owner;
};

} // namespace

class TestCentreXvfb : public QObject {
    Q_OBJECT

private slots:
    // An owned dialog's native window is made 100x30, one without an owner 640x480.
    void centringSendsTheLaidOutSize_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("owned, centred on its owner") << true;
        QTest::newRow("no owner, centred on the screen") << false;
    }

    void centringSendsTheLaidOutSize()
    {
        QFETCH(bool, owned);
        QWidget owner;
        owner.setGeometry(40, 50, 500, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        quillet::CommonDialog object;
        object.setHookDialog(true);
        CentringEvents events(object, owned ? &owner : nullptr);
        object.subscribe(&events);
        quillet::HookedDialog<LaidOutDialog> dialog(object, owned ? &owner : nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QVERIFY2(events.dialog == &dialog, "the start hook did not run");
        QVERIFY(events.onServer);
        QCOMPARE(*events.onServer, events.qtSize);
        QVERIFY(events.qtSize.width() >= 420 && events.qtSize.height() >= 260);
        QCOMPARE(serverSize(&dialog), std::optional<QSize>(dialog.size()));
        QCOMPARE(dialog.size(), events.qtSize);
    }

    // A program shows its window and at once a hooked dialog that centres itself on it. The
    // window manager places the window only as it maps it, after the centring: the dialog
    // must end centred on where the window is then, frames and all.
    void centredOnAWindowJustShown()
    {
        e2e::WindowManager windowManager;
        std::string error;
        QVERIFY2(windowManager.start(qgetenv("DISPLAY").toStdString(),
                                     QDir::currentPath().toStdString() + "/openbox-centre.log", error),
                 error.c_str());
        // A window on the screen's left half first, so that openbox puts the next one off the
        // screen's centre.
        QWidget occupier;
        occupier.setGeometry(0, 0, 600, 900);
        occupier.show();
        QVERIFY(QTest::qWaitForWindowExposed(&occupier));
        QWidget owner;
        owner.resize(500, 400);
        owner.show();
        quillet::CommonDialog object;
        object.setHookDialog(true);
        CentringEvents events(object, &owner);
        object.subscribe(&events);
        quillet::HookedDialog<LaidOutDialog> dialog(object, &owner);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(events.dialog == &dialog, "the start hook did not run");

        // The frames as the user sees them, read once the window manager has framed both.
        xcb_connection_t *connection = x11Connection();
        const auto frameOf = [connection](QWidget *window) {
            const auto native = xcb_window_t(window->winId());
            const xcb_window_t frame = e2e::outermost(connection, native);
            return frame != native && e2e::isViewable(connection, native) ? e2e::onRoot(connection, frame) : QRect();
        };
        const auto offCentre = [&] {
            const QRect a = frameOf(&dialog);
            const QRect b = frameOf(&owner);
            if (a.isEmpty() || b.isEmpty())
                return QSize(-1, -1);
            // Integer centring leaves half a pixel where the sizes differ by an odd number.
            return QSize(std::abs((a.left() + a.right()) - (b.left() + b.right())) / 2,
                         std::abs((a.top() + a.bottom()) - (b.top() + b.bottom())) / 2);
        };
        QTRY_COMPARE_WITH_TIMEOUT(offCentre(), QSize(0, 0), 10000);
        // Where openbox put the window, not where Qt had it nor the screen's centre.
        QVERIFY2(frameOf(&owner).topLeft() != QPoint(0, 0), "openbox left the window where Qt had it");
        QVERIFY2(std::abs(frameOf(&owner).center().x() - owner.screen()->geometry().center().x()) > 100,
                 "openbox put the window on the screen's centre");
    }
};

int main(int argc, char **argv)
{
    e2e::XvfbServer server;
    const std::string log = QDir::currentPath().toStdString() + "/xvfb-centre.log";
    if (!server.startForQt(log, "e2e_centre_xvfb"))
        return EXIT_FAILURE;
    // The application goes before the server does.
    QApplication application(argc, argv);
    TestCentreXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_centre_xvfb.moc"
