#include "toolkit/fileservices.h"
#include "toolkit/parallel.h"
#include "toolkit/textbuffer.h"
#include "toolkit/textrows.h"

#include <QRandomGenerator>
#include <QtTest>

#include <utility>
#include <vector>

using toolkit::TextBuffer;
namespace files = toolkit::files;

namespace {

constexpr qsizetype Long = TextBuffer::MaxPieceLength;

// The index as "start" for a piece that starts a line and "+start" for one that continues one.
QStringList indexOf(const TextBuffer &buffer)
{
    QStringList index;
    for (qsizetype piece = 0; piece < buffer.pieceCount(); ++piece)
        index << (buffer.startsLine(piece) ? QString() : QStringLiteral("+")) + QString::number(buffer.pieceStart(piece));
    return index;
}

QStringList freshIndexOf(const QString &text)
{
    TextBuffer fresh;
    fresh.setText(text);
    return indexOf(fresh);
}


// Where each piece starts and whether it starts a line.
std::vector<std::pair<qsizetype, bool>> entriesOf(const TextBuffer &buffer)
{
    std::vector<std::pair<qsizetype, bool>> entries;
    for (qsizetype piece = 0; piece < buffer.pieceCount(); ++piece)
        entries.emplace_back(buffer.pieceStart(piece), buffer.startsLine(piece));
    return entries;
}

// The index of a text made line by line: each line with its line end on its own, shifted to
// where it starts. A piece depends on nothing before the start of its line, so this is the
// index of the whole text.
std::vector<std::pair<qsizetype, bool>> indexLineByLine(const QString &text)
{
    const qsizetype size = text.size();
    std::vector<std::pair<qsizetype, bool>> entries;
    qsizetype start = 0;
    for (qsizetype at = 1; at <= size; ++at) {
        const QChar before = text[at - 1];
        if (at < size && before != u'\n' && (before != u'\r' || text[at] == u'\n'))
            continue;
        // [start, at) is a line with its line end, or the last one. What follows a line end
        // is the next line's.
        TextBuffer line;
        line.setText(text.sliced(start, at - start));
        for (const auto &[pieceStart, startsLine] : entriesOf(line)) {
            if (pieceStart < at - start)
                entries.emplace_back(start + pieceStart, startsLine);
        }
        start = at;
    }
    if (size == 0 || text.back() == u'\n' || text.back() == u'\r')
        entries.emplace_back(size, true);
    return entries;
}

} // namespace

class TextBufferTest : public QObject {
    Q_OBJECT
private slots:
    void indexOfLinesAndPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("index");
        QTest::addColumn<QStringList>("shown"); // each piece's characters, line ends left out

        const QString blankFree(2 * Long + 10, u'x');
        QString words;
        while (words.size() < Long + 100)
            words += QStringLiteral("word ");
        QString pairAtCut(Long - 1, u'x');
        pairAtCut += QString::fromUcs4(U"\U0001F600") + QStringLiteral("yz");

