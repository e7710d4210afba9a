#include "toolkit/bandedpaint.h"

#include <QScrollBar>
#include <QtTest>

class BandedPaintTest : public QObject {
    Q_OBJECT
private slots:
    // Painted in bands, a widget shows the very pixels it paints whole: no row lost or doubled
    // where the bands meet, nothing moved, whatever the height and the position in its parent.
    void drawsTheWidgetsOwnPixels_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("value");
        QTest::newRow("the text box's scroll bar") << Qt::Vertical << QRect(421, 1, 17, 293) << 0;
        QTest::newRow("slider in the middle") << Qt::Vertical << QRect(5, 7, 17, 293) << 50;
        QTest::newRow("one band") << Qt::Vertical << QRect(5, 7, 17, 32) << 100;
        QTest::newRow("one band and a row") << Qt::Vertical << QRect(5, 7, 17, 33) << 30;
        QTest::newRow("wide and low") << Qt::Horizontal << QRect(3, 40, 300, 17) << 70;
    }

    void drawsTheWidgetsOwnPixels()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QRect, geometry);
        QFETCH(int, value);
        struct Scene {
            QWidget parent;
            QScrollBar bar;
            Scene(Qt::Orientation orientation, const QRect &geometry, int value) : bar(orientation, &parent)
            {
                parent.resize(460, 320);
                bar.setRange(0, 100);
                bar.setValue(value);
                bar.setGeometry(geometry);
            }
        };
        Scene whole(orientation, geometry, value);
        Scene banded(orientation, geometry, value);
        toolkit::paintInBands(&banded.bar);
        QCOMPARE(banded.parent.grab().toImage(), whole.parent.grab().toImage());
        // A part of the widget alone, as when only its slider moved.
        const QRect part(geometry.topLeft() + QPoint(0, 3), QSize(geometry.width(), 40));
        QCOMPARE(banded.parent.grab(part).toImage(), whole.parent.grab(part).toImage());
    }
};

QTEST_MAIN(BandedPaintTest)
#include "tst_bandedpaint.moc"
