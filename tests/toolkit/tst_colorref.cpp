/*
 * Checks the conversions between ColorRef numbers and QColor in both directions, and the flag that
 * marks a system colour. Qt Test runs toQColor once for each row of toQColor_data. The palette
 * gives each role it sets a different colour, so a lookup through the wrong role shows up as a
 * wrong result.
 */
#include <quillet/colorref.h>

#include <QPalette>
#include <QtTest>

class ColorRefTest : public QObject {
    Q_OBJECT
private slots:
    void toQColor_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QColor>("expected");
        // RGB values: red in the low byte.
        QTest::newRow("black") << 0u << QColor(0, 0, 0);
        QTest::newRow("red") << 0x0000FFu << QColor(255, 0, 0);
        QTest::newRow("green") << 0x00FF00u << QColor(0, 255, 0);
        QTest::newRow("blue") << 0xFF0000u << QColor(0, 0, 255);
        // Low byte 0x56 is red, 0x34 green and 0x12 blue; three different values reveal swapped
        // channels.
        QTest::newRow("mixed") << 0x123456u << QColor(0x56, 0x34, 0x12);
        // System references through the palette set up below.
        QTest::newRow("button face") << 0x8000000Fu << QColor(1, 2, 3);
        QTest::newRow("button text") << 0x80000012u << QColor(4, 5, 6);
        // Expects the palette's Base colour, not its Window colour, which is the fallback in the
        // last row.
        QTest::newRow("window") << 0x80000005u << QColor(7, 8, 9);
        QTest::newRow("window text") << 0x80000008u << QColor(10, 11, 12);
        QTest::newRow("highlight") << 0x8000000Du << QColor(13, 14, 15);
        QTest::newRow("unknown index falls back to the window colour") << 0x800000FFu << QColor(16, 17, 18);
    }

    void toQColor()
    {
        QFETCH(uint, value);
        QFETCH(QColor, expected);
        QPalette palette;
        palette.setColor(QPalette::Button, QColor(1, 2, 3));
        palette.setColor(QPalette::ButtonText, QColor(4, 5, 6));
        palette.setColor(QPalette::Base, QColor(7, 8, 9));
        palette.setColor(QPalette::Text, QColor(10, 11, 12));
        palette.setColor(QPalette::Highlight, QColor(13, 14, 15));
        palette.setColor(QPalette::Window, QColor(16, 17, 18));
        QCOMPARE(quillet::toQColor(quillet::ColorRef(value), palette), expected);
    }

    void systemFlag()
    {
        QVERIFY(quillet::isSystemColor(quillet::SystemButtonFace));
        // -1 has every bit set, while 0x7FFFFFFF below lacks only the highest: that bit alone
        // decides.
        QVERIFY(quillet::isSystemColor(quillet::ColorRef(-1)));
        QVERIFY(!quillet::isSystemColor(0x00FFFFFF));
        QVERIFY(!quillet::isSystemColor(0x7FFFFFFF));
        // 0x8000000F as a signed 32-bit number: 15 - 2147483648.
        QCOMPARE(quillet::SystemButtonFace, -2147483633);
    }

    void fromQColorRoundTrips()
    {
        // Plain RGB values only, since a QColor does not remember which system reference it came
        // from.
        for (const quillet::ColorRef value : {0, 0xFF, 0xFF00, 0xFF0000, 0x123456, 0xFFFFFF}) {
            QCOMPARE(quillet::fromQColor(quillet::toQColor(value, QPalette())), value);
        }
        QCOMPARE(quillet::rgb(0x56, 0x34, 0x12), 0x123456);
    }
};

QTEST_MAIN(ColorRefTest)
#include "tst_colorref.moc"
