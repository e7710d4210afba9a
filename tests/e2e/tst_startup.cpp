// Start-up asks nothing of the print system: the printer object is made on first use.

#include "e2eworld.h"

#include <quillet/runtimeobjects.h>

#include <QPrinter>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void thePrinterIsMadeOnFirstUse()
    {
        e2e::World world;
        world.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        QVERIFY(!quillet::PrinterObject::instance().isCreated());

        QPrinter &printer = world.window.printer().printer();
        QVERIFY(quillet::PrinterObject::instance().isCreated());
        QCOMPARE(&world.window.printer().printer(), &printer);
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
