/*
 * Checks how text becomes a 32-bit number, one row per input. A row holds the expected value and
 * the expected error number, where 0 means that the conversion succeeds. Whole numbers out of
 * range must raise Overflow, and text that is no whole number TypeMismatch.
 */
#include "toolkit/conversion.h"
#include <quillet/errors.h>

#include <QtTest>

class ConversionTest : public QObject {
    Q_OBJECT
private slots:
    void textToInt32_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("error");

        QTest::newRow("digits") << "8" << 8 << 0;
        QTest::newRow("two digits") << "28" << 28 << 0;
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("leading zeros") << "007" << 7 << 0;
        QTest::newRow("negative") << "-2147483643" << -2147483643 << 0;
        QTest::newRow("plus sign") << "+12" << 12 << 0;
        QTest::newRow("blanks around") << "  42 " << 42 << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647 << 0;
        // The literal 2147483648 does not fit an int, so writing -2147483648 would give a wider
        // type than the column's.
        QTest::newRow("smallest") << "-2147483648" << int(INT32_MIN) << 0;
        QTest::newRow("one past largest") << "2147483648" << 0 << int(quillet::err::Overflow);
        QTest::newRow("one past smallest") << "-2147483649" << 0 << int(quillet::err::Overflow);
        // Too long for 64 bits as well, yet still an overflow and not a mismatch.
        QTest::newRow("very long") << "99999999999999999999999" << 0 << int(quillet::err::Overflow);
        QTest::newRow("empty") << "" << 0 << int(quillet::err::TypeMismatch);
        QTest::newRow("blanks only") << "   " << 0 << int(quillet::err::TypeMismatch);
        QTest::newRow("sign only") << "-" << 0 << int(quillet::err::TypeMismatch);
        QTest::newRow("letters") << "abc" << 0 << int(quillet::err::TypeMismatch);
        QTest::newRow("digits then letter") << "12a" << 0 << int(quillet::err::TypeMismatch);
        QTest::newRow("inner blank") << "1 2" << 0 << int(quillet::err::TypeMismatch);
        QTest::newRow("fraction") << "1.5" << 0 << int(quillet::err::TypeMismatch);
        // A digit to Unicode, but only 0 to 9 are accepted.
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0663") << 0 << int(quillet::err::TypeMismatch);
    }

    void textToInt32()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(int, error);
        try {
            const int32_t value = toolkit::textToInt32(text);
            // Fails a row that should have raised an error; the value check alone would let a
            // returned 0 pass.
            QCOMPARE(error, 0);
            QCOMPARE(value, expected);
        } catch (const quillet::NumberedError &e) {
            QCOMPARE(e.number(), error);
            // The wording is left open, but there must be some.
            QVERIFY(!e.description().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(ConversionTest)
#include "tst_conversion.moc"
