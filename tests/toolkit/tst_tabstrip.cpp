/*
 * Drives a tab strip through simulated mouse and key events as well as its own calls, and checks
 * what it reports, selects and paints. Each test builds a fresh Fixture, so neither the selection
 * nor the click log carries over. The strip counts tabs from 1 while the QTabBar inside it counts
 * from 0, and the tests cross between the two. The log stores the index read inside the handler,
 * so comparing one list settles both how often a click was reported and what was selected by then.
 */
#include <quillet/errors.h>
#include "toolkit/tabstrip.h"

#include <QtTest>

using toolkit::TabStrip;

class TabStripTest : public QObject {
    Q_OBJECT
private:
    // A shown strip of three tabs, each click logging the selected index it sees.
    struct Fixture {
        TabStrip strip;
        QList<int> clicks;
        Fixture()
        {
            strip.addTab(QStringLiteral("&One"), QStringLiteral("first"));
            strip.addTab(QStringLiteral("Two"), QStringLiteral("second"));
            strip.addTab(QStringLiteral("Three"), QStringLiteral("third"));
            strip.resize(400, 200);
            QObject::connect(&strip, &TabStrip::clicked, [this] { clicks << strip.selectedIndex(); });
            strip.show();
        }
        // Takes the strip's index, from 1: click(3) presses the middle of tabRect(2), the third
        // tab.
        void click(int index)
        {
            QTabBar *bar = strip.tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index - 1).center());
        }
    };

private slots:
    void tabsKeepCaptionAndDescription()
    {
        Fixture f;
        QCOMPARE(f.strip.count(), 3);
        QCOMPARE(f.strip.caption(1), QStringLiteral("&One"));
        QCOMPARE(f.strip.caption(3), QStringLiteral("Three"));
        QCOMPARE(f.strip.description(2), QStringLiteral("second"));
        // The bar counts from 0, so its tab 1 is the strip's tab 2.
        QCOMPARE(f.strip.tabBar()->tabToolTip(1), QStringLiteral("second"));
        QCOMPARE(f.strip.selectedIndex(), 1);
        QVERIFY2(f.clicks.isEmpty(), "adding tabs is no click");
    }

    void indexOutsideTheTabsRaises_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("zero") << 0;
        QTest::newRow("past the last") << 4;
        QTest::newRow("negative") << -1;
    }

    void indexOutsideTheTabsRaises()
    {
        QFETCH(int, index);
        Fixture f;
        // std::function gives the three lambdas one type, which the braced list needs to be looped
        // over.
        for (const auto &call : {std::function<void()>([&] { f.strip.caption(index); }),
                                 std::function<void()>([&] { f.strip.description(index); }),
                                 std::function<void()>([&] { f.strip.setSelectedIndex(index); })}) {
            try {
                call();
                QFAIL("no error raised");
            } catch (const quillet::NumberedError &e) {
                QCOMPARE(e.number(), int(quillet::err::SubscriptOutOfRange));
            }
        }
        // A refused setSelectedIndex leaves the first tab selected and reports nothing.
        QCOMPARE(f.strip.selectedIndex(), 1);
        QVERIFY(f.clicks.isEmpty());
    }

    // Each click is reported once, and the handler already sees the tab it was on.
    void clicksOnTabs_data()
    {
        QTest::addColumn<QList<int>>("clicked");
        QTest::newRow("another tab") << QList<int>{3};
        // Tab 1 is selected from the start, so this click changes no selection and must be
        // reported all the same.
        QTest::newRow("the selected tab") << QList<int>{1};
        // If the handler ran before the selection changed, the log would be {1, 2} here instead of
        // {2, 1}.
        QTest::newRow("there and back") << QList<int>{2, 1};
        QTest::newRow("same tab twice") << QList<int>{2, 2};
    }

    void clicksOnTabs()
    {
        QFETCH(QList<int>, clicked);
        Fixture f;
        for (int index : clicked)
            f.click(index);
        QCOMPARE(f.clicks, clicked);
        QCOMPARE(f.strip.selectedIndex(), clicked.last());
    }

    void rightClickIsNoClick()
    {
        Fixture f;
        QTabBar *bar = f.strip.tabBar();
        // Tab 0 of the bar is the selected one, where a left click does count, so only the button
        // makes the difference.
        QTest::mouseClick(bar, Qt::RightButton, Qt::NoModifier, bar->tabRect(0).center());
        QVERIFY(f.clicks.isEmpty());
    }

    void keyboardSelectionIsAClick()
    {
        Fixture f;
        QTest::keyClick(f.strip.tabBar(), Qt::Key_Right);
        QCOMPARE(f.clicks, QList<int>{2});
    }

    void selectingInCodeIsAClick()
    {
        Fixture f;
        f.strip.setSelectedIndex(3);
        QCOMPARE(f.clicks, QList<int>{3});
    }

    void barSitsOnTopOfThePane()
    {
        Fixture f;
        const QRect bar = f.strip.tabBar()->geometry();
        QCOMPARE(bar.top(), 0);
        QVERIFY(bar.height() > 0);
        QVERIFY(bar.width() >= f.strip.tabBar()->tabRect(2).right());
        // The fixture is 200 high, so the bar has to end above row 100.
        QVERIFY(bar.bottom() < f.strip.height() / 2);
    }

    // The pane is painted in bands of rows; every row between its top and bottom edges must
    // come out the same, frame sides included, however the bands fall on the height.
    void paneRowsAreAllPainted_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("the window's strip") << 433;
        QTest::newRow("two bands and a row") << 65;
        QTest::newRow("near a hundred rows") << 97;
    }

    void paneRowsAreAllPainted()
    {
        QFETCH(int, height);
        Fixture f;
        f.strip.resize(400, height);
        const QImage image = f.strip.grab().toImage();
        // Rows near the pane's edges are left out: at height 65 the last one compared is 60, and
        // rows 61 to 64 are skipped.
        const int first = f.strip.tabBar()->geometry().bottom() + 4;
        const int last = image.height() - 5;
        // Without this an empty range would pass with no row compared.
        QVERIFY(first < last);
        const auto row = [&image](int y) {
            return QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), image.bytesPerLine());
        };
        const QByteArray middle = row((first + last) / 2);
        for (int y = first; y <= last; ++y)
            QVERIFY2(row(y) == middle, qPrintable(QStringLiteral("row %1 differs").arg(y)));
    }
};

QTEST_MAIN(TabStripTest)
#include "tst_tabstrip.moc"
