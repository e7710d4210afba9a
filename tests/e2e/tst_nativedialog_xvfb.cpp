// A plain file dialog shown as the platform's own (GTK) dialog, on an X server of the test's
// own: when its owner window is deleted while it is up, the Show call ends as a cancel. The
// platform's dialog runs a loop that only the user's answer ends, so this hung before.

#include "xvfbserver.h"

#include "quillet/commondialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// The file dialog that is up, once Qt has handed it to the platform: Qt's own widgets
// (its file list among them) are only made for Qt's own dialog.
QFileDialog *nativeDialogUp()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        if (dialog && dialog->isVisible() && !dialog->findChild<QListView *>(QStringLiteral("listView")))
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestNativeDialog : public QObject {
    Q_OBJECT

private slots:
    void ownerDeletedEndsAsCancel_data()
    {
        QTest::addColumn<bool>("raiseOnCancel");
        QTest::newRow("RaiseOnCancel true: 20001") << true;
        QTest::newRow("RaiseOnCancel false: returns") << false;
    }

    void ownerDeletedEndsAsCancel()
    {
        QFETCH(bool, raiseOnCancel);
        QPointer<QWidget> owner = new QWidget;
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        quillet::CommonDialog object;
        object.setOwnerWindow(toolkit::HandleTable::instance().handleOf(owner));
        object.setRaiseOnCancel(raiseOnCancel);
        object.setFileName(QStringLiteral("kept.txt"));

        bool native = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (nativeDialogUp()) {
                native = true;
                poll.stop();
                delete owner.data();
            }
        });
        poll.start(20);
        int32_t raised = 0;
        try {
            object.ShowOpenDialog();
        } catch (const toolkit::NumberedError &error) {
            raised = error.number();
        }

        QVERIFY2(native, "the platform theme offered no native file dialog (is qt6-gtk-platformtheme installed?)");
        QVERIFY(owner.isNull());
        QCOMPARE(raised, raiseOnCancel ? dialogs::CancelError : 0);
        QCOMPARE(object.FileName(), QStringLiteral("kept.txt"));
    }
};

int main(int argc, char **argv)
{
    e2e::XvfbServer server;
    const std::string log = QDir::currentPath().toStdString() + "/xvfb-native.log";
    if (!server.startForQt(log, "e2e_nativedialog_xvfb"))
        return EXIT_FAILURE;
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    // GTK's accessibility bridge and its settings store would look for a session bus, and
    // there is none.
    qputenv("NO_AT_BRIDGE", "1");
    qputenv("GSETTINGS_BACKEND", "memory");
    // The application goes before the server does.
    QApplication application(argc, argv);
    TestNativeDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nativedialog_xvfb.moc"
