/*
 * Checks text conversion between QString and code sets, piecewise reading of text, error numbers,
 * file locks and the replacing of files against rows of known input and expected output. Decoding
 * keeps a byte it cannot map as an escape, a unit from U+DC80 to U+DCFF whose low eight bits are
 * the byte, and encoding turns a lone escape back into that byte. The fixed rows pin the decoder
 * first. The tests of long reads then reuse those rows or build their expected text with the same
 * decoder, so a failure in fromCodePage should be looked at before one in the read tests.
 */
#include "../support/filetesting.h"
#include <quillet/errors.h>
#include "toolkit/fileservices.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <utility>
#include <vector>
#include <clocale>
#include <fcntl.h>
#include <unistd.h>

using namespace toolkit;
using filetesting::numberRaisedBy;

namespace {

QString withCharacters(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}


// A file that cannot be opened gives the same empty array as an empty file. The dangling link test
// relies on this when it expects nothing at the path of a file that was not created.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A failed check here records the failure and returns from this function. The file is closed, and
// so flushed, when the function ends, so the caller can read the bytes back at once through
// another handle.
void writeFixture(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A source of bytes for readText: the bytes, ending early (a file shortened while read)
// where there are fewer than the size asked for, and failing with "device I/O error" for
// the bytes from failAt on.
files::ByteReader readerOf(const QByteArray &bytes, qsizetype failAt = -1)
{
    // The lambda holds a reference to the bytes, so the array passed in must outlive the reader.
    // The callers keep it in a local variable that lasts through the readText call; a temporary
    // array would dangle.
    return [&bytes, failAt](qsizetype from, char *into, qsizetype count) {
        // The whole request is refused as soon as it touches byte failAt, before anything is
        // copied. With failAt 10, a request for bytes 0 to 9 passes, since 0 + 10 is not above 10,
        // while one for bytes 0 to 10 throws. The default of -1 turns failing off.
        if (failAt >= 0 && from + count > failAt)
            throw quillet::NumberedError(quillet::err::DeviceIo);
        // The count given is what is left after from, held between 0 and count. With 10 bytes, a
        // request for 4 from 8 gives 2, and one from 12 gives 0 because 10 - 12 is negative. A
        // short count is how the reader tells that the source has ended.
        const qsizetype given = std::clamp<qsizetype>(bytes.size() - from, 0, count);
        std::memcpy(into, bytes.constData() + from, size_t(given));
        return given;
    };
}

// Bytes of every kind (ill-formed ones, four-byte characters, NUL, CR and LF) in lines of
// up to a few thousand bytes, with the text of each line decoded on its own: a line ends in
// LF, where decoding can start afresh, so the text of all of them is the texts one after
// the other.
struct Lines {
    // Holds at least the size asked of linesOf, and usually some more, as the last line is
    // completed rather than cut.
    QByteArray bytes;
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> ends; // of each line: in the bytes, in the text

    // The text of the first `size` bytes: the lines they hold whole, then the rest decoded.
    QString textOf(qsizetype size, const char *codeSet) const
    {
        // Starts at no lines at all, so a size that ends inside the first line has all its bytes
        // decoded afresh. The ends are in rising order, which lets the loop stop at the first one
        // beyond the size.
        std::pair<qsizetype, qsizetype> whole{0, 0};
        for (const auto &end : ends) {
            if (end.first > size)
                break;
            whole = end;
        }
        // With lines ending at bytes 10 and 25 and a size of 20, the stored text of the first line
        // is taken and bytes 10 to 19 are decoded on their own. The stored text of the second line
        // would be wrong here, because the cut may split a character that then decodes to escapes.
        // A size on a line's end leaves nothing to decode. The size must not exceed the bytes
        // held.
        return text.first(whole.second) + files::fromCodePage(bytes.constData() + whole.first, size - whole.first, codeSet);
    }
};

// With asciiRuns, every other piece of a read is ASCII alone.
Lines linesOf(qsizetype size, const char *codeSet, bool asciiRuns)
{
    // The first two entries must stay the ASCII ones, since an ASCII line draws from those two
    // alone. The entry with NUL needs its length of 4 spelled out, or it would be empty. The cut
    // sequences may join with the piece drawn after them: E2 82 followed by 80 is a whole
    // character, which is why a line is decoded as one and not part by part.
    static const QByteArray parts[] = {
        "plain words ", QByteArray("\0\r\r\n", 4), "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF",
        "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\x80\x80\x80\x80\x80", "\xF4\x90\x80\x80",
    };
    // Seeding with the size makes the bytes the same on each run, so a failing row can be
    // repeated.
    QRandomGenerator random{quint32(size)};
    Lines lines;
    // Room for the line that passes the size: it has at most 399 parts of at most 12 bytes and a
    // line feed, 4789 bytes, which is below 8192.
    lines.bytes.reserve(size + 8192);
    while (lines.bytes.size() < size) {
        QByteArray line;
        // Every line that reaches into an even piece (no line is 8 KiB long) is ASCII.
        const qsizetype reach = (lines.bytes.size() + 8192) % (2 * files::ReadPieceBytes);
        // Adding 8192 makes a line that starts up to 8 KiB before an even piece wrap round to a
        // small reach, so it is ASCII too. A line starting at byte x of the even piece has reach x
        // + 8192, below the limit. The rest of the limit keeps lines that start in the first 8 KiB
        // of the odd piece ASCII, so bytes read just past the even piece's end are ASCII as well.
        const bool ascii = asciiRuns && reach < files::ReadPieceBytes + 16384;
        for (int part = random.bounded(1, 400); part > 0; --part)
            line += parts[random.bounded(ascii ? 2 : int(std::size(parts)))];
        line += '\n';
        lines.bytes += line;
        lines.text += files::fromCodePage(line.constData(), line.size(), codeSet);
        lines.ends.emplace_back(lines.bytes.size(), lines.text.size());
    }
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test, calling the slot of the same name with _data first to
// fill the table and then the test once for each row. QFETCH finds a column by its name and type,
// so both must match the addColumn call exactly. The object holds no state, so the tests do not
// depend on their order.
class FileServicesTest : public QObject {
    Q_OBJECT
private slots:
    void toCodePage_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QByteArray("UTF-8") << QString() << QByteArray();
        QTest::newRow("C locale: outside ASCII is ?")
            << QByteArray("ANSI_X3.4-1968") << QStringLiteral("a\u20ACb\u00E9") << QByteArray("a?b?");
        QTest::newRow("Latin-1: no euro sign") << QByteArray("ISO-8859-1") << QStringLiteral("\u00E9\u20AC")
                                               << QByteArray("\xE9?");
        QTest::newRow("Windows-1252: euro sign") << QByteArray("windows-1252") << QStringLiteral("\u20AC")
                                                 << QByteArray("\x80");
        QTest::newRow("UTF-8: two, three and four bytes")
            << QByteArray("UTF-8") << QStringLiteral("\u00E9\u6771\U0001F600")
            << QByteArray("\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80");
        QTest::newRow("UTF-8: lone surrogate is ?") << QByteArray("UTF-8") << withCharacters({u'a', 0xD800, u'b'})
                                                    << QByteArray("a?b");
        // The length is given because the constructor from a C string stops at the first NUL. The
        // row shows that a 0 inside the text and one at its end both come out as bytes.
        QTest::newRow("code 0 kept") << QByteArray("ANSI_X3.4-1968") << withCharacters({u'a', 0, u'b', 0})
                                     << QByteArray("a\0b\0", 4);
        QTest::newRow("Shift_JIS: double-byte") << QByteArray("Shift_JIS") << QStringLiteral("\u65E5\u672C")
                                                << QByteArray("\x93\xFA\x96\x7B");
        // A pair outside the code set becomes one question mark, not one for each of its two
        // units, so the encoder has to join surrogates even for a code set that cannot hold the
        // character.
        QTest::newRow("C locale: a pair is one character, one ?")
            << QByteArray("ANSI_X3.4-1968") << QStringLiteral("a\U0001F600") << QByteArray("a?");
        QTest::newRow("Latin-1: a pair is one character, one ?")
            << QByteArray("ISO-8859-1") << QStringLiteral("\u00FF\U0001F600") << QByteArray("\xFF?");
        QTest::newRow("Latin-1: C1 controls") << QByteArray("ISO-8859-1") << withCharacters({0x80, 0x9F})
                                              << QByteArray("\x80\x9F");
        // The literal is split before the letter because a hexadecimal escape takes in all the
        // hexadecimal digits that follow: \xBFa would be read as one number.
        QTest::newRow("UTF-8: byte order mark and noncharacters kept")
            << QByteArray("UTF-8") << withCharacters({0xFEFF, u'a', 0xFFFE, 0xFFFF})
            << QByteArray("\xEF\xBB\xBF" "a\xEF\xBF\xBE\xEF\xBF\xBF");
        // Escapes are turned back into bytes in the same way for each of these code sets, even
        // where the byte alone is ill-formed, as E9 is in UTF-8. The second row takes the units
        // just outside the range, U+DC7F and U+DD00, and a high surrogate with nothing after it.
        // They stand in an order that forms no pair.
        for (const char *codeSet : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "Shift_JIS"}) {
            QTest::addRow("%s: an escape is its byte", codeSet)
                << QByteArray(codeSet) << withCharacters({u'a', 0xDCE9, 0xDC80, 0xDCFF}) << QByteArray("a\xE9\x80\xFF");
            QTest::addRow("%s: lone surrogates beside the escapes are ?", codeSet)
                << QByteArray(codeSet) << withCharacters({0xDC7F, 0xDD00, 0xDBFF}) << QByteArray("???");
        }
        // Pairing comes before escaping. D800 and DC80 join to U+10080, whose UTF-8 form is F0 90
        // 82 80; were the second unit taken as an escape, the result would be a question mark and
        // the byte 80.
        QTest::newRow("UTF-8: a high surrogate and an escape make a pair")
            << QByteArray("UTF-8") << withCharacters({0xD800, 0xDC80}) << QByteArray("\xF0\x90\x82\x80");
        QTest::newRow("Latin-1: lone high surrogate at the end is ?")
            << QByteArray("ISO-8859-1") << withCharacters({u'a', 0xD800}) << QByteArray("a?");
        QTest::newRow("UTF-8: lone low surrogate at the end is ?")
            << QByteArray("UTF-8") << withCharacters({u'\u00E9', 0xDC00}) << QByteArray("\xC3\xA9?");
    }
    void toCodePage()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(files::toCodePage(text, codeSet.constData()), bytes);
    }

