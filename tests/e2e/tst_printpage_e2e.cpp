// The Print page of the whole window over the real component: each button opens its real
// dialog, which is cancelled, and the window shows nothing for it.

#include "e2eworld.h"

#include <quillet/testing/dialogdriver.h>

#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QTest>

namespace {

// What the driver saw of the dialog it cancelled.
struct Seen {
    QString kind;
    QString title;
    int32_t hookFlags = -1;
    bool hookRaisesOnCancel = false;
};

void cancelNextDialog(Seen &seen, const quillet::DialogRef &hook)
{
    quillet::testing::whenModalAppears([&seen, hook](QWidget *modal) {
        if (qobject_cast<QPrintDialog *>(modal))
            seen.kind = QStringLiteral("print");
        else if (qobject_cast<QPageSetupDialog *>(modal))
            seen.kind = QStringLiteral("page setup");
        else
            seen.kind = QString::fromLatin1(modal->metaObject()->className());
        seen.title = modal->windowTitle();
        seen.hookFlags = hook->Flags();
        seen.hookRaisesOnCancel = hook->RaiseOnCancel();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

} // namespace

class tst_PrintPageE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void openAndCancel_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");

        const QString chooser = QStringLiteral("Choose Printer");
        QTest::newRow("print") << QByteArray("cmdPrint") << "print" << chooser;
        QTest::newRow("print setup") << QByteArray("cmdPrintSetup") << "print" << chooser;
        QTest::newRow("hooked print setup") << QByteArray("cmdPrintHook") << "print" << chooser;
        QTest::newRow("page setup") << QByteArray("cmdPageSetup") << "page setup" << QString();
        QTest::newRow("hooked page setup") << QByteArray("cmdHookSetup") << "page setup" << QString();
    }

    void openAndCancel()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, kind);
        QFETCH(QString, title);

        e2e::World w;
        QVERIFY(w.showTab(4));
        Seen seen;
        cancelNextDialog(seen, w.window.hookDialog());
        w.click(button.constData());

        QCOMPARE(seen.kind, kind);
        if (!title.isEmpty())
            QCOMPARE(seen.title, title);
        QVERIFY(w.messages.shown.isEmpty());
        QCOMPARE(w.get<QLabel>("lblInfo(9)")->text(), QStringLiteral("Printer:"));
    }

    void hookedPrintSetupAfterHookedFont()
    {
        // The hooked font command leaves Flags 257 and RaiseOnCancel true on m_cHookDlg; the
        // hooked print setup shows with them, and its cancel ends without a message.
        e2e::World w;
        QVERIFY(w.showTab(3));
        Seen font;
        cancelNextDialog(font, w.window.hookDialog());
        w.click("cmdFontHooked");
        QVERIFY(!font.kind.isEmpty());

        QVERIFY(w.showTab(4));
        Seen print;
        cancelNextDialog(print, w.window.hookDialog());
        w.click("cmdPrintHook");

        QCOMPARE(print.kind, QStringLiteral("print"));
        QCOMPARE(print.hookFlags, 257);
        QVERIFY(print.hookRaisesOnCancel);
        QVERIFY(w.messages.shown.isEmpty());
        QVERIFY(w.window.isVisible());
    }
};

QTEST_MAIN(tst_PrintPageE2E)
#include "tst_printpage_e2e.moc"
