// A plain file dialog shown as the platform's own (GTK) dialog, on an X server of the test's
// own: when its owner window is deleted while it is up, the Show call ends as a cancel. The
// platform's dialog runs a loop that only the user's answer ends, so this hung before.

#include "xvfbserver.h"

#include <quillet/commondialog.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The file dialog that is up. Qt's own widgets (its file list among them) are only made for
// Qt's own dialog, so a dialog without them has been handed to the platform.
QFileDialog *fileDialogUp()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

bool isNative(const QFileDialog &dialog)
{
    return !dialog.findChild<QListView *>(QStringLiteral("listView"));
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
        object.setOwnerWindow(quillet::HandleTable::instance().handleOf(owner));
        object.setRaiseOnCancel(raiseOnCancel);
        // A suggested name that exists: GTK's open dialog can show no other.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString kept = folder.filePath(QStringLiteral("kept.txt"));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        object.setFileName(kept);

        bool native = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QFileDialog *dialog = fileDialogUp();
            if (!dialog)
                return;
            poll.stop();
            native = isNative(*dialog);
            if (native)
                delete owner.data();
            else
                dialog->reject(); // Qt's own dialog: nothing of the platform's to test
        });
        poll.start(20);
        int32_t raised = 0;
        try {
            object.ShowOpenDialog();
        } catch (const quillet::NumberedError &error) {
            raised = error.number();
        }

        QVERIFY2(native, "the platform theme offered no native file dialog (is qt6-gtk-platformtheme installed?)");
        QVERIFY(owner.isNull());
        QCOMPARE(raised, raiseOnCancel ? quillet::CancelError : 0);
        QCOMPARE(object.FileName(), kept);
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