    void fromCodePage_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QByteArray("UTF-8") << QByteArray() << QString();
        QTest::newRow("C locale: a high byte is its escape")
            << QByteArray("ANSI_X3.4-1968") << QByteArray("a\xE9") << withCharacters({u'a', 0xDCE9});
        QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << QByteArray("\xE9") << QStringLiteral("\u00E9");
        QTest::newRow("UTF-8: exactly the decoded characters")
            << QByteArray("UTF-8") << QByteArray("h\xC3\xA9\xE6\x9D\xB1") << QStringLiteral("h\u00E9\u6771");
        QTest::newRow("UTF-8: four bytes give a surrogate pair")
            << QByteArray("UTF-8") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
        // An ill-formed byte costs only itself: FF becomes U+DCFF and the letter after it is
        // decoded as usual.
        QTest::newRow("UTF-8: invalid byte") << QByteArray("UTF-8") << QByteArray("a\xFF" "b")
                                             << withCharacters({u'a', 0xDCFF, u'b'});
        QTest::newRow("UTF-8: sequence cut at the end")
            << QByteArray("UTF-8") << QByteArray("a\xE6\x9D") << withCharacters({u'a', 0xDCE6, 0xDC9D});
        QTest::newRow("code 0 does not cut the text")
            << QByteArray("UTF-8") << QByteArray("a\0\0b", 4) << withCharacters({u'a', 0, 0, u'b'});
        QTest::newRow("Shift_JIS: two characters from four bytes")
            << QByteArray("Shift_JIS") << QByteArray("\x93\xFA\x96\x7B") << QStringLiteral("\u65E5\u672C");
        QTest::newRow("Shift_JIS: lone lead byte")
            << QByteArray("Shift_JIS") << QByteArray("a\x93") << withCharacters({u'a', 0xDC93});
        QTest::newRow("Shift_JIS: lead byte before a byte that cannot follow it")
            << QByteArray("Shift_JIS") << QByteArray("\x93 a") << withCharacters({0xDC93, u' ', u'a'});
        // The two bytes have the shape of a double-byte character but no character is assigned to
        // them. Only the lead byte is escaped and 40 is then read afresh as an at sign, so an
        // ASCII byte is not hidden by the byte before it.
        QTest::newRow("Shift_JIS: a pair that maps to nothing keeps its ASCII byte")
            << QByteArray("Shift_JIS") << QByteArray("\x85\x40") << withCharacters({0xDC85, u'@'});
        QTest::newRow("C locale: high byte after plain ASCII")
            << QByteArray("ANSI_X3.4-1968") << QByteArray("abc\x80") << withCharacters({u'a', u'b', u'c', 0xDC80});
        QTest::newRow("Latin-1: C1 controls and the top byte")
            << QByteArray("ISO-8859-1") << QByteArray("\x80\x9F\xFF") << withCharacters({0x80, 0x9F, 0xFF});
        QTest::newRow("UTF-8: byte order mark and noncharacters kept")
            << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF" "a\xEF\xBF\xBE\xEF\xBF\xBF")
            << withCharacters({0xFEFF, u'a', 0xFFFE, 0xFFFF});
        // ED A0 80 would be the three-byte form of U+D800. UTF-8 does not allow surrogates, so
        // each of the three bytes gets its own escape instead of the text gaining a surrogate.
        QTest::newRow("UTF-8: encoded surrogate") << QByteArray("UTF-8") << QByteArray("a\xED\xA0\x80" "b")
                                                  << withCharacters({u'a', 0xDCED, 0xDCA0, 0xDC80, u'b'});
        QTest::newRow("UTF-8: overlong slash") << QByteArray("UTF-8") << QByteArray("\xC0\xAF")
                                               << withCharacters({0xDCC0, 0xDCAF});
        QTest::newRow("UTF-8: above U+10FFFF") << QByteArray("UTF-8") << QByteArray("\xF4\x90\x80\x80")
                                               << withCharacters({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
        QTest::newRow("UTF-8: four-byte sequence cut short") << QByteArray("UTF-8") << QByteArray("\xF0\x9F\x98" "a")
                                                             << withCharacters({0xDCF0, 0xDC9F, 0xDC98, u'a'});
        QTest::newRow("UTF-8: five-byte lead") << QByteArray("UTF-8") << QByteArray("\xF8\x88\x80\x80\x80")
                                               << withCharacters({0xDCF8, 0xDC88, 0xDC80, 0xDC80, 0xDC80});
        QTest::newRow("UTF-8: stray continuation bytes") << QByteArray("UTF-8") << QByteArray("\x80\xBF" "a")
                                                         << withCharacters({0xDC80, 0xDCBF, u'a'});
        // An ill-formed part ends where a byte cannot go on: the byte after it starts afresh.
        QTest::newRow("UTF-8: cut sequence before a whole one")
            << QByteArray("UTF-8") << QByteArray("\xE6\x9D\xC3\xA9") << withCharacters({0xDCE6, 0xDC9D, 0xE9});
        QTest::newRow("UTF-8: overlong three-byte form") << QByteArray("UTF-8") << QByteArray("\xE0\x80\xAF")
                                                         << withCharacters({0xDCE0, 0xDC80, 0xDCAF});
        QTest::newRow("UTF-8: overlong four-byte form") << QByteArray("UTF-8") << QByteArray("\xF0\x8F\xBF\xBF")
                                                        << withCharacters({0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF});
        // ED B3 A9 would decode to U+DCE9, which is the escape of the byte E9. Accepting it would
        // make three bytes encode back as one, so they become three escapes.
        QTest::newRow("UTF-8: the encoded form of an escape is ill-formed too")
            << QByteArray("UTF-8") << QByteArray("\xED\xB3\xA9") << withCharacters({0xDCED, 0xDCB3, 0xDCA9});
        // The first and last characters of the two, three and four-byte forms, with those on both
        // sides of the surrogates. The last two characters, U+10000 and U+10FFFF, take two units
        // each, so seven characters give nine units. A range check that is off by one would turn
        // one of them into escapes.
        QTest::newRow("UTF-8: the edges of the valid ranges")
            << QByteArray("UTF-8") << QByteArray("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")
            << withCharacters({0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xD800, 0xDC00, 0xDBFF, 0xDFFF});
        // A run of exactly sixteen ASCII bytes stands before the bad byte and one of fifteen
        // before the two-byte character, so a decoder that takes ASCII in blocks is checked at a
        // block's end and just before it.
        QTest::newRow("UTF-8: ill-formed bytes amid ASCII runs longer than sixteen")
            << QByteArray("UTF-8") << QByteArray("0123456789abcdef\xFF" "0123456789abcde\xC3\xA9")
            << QStringLiteral("0123456789abcdef") + withCharacters({0xDCFF}) + QStringLiteral("0123456789abcde\u00E9");
        QTest::newRow("C locale: high bytes amid a long run")
            << QByteArray("ANSI_X3.4-1968") << QByteArray("0123456789\x80" "bcdef\xFF" "0123456789")
            << QStringLiteral("0123456789") + withCharacters({0xDC80}) + QStringLiteral("bcdef") + withCharacters({0xDCFF}) + QStringLiteral("0123456789");
    }
    void fromCodePage()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString decoded = files::fromCodePage(bytes.constData(), bytes.size(), codeSet.constData());
        // Sizes are compared first so that a lost or extra unit is reported as two numbers.
        QCOMPARE(decoded.size(), text.size());
        QCOMPARE(decoded, text);
    }

