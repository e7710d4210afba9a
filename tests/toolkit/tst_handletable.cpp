/*
 * Checks the two-way table between widgets and integer handles through its one shared instance. A
 * live widget gets a nonzero handle that repeated calls return unchanged, and the handle leads
 * back to that widget. Null maps to 0, and numbers that name no widget map to null. Tests share
 * the table within the process, so they compare handles with each other and expect no particular
 * number.
 */
#include <quillet/handletable.h>

#include <QtTest>

#include <memory>

using quillet::HandleTable;

class HandleTableTest : public QObject {
    Q_OBJECT
private slots:
    void handleIsStableAndNamesItsWidget()
    {
        QWidget a;
        QWidget b;
        const auto ha = HandleTable::instance().handleOf(&a);
        const auto hb = HandleTable::instance().handleOf(&b);
        QVERIFY(ha != 0);
        QVERIFY(hb != 0);
        QVERIFY(ha != hb);
        QCOMPARE(HandleTable::instance().handleOf(&a), ha);
        QCOMPARE(HandleTable::instance().widget(ha), &a);
        QCOMPARE(HandleTable::instance().widget(hb), &b);
    }

    void noneAndUnknown()
    {
        QCOMPARE(HandleTable::instance().handleOf(nullptr), 0);
        QCOMPARE(HandleTable::instance().widget(0), nullptr);
        QCOMPARE(HandleTable::instance().widget(-1), nullptr);
        QCOMPARE(HandleTable::instance().widget(0x7FFFFFF0), nullptr);
    }

    // A dead window's handle names nothing, and is not handed to the next window, even one
    // that reuses the dead one's address.
    void deadWindowsHandleNamesNothing()
    {
        auto first = std::make_unique<QWidget>();
        const auto dead = HandleTable::instance().handleOf(first.get());
        first.reset();
        QCOMPARE(HandleTable::instance().widget(dead), nullptr);

        // Every round destroys its widget, so a later one may sit at an address the table has
        // already seen.
        for (int i = 0; i < 20; ++i) {
            QWidget next;
            QVERIFY(HandleTable::instance().handleOf(&next) != dead);
            QCOMPARE(HandleTable::instance().widget(dead), nullptr);
        }
    }
};

QTEST_MAIN(HandleTableTest)
#include "tst_handletable.moc"
