#include "toolkit/textrows.h"

#include <QtTest>

using toolkit::Row;
using toolkit::TextBuffer;
using toolkit::TextRows;

namespace {

// Wide letters first, so that the estimate measured from the start of the text counts more
// rows than the narrow lines after them show: a count left estimated is told from one laid out.
QString linesOfNarrowLetters(int count)
{
    QString text = QString(1100, u'W') + u'\n';
    for (int i = 0; i < count; ++i)
        text += QString(40 + i % 7, u'i') + (i % 3 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
    return text;
}

// A text's rows at a narrow width, every piece laid out, so that every count is exact.
struct LaidOut {
    TextBuffer buffer;
    TextRows rows{buffer};

    explicit LaidOut(const QString &text)
    {
        buffer.setText(text);
        rows.setFont(QFont());
        rows.setWidth(120);
        for (qsizetype piece = 0; piece < buffer.pieceCount(); ++piece)
            rows.lineCount(piece);
    }
};

qsizetype rowsOf(TextRows &rows, qsizetype piece, qsizetype pieces)
{
    const qsizetype next = piece + 1 < pieces ? rows.rowNumber({piece + 1, 0}) : rows.rowCount();
    return next - rows.rowNumber({piece, 0});
}

} // namespace

class TextRowsTest : public QObject {
    Q_OBJECT
private slots:
    // An edit leaves every piece it did not touch counted as it was laid out; the pieces it
    // touched are estimated until they are laid out again, and then all counts are exact.
    void editKeepsTheCountsItLeavesAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("with");
        const QString lines = linesOfNarrowLetters(300);
        const int middle = int(lines.indexOf(u'\n', lines.size() / 2)) + 1;
        QString longLine = linesOfNarrowLetters(100);
        longLine.insert(middle / 4, QString(3 * TextBuffer::MaxPieceLength, u'i'));

        QTest::newRow("a letter typed") << lines << middle + 3 << middle + 3 << QStringLiteral("x");
        QTest::newRow("a line end typed") << lines << middle + 3 << middle + 3 << QStringLiteral("\r\n");
        QTest::newRow("two lines joined") << lines << middle - 1 << middle << QString();
        QTest::newRow("lines pasted") << lines << middle << middle << linesOfNarrowLetters(20);
        QTest::newRow("lines deleted") << lines << middle << middle + 400 << QString();
        QTest::newRow("an LF typed after a CR") << QString(lines).replace(middle - 1, 1, u'\r') << middle << middle
                                                << QStringLiteral("\n");
        QTest::newRow("at the start") << lines << 0 << 0 << QStringLiteral("x\n");
        QTest::newRow("at the end") << lines << int(lines.size()) << int(lines.size()) << QStringLiteral("x\ny");
        QTest::newRow("into a long line, cut again") << longLine << middle / 4 + 5 << middle / 4 + 5 << QStringLiteral("x");
    }
    void editKeepsTheCountsItLeavesAlone()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, with);
        LaidOut shown(text);
        TextBuffer &buffer = shown.buffer;
        TextRows &rows = shown.rows;
        rows.replace(from, to, with);
        QCOMPARE(buffer.text(), QString(text).replace(from, to - from, with));
        const qsizetype pieces = buffer.pieceCount();
        std::vector<qsizetype> counted;
        for (qsizetype piece = 0; piece < pieces; ++piece)
            counted.push_back(rowsOf(rows, piece, pieces));
        // Laid out again, each piece counts exactly; those whose count changes must be near
        // the edit: from the piece before it to the first line start after it.
        qsizetype firstWrong = -1, lastWrong = -1;
        for (qsizetype piece = 0; piece < pieces; ++piece) {
            if (rows.lineCount(piece) == counted[size_t(piece)])
                continue;
            lastWrong = piece;
            if (firstWrong < 0)
                firstWrong = piece;
        }
        QVERIFY(firstWrong >= 0); // the estimate is off: a wrong count would show
        const qsizetype lineEndAfter = buffer.text().indexOf(u'\n', from + with.size() + 1);
        QVERIFY2(buffer.pieceStart(firstWrong) + 2 * TextBuffer::MaxPieceLength >= from,
                 qPrintable(QStringLiteral("piece %1 at %2").arg(firstWrong).arg(buffer.pieceStart(firstWrong))));
        QVERIFY2(lineEndAfter < 0 || buffer.pieceStart(lastWrong) <= lineEndAfter,
                 qPrintable(QStringLiteral("piece %1 at %2").arg(lastWrong).arg(buffer.pieceStart(lastWrong))));

        // All laid out now: the counts and the numbers of the rows are those of a text given as it is.
        LaidOut given(buffer.text());
        TextRows &fresh = given.rows;
        QCOMPARE(rows.rowCount(), fresh.rowCount());
        for (const qsizetype number : {qsizetype(0), rows.rowCount() / 3, rows.rowCount() - 1}) {
            const Row row = rows.rowAt(number);
            QCOMPARE(rows.rowNumber(row), number);
            QCOMPARE(fresh.rowAt(number), row);
        }
    }
};

QTEST_MAIN(TextRowsTest)
#include "tst_textrows.moc"