        QTest::newRow("empty") << QString() << QStringList{"0"} << QStringList{""};
        QTest::newRow("every kind of line end")
            << QStringLiteral("l1\r\nl2\nl3\rl4") << QStringList{"0", "4", "7", "10"} << QStringList{"l1", "l2", "l3", "l4"};
        QTest::newRow("line end last") << QStringLiteral("a\r\n") << QStringList{"0", "3"} << QStringList{"a", ""};
        QTest::newRow("LF CR is two line ends") << QStringLiteral("a\n\rb") << QStringList{"0", "2", "3"}
                                                 << QStringList{"a", "", "b"};
        QTest::newRow("NUL and lone surrogates are characters")
            << QStringLiteral("a") + QChar(0) + QChar(0xDC80) + QStringLiteral("\nb") << QStringList{"0", "4"}
            << QStringList{QStringLiteral("a") + QChar(0) + QChar(0xDC80), "b"};
        QTest::newRow("a line of the longest piece is one piece")
            << QString(Long, u'x') + u'\n' << QStringList{"0", QString::number(Long + 1)} << QStringList{QString(Long, u'x'), ""};
        QTest::newRow("a long line with no blanks is cut at the longest piece")
            << blankFree << QStringList{"0", "+4096", "+8192"}
            << QStringList{QString(Long, u'x'), QString(Long, u'x'), QString(10, u'x')};
        const qsizetype afterBlank = words.lastIndexOf(u' ', Long - 1) + 1;
        QTest::newRow("a long line of words is cut after a blank")
            << words << QStringList{"0", "+" + QString::number(afterBlank)}
            << QStringList{words.first(afterBlank), words.sliced(afterBlank)};
        for (const char16_t blank : {u'\t', u'\v', u'\f', u'\u00a0', u'\u3000'}) {
            QString blankNearCut(Long + 10, u'x');
            blankNearCut[Long - 20] = QChar(blank);
            QTest::addRow("a long line is cut after a blank U+%04X", unsigned(blank))
                << blankNearCut << QStringList{"0", "+" + QString::number(Long - 19)}
                << QStringList{blankNearCut.first(Long - 19), blankNearCut.sliced(Long - 19)};
        }
        QTest::newRow("a surrogate pair is never cut")
            << pairAtCut << QStringList{"0", "+" + QString::number(Long - 1)}
            << QStringList{pairAtCut.first(Long - 1), pairAtCut.sliced(Long - 1)};
    }
    void indexOfLinesAndPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, index);
        QFETCH(QStringList, shown);
        TextBuffer buffer;
        buffer.setText(text);
        QCOMPARE(buffer.text(), text);
        QCOMPARE(indexOf(buffer), index);
        QStringList pieces;
        for (qsizetype piece = 0; piece < buffer.pieceCount(); ++piece)
            pieces << text.sliced(buffer.pieceStart(piece), buffer.pieceEnd(piece) - buffer.pieceStart(piece));
        QCOMPARE(pieces, shown);
    }

    // A large text is indexed in parts side by side, one for each stretch of the text: the
    // index is the one made line by line, whatever falls where one stretch ends and the next
    // begins (a CR LF across it, a line start or a lone CR right there, a long line through a
    // whole stretch or to the end of the text).
    void indexOfALargeTextInParts_data()
    {
        QTest::addColumn<QString>("atBoundaries");
        QTest::addColumn<qsizetype>("longLine"); // from before the first boundary to after the next
        QTest::addColumn<bool>("toTheEnd");     // the long line runs from before the last boundary to the end

        QTest::newRow("CR LF across each boundary") << QStringLiteral("\r\n") << qsizetype(0) << false;
        QTest::newRow("a line start at each boundary") << QStringLiteral("\nx") << qsizetype(0) << false;
        QTest::newRow("a lone CR before each boundary") << QStringLiteral("\rx") << qsizetype(0) << false;
        QTest::newRow("a lone CR at each boundary") << QStringLiteral("x\r") << qsizetype(0) << false;
        QTest::newRow("LF CR across each boundary") << QStringLiteral("\n\r") << qsizetype(0) << false;
        QTest::newRow("a blank-free line through a stretch") << QString() << qsizetype(1) << false;
        QTest::newRow("a line of words through a stretch") << QString() << qsizetype(2) << false;
        QTest::newRow("a blank-free line to the end") << QString() << qsizetype(0) << true;
    }
    void indexOfALargeTextInParts()
    {
        QFETCH(QString, atBoundaries);
        QFETCH(qsizetype, longLine);
        QFETCH(bool, toTheEnd);
        constexpr qsizetype size = qsizetype(8) << 20;
        const int parts = toolkit::workersFor(size * qsizetype(sizeof(QChar)));
        if (parts < 3)
            QSKIP("too few processors to make the index in three parts or more");
        const qsizetype stretch = size / parts;

        QRandomGenerator random(3);
        const QString lines[] = {QStringLiteral("a short line\n"), QStringLiteral("crlf\r\n"), QStringLiteral("cr\r"),
                                 QStringLiteral("\n"), QString(Long + 904, u'q') + u'\n',
                                 QStringLiteral("long words ").repeated(600) + QStringLiteral("\r\n")};
        QString lineByLine;
        lineByLine.reserve(size + 2 * Long);
        while (lineByLine.size() < size)
            lineByLine += lines[random.bounded(int(std::size(lines)))];
        lineByLine.truncate(size);
        for (int part = 1; part < parts; ++part)
            lineByLine.replace(part * stretch - 1, atBoundaries.size(), atBoundaries);
        if (toTheEnd)
            lineByLine.replace((parts - 1) * stretch - 1000, size, QString(stretch + 1000, u'x'));
        // The long line ends at several distances past the next boundary, so that one of its
        // cuts comes within a longest piece of that boundary, and its line end after it.
        for (const qsizetype endPast : {1000, 3000, 5000}) {
            QString text = lineByLine;
            if (longLine > 0) {
                const QString filling = longLine == 1 ? QStringLiteral("x") : QStringLiteral("words ");
                const qsizetype from = stretch - 1000, length = stretch + 1000 + endPast;
                text.replace(from, length, filling.repeated(length / filling.size() + 1).first(length));
                text[from + length] = u'\n';
            }
            QCOMPARE(text.size(), size);
            TextBuffer buffer;
            buffer.setText(text);
            const auto expected = indexLineByLine(text);
            const auto made = entriesOf(buffer);
            QCOMPARE(made.size(), expected.size());
            QVERIFY(made == expected);
            if (longLine == 0)
                break;
        }
    }

    // After any edit the index is the one a fresh scan of the new text would make, and the
    // text is the old one with only the edit applied.
    void editKeepsTheIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("with");

        const QString blankFree = QString(3 * Long, u'x') + QStringLiteral("\nend");
        QString words;
        while (words.size() < 3 * Long)
            words += QStringLiteral("some words ");
        QTest::newRow("LF after a lone CR makes one CR LF") << QStringLiteral("a\rb") << 2 << 2 << QStringLiteral("\n");
        QTest::newRow("CR before a lone LF makes one CR LF") << QStringLiteral("a\nb") << 1 << 1 << QStringLiteral("\r");
        QTest::newRow("CR LF split by a letter") << QStringLiteral("a\r\nb") << 2 << 2 << QStringLiteral("x");
        QTest::newRow("the letter between CR and LF goes") << QStringLiteral("a\rx\nb") << 2 << 3 << QString();
        QTest::newRow("a line end removed") << QStringLiteral("l1\r\nl2\nl3") << 2 << 4 << QString();
        QTest::newRow("everything removed") << QStringLiteral("l1\r\nl2\nl3") << 0 << 9 << QString();
        QTest::newRow("lines typed into an empty text") << QString() << 0 << 0 << QStringLiteral("a\r\nb\nc\r");
        QTest::newRow("a letter at the start of a line without blanks") << blankFree << 0 << 0 << QStringLiteral("y");
        QTest::newRow("a letter inside a cut piece") << blankFree << int(Long + 5) << int(Long + 5) << QStringLiteral("y");
        QTest::newRow("a letter just before a cut") << blankFree << int(Long - 1) << int(Long) << QString();
        QTest::newRow("a line end just past a piece's longest") << blankFree << int(Long + 2) << int(Long + 2) << QStringLiteral("\n");
        QTest::newRow("a line end inside the first piece") << blankFree << 100 << 100 << QStringLiteral("\r\n");
        QTest::newRow("a long line joined to the next") << blankFree << int(3 * Long) << int(3 * Long + 1) << QString();
        QTest::newRow("a letter before a CR LF at the far end of a shifted piece")
            << QString(2 * Long - 1, u'x') + QStringLiteral("\r\nend") << 0 << 0 << QStringLiteral("y");
        QTest::newRow("a blank inside a line of words") << words << 10 << 10 << QStringLiteral(" ");
        QTest::newRow("a blank-free run pasted into words") << words << 50 << 60 << QString(2 * Long, u'z');
    }
    void editKeepsTheIndex()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, with);
        TextBuffer buffer;
        buffer.setText(text);
        buffer.replace(from, to, with);
        const QString expected = text.first(from) + with + text.sliced(to);
        QCOMPARE(buffer.text(), expected);
        QCOMPARE(indexOf(buffer), freshIndexOf(expected));
    }

    // Many edits of every kind, each checked against a fresh scan.
    void manyEditsKeepTheIndex()
    {
        QRandomGenerator random(14);
        const QString pieces[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral(" "),
                                  QStringLiteral("ab"), QString(Long / 2, u'q'), QString(Long + 3, u'r'),
                                  QString::fromUcs4(U"\U0001F600"), QString(QChar(0))};
        const auto somePieces = [&] {
            QString text;
            for (int i = random.bounded(4); i >= 0; --i)
                text += pieces[random.bounded(int(std::size(pieces)))];
            return text;
        };
        TextBuffer buffer;
        QString text = somePieces() + somePieces() + somePieces();
        buffer.setText(text);
        for (int edit = 0; edit < 400; ++edit) {
            const qsizetype from = random.bounded(int(text.size()) + 1);
            const qsizetype to = std::min(text.size(), from + random.bounded(Long * 2));
            const QString with = random.bounded(3) == 0 ? QString() : somePieces();
            buffer.replace(from, to, with);
            text.replace(from, to - from, with);
            QCOMPARE(buffer.text(), text);
            QCOMPARE(indexOf(buffer), freshIndexOf(text));
        }
    }

    // A text read with no room left (ASCII: a unit per byte), one read with room for edits,
    // and one whose memory a copy kept elsewhere shares: each edit, at either end, in the
    // middle, and past the room, gives the old text with the edit applied, and a copy of the
    // text given is never changed.
    void editsOfAReadText_data()
    {
        QTest::addColumn<qsizetype>("room");
        QTest::addColumn<bool>("copyKept");
        QTest::newRow("exactly full") << qsizetype(0) << false;
        QTest::newRow("read with room") << qsizetype(-1) << false;
        QTest::newRow("read with room, a copy kept") << qsizetype(-1) << true;
    }
    void editsOfAReadText()
    {
        QFETCH(qsizetype, room);
        QFETCH(bool, copyKept);
        const QByteArray bytes = QByteArray("a line of text\r\n").repeated(1500) + QByteArray(2 * Long, 'x');
        if (room < 0)
            room = TextBuffer::roomFor(bytes.size());
        QString text = files::readText(bytes.size(), "UTF-8", [&bytes](qsizetype from, char *into, qsizetype count) {
            std::memcpy(into, bytes.constData() + from, size_t(count));
            return count;
        }, files::Utf8Path::Blocks, room);
        QCOMPARE(text.size(), bytes.size());
        if (room == 0)
            QCOMPARE(text.capacity(), text.size());
        const QString kept = copyKept ? text : QString();
        TextBuffer buffer;
        buffer.setText(text);
        if (!copyKept)
            text = QString();
        QString expected = QString::fromLatin1(bytes);

        const QString past(TextBuffer::roomFor(bytes.size()) + 10, u'p');
        struct Edit {
            const char *what;
            qsizetype from, to;
            QString with;
        };
        const Edit edits[] = {
            {"a key at the start", 0, 0, QStringLiteral("k")},
            {"a key at the end", -1, -1, QStringLiteral("e")},
            {"a key in the middle", 7000, 7000, QStringLiteral("m")},
            {"a line end in the blank-free line", -100, -100, QStringLiteral("\r\n")},
            {"the first line removed", 0, 17, QString()},
            {"a selection replaced", 30, 500, QStringLiteral("short")},
            {"a paste past the room at the start", 0, 0, past},
            {"a paste past the room at the end", -1, -1, past},
            {"all replaced", 0, -1, QStringLiteral("new")},
        };
        for (const Edit &edit : edits) {
            // Counted from the end where negative; an insertion is made eleven times, as keys typed one after another.
            const auto at = [&](qsizetype position) { return position < 0 ? expected.size() + 1 + position : position; };
            const qsizetype start = at(edit.from), end = at(edit.to);
            for (int key = 0; key < (start == end ? 11 : 1); ++key) {
                const qsizetype from = start + key * edit.with.size();
                const qsizetype to = start == end ? from : end;
                buffer.replace(from, to, edit.with);
                expected.replace(from, to - from, edit.with);
                QVERIFY2(buffer.text() == expected, edit.what);
            }
            QVERIFY2(indexOf(buffer) == freshIndexOf(expected), edit.what);
        }
        if (copyKept)
            QCOMPARE(kept, QString::fromLatin1(bytes));
    }

    void positions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("valid");
        // "ab\r\ncd" then a blank-free line cut at the longest piece.
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("end of a line") << 2 << 0 << 2;
        QTest::newRow("between CR and LF") << 3 << 0 << 2;
        QTest::newRow("start of the next line") << 4 << 1 << 4;
        QTest::newRow("at a cut: the piece after it") << int(7 + Long) << 3 << int(7 + Long);
        QTest::newRow("end of the text") << int(7 + Long + 5) << 3 << int(7 + Long + 5);
    }
    void positions()
    {
        QFETCH(int, position);
        QFETCH(int, piece);
        QFETCH(int, valid);
        TextBuffer buffer;
        buffer.setText(QStringLiteral("ab\r\ncd\n") + QString(Long + 5, u'x'));
        QCOMPARE(buffer.pieceAt(position), qsizetype(piece));
        QCOMPARE(buffer.validPosition(position), qsizetype(valid));
    }

    // What is drawn for the text, one character for each of its own.
    void shownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString smile = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("plain") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        QTest::newRow("NUL as its picture") << QStringLiteral("a") + QChar(0) << QStringLiteral("a\u2400");
        QTest::newRow("undecoded byte as the replacement") << QStringLiteral("caf") + QChar(0xDCE9)
                                                          << QStringLiteral("caf\uFFFD");
        QTest::newRow("lone high surrogate") << QChar(0xD83D) + QStringLiteral("x") << QStringLiteral("\uFFFDx");
        QTest::newRow("high surrogate last") << QStringLiteral("x") + QChar(0xD83D) << QStringLiteral("x\uFFFD");
        QTest::newRow("a pair stays") << smile + QChar(0xDC80) << smile + QStringLiteral("\uFFFD");
    }
    void shownText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(toolkit::TextRows::shownText(text), shown);
    }
};

QTEST_MAIN(TextBufferTest)
#include "tst_textbuffer.moc"