    // A read is decoded a piece at a time: wherever a piece's end falls in the bytes, even
    // inside a character or an ill-formed sequence, the text is that of all the bytes at
    // once. The bytes of each row of fromCodePage are read after ASCII, shifted over the end
    // of the first piece a byte at a time; the source then ends at, before and after the end
    // of a piece, and within the few bytes a piece reads past its own.
    void readAcrossPieces_data() { fromCodePage_data(); }
    void readAcrossPieces()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // With the six bytes of an h, an accented e and a three-byte character, a shift of 2 puts
        // the h and C3 at the end of the first piece and A9 at the start of the next. A shift
        // equal to the size ends the source exactly at the piece's end, and one more ends it a
        // byte earlier.
        for (qsizetype shift = 0; shift <= bytes.size() + 1; ++shift) {
            const qsizetype before = files::ReadPieceBytes - shift;
            const QByteArray source = QByteArray(before, 'a') + bytes;
            const QString read = files::readText(source.size(), codeSet.constData(), readerOf(source));
            QCOMPARE(read.size(), before + text.size());
            // The texts are compared inside QVERIFY2 so that a failure names the shift, which the
            // row's name does not tell.
            QVERIFY2(read == QString(before, u'a') + text, qPrintable(QStringLiteral("shifted by %1").arg(shift)));
        }
    }

    // Many pieces, read and decoded on several threads: the text is the same as the bytes
    // decoded apart, also where the source ends before the size asked for (a file shortened
    // while read) and where it ends exactly at the end of a piece, or a byte after it.
    void readOfManyPieces_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<qsizetype>("size");   // asked for
        QTest::addColumn<qsizetype>("ending"); // the source's bytes, at most the size
        QTest::addColumn<bool>("asciiRuns");
        const qsizetype piece = files::ReadPieceBytes;
        // The values streamed into a row must have the column's exact type. 12 * piece is a
        // qsizetype because piece is one; a plain integer would not be accepted, hence the cast of
        // 0 in the last row.
        QTest::newRow("UTF-8: pieces of ASCII alone among the others") << QByteArray("UTF-8") << 12 * piece << 12 * piece << true;
        QTest::newRow("UTF-8: ends early, after pieces of ASCII alone") << QByteArray("UTF-8") << 12 * piece << 8 * piece + 5 << true;
        for (const char *codeSet : {"UTF-8", "ANSI_X3.4-1968"}) {
            QTest::addRow("%s: whole", codeSet) << QByteArray(codeSet) << 12 * piece + 123 << 12 * piece + 123 << false;
            QTest::addRow("%s: exactly 12 pieces", codeSet) << QByteArray(codeSet) << 12 * piece << 12 * piece << false;
            QTest::addRow("%s: ends early, inside a piece", codeSet) << QByteArray(codeSet) << 12 * piece << 7 * piece + 77 << false;
            QTest::addRow("%s: ends early, at a piece's end", codeSet) << QByteArray(codeSet) << 12 * piece << 7 * piece << false;
            QTest::addRow("%s: ends early, a byte after a piece's end", codeSet) << QByteArray(codeSet) << 12 * piece << 7 * piece + 1 << false;
            QTest::addRow("%s: ends before any byte", codeSet) << QByteArray(codeSet) << 12 * piece << qsizetype(0) << false;
        }
    }
    void readOfManyPieces()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, ending);
        QFETCH(bool, asciiRuns);
        const Lines lines = linesOf(size, codeSet.constData(), asciiRuns);
        // The source is cut to the ending even in the rows that read it whole, because linesOf may
        // run past the size. The cut can fall inside a line or a character, and textOf works out
        // the text for that same cut. The size passed to readText stays the full one, so the
        // reader has to notice the early end by itself.
        const QByteArray source = lines.bytes.first(ending);
        const QString expected = lines.textOf(ending, codeSet.constData());
        const QString read = files::readText(size, codeSet.constData(), readerOf(source));
        QCOMPARE(read.size(), expected.size());
        // Not a QCOMPARE, whose failure message would try to show two very long texts.
        QVERIFY(read == expected);
    }

    // A failure of the source in any piece is the read's failure, and every piece stops.
    void readFailure_data()
    {
        QTest::addColumn<qsizetype>("failAt");
        const qsizetype piece = files::ReadPieceBytes;
        // Each value is the first byte that cannot be read: byte 10 lies in the first piece, 5 *
        // piece + 5 in the sixth, and 12 * piece - 1 is the very last byte of the source.
        QTest::newRow("the first piece") << qsizetype(10);
        QTest::newRow("a piece in the middle") << 5 * piece + 5;
        QTest::newRow("the last piece") << 12 * piece - 1;
    }
    void readFailure()
    {
        QFETCH(qsizetype, failAt);
        // The source has all the bytes asked for, so failAt is the only cause of failure and an
        // early end cannot be mistaken for it.
        const QByteArray source(12 * files::ReadPieceBytes, 'a');
        for (const char *codeSet : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1"}) {
            QCOMPARE(numberRaisedBy([&] { files::readText(source.size(), codeSet, readerOf(source, failAt)); }),
                     int32_t(quillet::err::DeviceIo));
        }
    }

    // A unit in the escapes' range is an escaped byte unless it is a pair's low half.
    void escapedByteAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("lone escape") << withCharacters({u'a', 0xDCE9}) << 1 << true;
        QTest::newRow("escape first in the text") << withCharacters({0xDC80}) << 0 << true;
        QTest::newRow("low half of a pair") << withCharacters({0xD800, 0xDC80}) << 1 << false;
        // The unit before the escape is itself a surrogate, but the low half of a pair that is
        // already complete, so it does not claim the escape.
        QTest::newRow("escape after a whole pair") << withCharacters({0xD83D, 0xDE00, 0xDCFF}) << 2 << true;
        QTest::newRow("lone surrogate outside the range") << withCharacters({0xDC7F}) << 0 << false;
        QTest::newRow("ordinary character") << QStringLiteral("\u00E9") << 0 << false;
        // An index equal to the length is a valid question with the answer false, so a caller may
        // ask about the unit after the last one.
        QTest::newRow("past the end") << withCharacters({0xDC80}) << 1 << false;
    }
    void escapedByteAt()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(bool, escaped);
        QCOMPARE(files::isEscapedByteAt(text, index), escaped);
        // Turning the escape into its byte and back must give the same unit. This is done for the
        // escaped rows alone, as the others may hold an ordinary character or an index past the
        // end.
        if (escaped)
            QCOMPARE(files::escapedByte(files::byteOfEscape(text[index])), text[index]);
    }

    // Long texts are encoded a piece of 2^20 bytes at a time: a character whose bytes
    // straddle two pieces comes out whole.
    void encodingAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<int>("before"); // ASCII characters before the one at the boundary
        QTest::addColumn<QString>("character");
        QTest::addColumn<QByteArray>("bytes");

        const struct {
            const char *codeSet;
            QString character;
            QByteArray bytes;
        } cases[] = {
            {"UTF-8", QStringLiteral("\U0001F600"), QByteArray("\xF0\x9F\x98\x80")},
            {"UTF-8", withCharacters({0xD800}), QByteArray("?")},
            {"ANSI_X3.4-1968", QStringLiteral("\U0001F600"), QByteArray("?")},
            {"ISO-8859-1", QStringLiteral("\u00E9"), QByteArray("\xE9")},
            {"ISO-8859-1", QStringLiteral("\U0001F600"), QByteArray("?")},
            {"Shift_JIS", QStringLiteral("\u65E5"), QByteArray("\x93\xFA")},
        };
        for (const auto &c : cases) {
            // After 2^20 - 3 characters, a four-byte character has three bytes before the boundary
            // and one after it; after 2^20 - 1 it has one before and three after. The second place
            // also splits the two bytes of the Shift_JIS character, and puts the halves of a
            // surrogate pair on either side of unit 2^20.
            for (int before : {(1 << 20) - 3, (1 << 20) - 1}) {
                QTest::addRow("%s, U+%04X after %d", c.codeSet, unsigned(c.character.toUcs4().front()), before)
                    << QByteArray(c.codeSet) << before << c.character << c.bytes;
            }
        }
    }
    void encodingAcrossPieces()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(int, before);
        QFETCH(QString, character);
        QFETCH(QByteArray, bytes);
        // The letter after the character shows that encoding goes on properly beyond the boundary,
        // with no byte lost or repeated.
        const QString text = QString(before, u'a') + character + u'b';
        const QByteArray expected = QByteArray(before, 'a') + bytes + 'b';
        const QByteArray encoded = files::toCodePage(text, codeSet.constData());
        QCOMPARE(encoded.size(), expected.size());
        QVERIFY(encoded == expected);
    }

    // The system code page is whatever the current locale says, read at each conversion.
    void systemCodePageFollowsLocale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("C") << QByteArray("C") << QByteArray("ANSI_X3.4-1968") << QByteArray("?");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("UTF-8") << QByteArray("\xC3\xA9");
    }
    void systemCodePageFollowsLocale()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, codeSet);
        QFETCH(QByteArray, bytes);
        // The name is copied into a QByteArray because the string setlocale returns may be
        // overwritten by the next call to it.
        const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
        // A failed call leaves the locale as it was, so the row can be skipped here without
        // restoring anything.
        if (!std::setlocale(LC_CTYPE, locale.constData()))
            QSKIP("locale not installed");
        const QByteArray systemCodeSet = files::systemCodeSet();
        const QByteArray encoded = files::toCodePage(QStringLiteral("\u00E9"));
        const QString decoded = files::fromCodePage(bytes.constData(), bytes.size());
        // Restored before the comparisons: a failed QCOMPARE returns at once, and the tests that
        // follow would then run in this row's locale.
        std::setlocale(LC_CTYPE, before.constData());
        QCOMPARE(systemCodeSet, codeSet);
        QCOMPARE(encoded, bytes);
        QCOMPARE(decoded, locale == "C" ? QStringLiteral("?") : QStringLiteral("\u00E9"));
    }

    void errorNumbers_data()
    {
        QTest::addColumn<int>("errnoValue");
        QTest::addColumn<bool>("directoryExists");
        QTest::addColumn<int>("number");

        QTest::newRow("missing file") << ENOENT << true << int(quillet::err::FileNotFound);
        // ENOENT does not say whether the file or its folder is missing, so the number depends on
        // whether the path's folder exists. This is the one row that passes false.
        QTest::newRow("missing directory") << ENOENT << false << int(quillet::err::PathNotFound);
        QTest::newRow("not a directory on the way") << ENOTDIR << true << int(quillet::err::PathNotFound);
        QTest::newRow("access") << EACCES << true << int(quillet::err::PermissionDenied);
        QTest::newRow("lock held elsewhere") << EAGAIN << true << int(quillet::err::PermissionDenied);
        QTest::newRow("read-only file system") << EROFS << true << int(quillet::err::PermissionDenied);
        QTest::newRow("name too long") << ENAMETOOLONG << true << int(quillet::err::BadFileName);
        QTest::newRow("disk full") << ENOSPC << true << int(quillet::err::DiskFull);
        QTest::newRow("quota") << EDQUOT << true << int(quillet::err::DiskFull);
        QTest::newRow("file size limit") << EFBIG << true << int(quillet::err::FileSizeLimit);
        QTest::newRow("directory") << EISDIR << true << int(quillet::err::PathFileAccess);
        QTest::newRow("hardware") << EIO << true << int(quillet::err::DeviceIo);
        QTest::newRow("anything else") << ENOTSOCK << true << int(quillet::err::DeviceIo);
    }
    void errorNumbers()
    {
        QFETCH(int, errnoValue);
        QFETCH(bool, directoryExists);
        QFETCH(int, number);
        QTemporaryDir dir;
        // Nothing is created in either case. The temporary folder exists, so "file" lacks only the
        // file, while "gone/file" lacks its folder too. The errno value is passed in directly, so
        // a full disk or a hardware failure need not be brought about.
        const QString path = dir.filePath(directoryExists ? QStringLiteral("file") : QStringLiteral("gone/file"));
        QCOMPARE(files::errorNumberFor(errnoValue, path), number);
    }

    // Open file description locks conflict between two opens of one process as between
    // processes, so one process shows the whole table.
    void locks_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("granted");

        QTest::newRow("two readers") << int(files::Lock::Shared) << int(files::Lock::Shared) << true;
        QTest::newRow("writer after reader") << int(files::Lock::Shared) << int(files::Lock::Exclusive) << false;
        QTest::newRow("reader after writer") << int(files::Lock::Exclusive) << int(files::Lock::Shared) << false;
        QTest::newRow("two writers") << int(files::Lock::Exclusive) << int(files::Lock::Exclusive) << false;
    }
    void locks()
    {
        QFETCH(int, held);
        QFETCH(int, wanted);
        QFETCH(bool, granted);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("locked")));
        const int first = ::open(path.constData(), O_RDWR | O_CREAT, 0644);
        // A second open, not a dup, because a duplicate shares the open file description and with
        // it the lock, and would not conflict. Both are opened for reading and writing since a
        // shared lock needs read access and an exclusive one write access.
        const int second = ::open(path.constData(), O_RDWR);
        QVERIFY(first >= 0 && second >= 0);
        QVERIFY(files::tryLock(first, files::Lock(held)));
        QCOMPARE(files::tryLock(second, files::Lock(wanted)), granted);
        ::close(first);
        // With the first descriptor closed, the wanted lock is granted in each row, which shows
        // that the refusal came from the holder. In the row of two readers the second already has
        // the lock and asks for it again.
        QVERIFY2(files::tryLock(second, files::Lock(wanted)), "closing the holder releases its lock");
        ::close(second);
    }

    // A write cannot replace a file that is being read, and the file stays as it was.
    void replaceWaitsForNoReader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.txt"));
        writeFixture(path, "old");
        {
            // The reader keeps others from replacing the file for as long as it lives, so the
            // block sets how long that is. Its end lets the same call succeed below, where 0
            // stands for no error raised.
            files::ReadFile reader(path);
            QCOMPARE(numberRaisedBy([&] { files::replaceFile(path, "new"); }), int32_t(quillet::err::PermissionDenied));
            QCOMPARE(contentsOf(path), QByteArray("old"));
        }
        QCOMPARE(numberRaisedBy([&] { files::replaceFile(path, "new"); }), 0);
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }

    // Writing through a symbolic link replaces the file it points at and keeps the link.
    void replaceFollowsSymbolicLink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        writeFixture(real, "old");
        QVERIFY(QFile::link(real, link));
        files::replaceFile(link, "new");
        // The link is checked as well as the contents, since a replacement put in the link's own
        // place would read back as "new" through either name only if the real file had changed
        // too.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentsOf(real), QByteArray("new"));
    }

    // A link whose file does not exist yet: the write creates the file, the link stays. A
    // link into a folder that does not exist stays too, and the write fails.
    void replaceThroughDanglingLinkCreatesItsFile_data()
    {
        QTest::addColumn<QStringList>("links"); // each names the next; the last names the file
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("number");
        QTest::newRow("one link") << QStringList{"link.txt"} << "real.txt" << 0;
        QTest::newRow("a link to a link") << QStringList{"first.txt", "second.txt"} << "real.txt" << 0;
        // The number is the one for a missing file although it is the folder that is missing. The
        // link's own folder exists, unlike in the errorNumbers row that gives PathNotFound.
        QTest::newRow("a link into a missing folder") << QStringList{"link.txt"} << "gone/real.txt"
                                                      << int(quillet::err::FileNotFound);
    }
    void replaceThroughDanglingLinkCreatesItsFile()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, file);
        QFETCH(int, number);
        QTemporaryDir dir;
        for (qsizetype i = 0; i < links.size(); ++i) {
            // For first.txt and second.txt this makes first.txt point at second.txt and second.txt
            // at real.txt. A relative target is resolved from the folder that holds the link, so
            // the links work whatever the current folder is.
            const QString next = i + 1 < links.size() ? links[i + 1] : file;
            QVERIFY(QFile::link(next, dir.filePath(links[i]))); // relative, as links usually are
        }
        QCOMPARE(numberRaisedBy([&] { files::replaceFile(dir.filePath(links.first()), "new"); }), number);
        // Each link of the chain is checked, since a write that followed only the first one would
        // replace the second with a plain file.
        for (const QString &link : links)
            QVERIFY2(QFileInfo(dir.filePath(link)).isSymLink(), qPrintable(link));
        QCOMPARE(contentsOf(dir.filePath(file)), number == 0 ? QByteArray("new") : QByteArray());
    }
};

// Starts the tests with a QCoreApplication, so they run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(FileServicesTest)
#include "tst_fileservices.moc"
