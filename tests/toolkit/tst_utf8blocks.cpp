#include "toolkit/codeset.h"
#include "toolkit/utf8blocks.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>

// The block kernels against the character-at-a-time path: for any bytes or text, the two
// give the same result, also with the read shorter than it asked for.
// Encoding is checked with each set of kernels this processor runs: the AVX2 ones, and
// the SSE4.1 ones that a processor without AVX2 runs.
namespace files = toolkit::files;
using files::Utf8Path;
using files::detail::BlockKernels;

namespace {

// Well-formed characters of every length, the edges of the valid ranges among them.
const QByteArray wellFormed[] = {
    "a", QByteArray("\0", 1), "\r\n", "\xC2\x80", "\xC3\xA9", "\xDF\xBF", "\xE0\xA0\x80", "\xE2\x82\xAC",
    "\xE6\x9D\xB1", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80",
    "\xF4\x8F\xBF\xBF",
};

// Ill-formed bytes of every kind: stray continuations, overlong forms, surrogates, values
// above U+10FFFF, bytes that never occur, sequences cut short.
const QByteArray illFormed[] = {
    "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xC2", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80",
    "\xED\xBF\xBF", "\xE2\x82", "\xE2", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8",
    "\xFF", "\xF0\x9F\x98", "\xC3\xA9\xA9",
};

template <size_t n>
const QByteArray &anyOf(const QByteArray (&pieces)[n], QRandomGenerator &random)
{
    return pieces[random.bounded(int(n))];
}

// Runs of ASCII between characters, ill-formed bytes in about one piece of illFormedIn.
QByteArray randomBytes(QRandomGenerator &random, int pieces, int illFormedIn)
{
    QByteArray bytes;
    for (int i = 0; i < pieces; ++i) {
        bytes += QByteArray(random.bounded(0, 20), char('a' + random.bounded(26)));
        bytes += illFormedIn > 0 && random.bounded(illFormedIn) == 0 ? anyOf(illFormed, random) : anyOf(wellFormed, random);
    }
    return bytes;
}

// The bytes as a read decodes them, from a source asked for `size` bytes, which ends early
// when that is more than the bytes.
QString readFrom(const QByteArray &bytes, Utf8Path path, qsizetype size, const char *codeSet = "UTF-8")
{
    return files::readText(size, codeSet, [&bytes](qsizetype from, char *into, qsizetype count) {
        const qsizetype given = std::clamp<qsizetype>(bytes.size() - from, 0, count);
        std::memcpy(into, bytes.constData() + from, size_t(given));
        return given;
    }, path);
}

struct Encoded {
    QByteArray bytes;
    bool substituted;
};

Encoded encoded(QStringView text, Utf8Path path)
{
    files::TextEncoder encoder("UTF-8", text, path);
    QByteArray bytes;
    for (QByteArrayView piece = encoder.next(); !piece.isEmpty(); piece = encoder.next())
        bytes += piece;
    return {bytes, encoder.substituted()};
}

// The blocks of the path and the careful path give the same bytes, and the same note of a
// character that became "?".
void verifyEncodedAlike(QStringView text, Utf8Path path)
{
    const Encoded blocks = encoded(text, path);
    const Encoded oneByOne = encoded(text, Utf8Path::OneByOne);
    QVERIFY(blocks.bytes == oneByOne.bytes);
    QCOMPARE(blocks.substituted, oneByOne.substituted);
}

// A row for each set of encoding kernels, named by it.
void addEncodingRows(const char *name, const std::function<void(QTestData &)> &columns)
{
    columns(QTest::addRow("AVX2: %s", name) << Utf8Path::Blocks);
    columns(QTest::addRow("SSE4.1: %s", name) << Utf8Path::BlocksWithoutAvx2);
}

// Skips a row of the AVX2 kernels on a processor without them.
bool encodingKernelsRun(Utf8Path path)
{
    return path != Utf8Path::Blocks || files::detail::widestBlockKernels() == BlockKernels::Avx2;
}

// The units of every class the encoder tells apart: ASCII, two- and three-byte units,
// the ends of the surrogate ranges, escapes, and lone or paired surrogates.
QString randomText(QRandomGenerator &random, int units)
{
    static const char16_t classes[][2] = {
        {0x20, 0x7E},     {0x80, 0x7FF},    {0x800, 0xD7FF},  {0xE000, 0xFFFF}, {0xD800, 0xDBFF},
        {0xDC00, 0xDC7F}, {0xDC80, 0xDCFF}, {0xDD00, 0xDFFF}, {0x7F, 0x80},     {0x7FF, 0x800},
    };
    QString text;
    while (text.size() < units) {
        const int run = random.bounded(0, 12);
        for (int i = 0; i < run; ++i)
            text += QChar(char16_t(random.bounded(0x20, 0x7F)));
        const auto &range = classes[random.bounded(int(std::size(classes)))];
        text += QChar(char16_t(random.bounded(int(range[0]), int(range[1]) + 1)));
    }
    return text;
}

} // namespace

class Utf8BlocksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (files::detail::widestBlockKernels() == BlockKernels::None)
            QSKIP("this processor has no SSSE3 and SSE4.1: both paths are the same");
    }

    // Random bytes, decoded by both paths, read and from memory; where they are
    // undecodable, their escapes encode them back, so every file's bytes survive.
    void decodesAsOneByOne_data()
    {
        QTest::addColumn<int>("illFormedIn");
        QTest::addColumn<int>("pieces");
        QTest::newRow("well-formed") << 0 << 200;
        QTest::newRow("an ill-formed piece in twenty") << 20 << 200;
        QTest::newRow("an ill-formed piece in three") << 3 << 200;
        QTest::newRow("short texts") << 4 << 6;
    }
    void decodesAsOneByOne()
    {
        QFETCH(int, illFormedIn);
        QFETCH(int, pieces);
        QRandomGenerator random{quint32(illFormedIn * 1000 + pieces)};
        for (int round = 0; round < 300; ++round) {
            const QByteArray bytes = randomBytes(random, pieces, illFormedIn);
            const QString expected = readFrom(bytes, Utf8Path::OneByOne, bytes.size());
            QCOMPARE(readFrom(bytes, Utf8Path::Blocks, bytes.size()), expected);
            QCOMPARE(files::fromCodePage(bytes.constData(), bytes.size(), "UTF-8"), expected);
            QCOMPARE(encoded(expected, Utf8Path::Blocks).bytes, bytes);
        }
    }

    // Each piece at every position of two blocks, amid well-formed two- and three-byte
    // characters: every way a sequence can straddle a 16- or 32-byte boundary, and
    // every place where the blocks must give way to the careful path.
    void decodesEachPieceAnywhere_data()
    {
        QTest::addColumn<QByteArray>("piece");
        for (const QByteArray &piece : wellFormed)
            QTest::addRow("well-formed %s", piece.toHex().constData()) << piece;
        for (const QByteArray &piece : illFormed)
            QTest::addRow("ill-formed %s", piece.toHex().constData()) << piece;
    }
    void decodesEachPieceAnywhere()
    {
        QFETCH(QByteArray, piece);
        for (const QByteArray &filler : {QByteArray("abcdefgh"), QByteArray("a\xC3\xA9\xE2\x82\xAC")}) {
            for (int position = 0; position < 48; ++position) {
                QByteArray bytes = filler.repeated(24);
                bytes.insert(position, piece);
                const QString expected = readFrom(bytes, Utf8Path::OneByOne, bytes.size());
                QCOMPARE(readFrom(bytes, Utf8Path::Blocks, bytes.size()), expected);
            }
        }
    }

    // A read that got fewer bytes than it asked for decodes just those.
    void decodesAShortRead()
    {
        QRandomGenerator random(7);
        const QByteArray bytes = randomBytes(random, 100, 10);
        for (const qsizetype asked : {bytes.size() + 1, bytes.size() + 31, bytes.size() * 2}) {
            QCOMPARE(readFrom(bytes, Utf8Path::Blocks, asked), readFrom(bytes, Utf8Path::OneByOne, bytes.size()));
            QCOMPARE(readFrom(bytes, Utf8Path::OneByOne, asked), readFrom(bytes, Utf8Path::OneByOne, bytes.size()));
        }
    }

    // Every code set reads, also short of what it asked for, as it decodes bytes of its own.
    void readsInEveryCodeSet_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        for (const char *codeSet : {"ANSI_X3.4-1968", "UTF-8", "ISO-8859-1", "Shift_JIS"})
            QTest::newRow(codeSet) << QByteArray(codeSet);
    }
    void readsInEveryCodeSet()
    {
        QFETCH(QByteArray, codeSet);
        QRandomGenerator random(11);
        for (int size = 0; size < 100; ++size) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            QCOMPARE(readFrom(bytes, Utf8Path::Blocks, size + random.bounded(0, 40), codeSet.constData()),
                     files::fromCodePage(bytes.constData(), size, codeSet.constData()));
        }
    }

    // Random texts of every unit class, also longer than an encoder's piece of 2^20 bytes.
    void encodesAsOneByOne_data()
    {
        QTest::addColumn<Utf8Path>("path");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("rounds");
        addEncodingRows("short", [](QTestData &row) { row << 40 << 500; });
        addEncodingRows("a few blocks", [](QTestData &row) { row << 600 << 200; });
        addEncodingRows("across pieces", [](QTestData &row) { row << (1 << 20) << 2; });
    }
    void encodesAsOneByOne()
    {
        QFETCH(Utf8Path, path);
        QFETCH(int, units);
        QFETCH(int, rounds);
        if (!encodingKernelsRun(path))
            QSKIP("this processor has no AVX2");
        QRandomGenerator random{quint32(units)};
        for (int round = 0; round < rounds; ++round) {
            verifyEncodedAlike(randomText(random, units), path);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Every unit at every position of three blocks of sixteen, amid units that take each
    // way through the kernels: ASCII, two-byte units, and a mix with three-byte ones.
    void encodesEachUnitAnywhere_data()
    {
        QTest::addColumn<Utf8Path>("path");
        QTest::addColumn<QString>("units");
        const std::pair<const char *, QString> units[] = {
            {"ASCII", QStringLiteral("z")},
            {"two bytes", QStringLiteral("\u07FF")},
            {"three bytes", QStringLiteral("\u0800")},
            {"last unit", QStringLiteral("\uFFFF")},
            {"pair", QStringLiteral("\U0001F600")},
            {"pair whose low half is in the escapes' range", QStringView(u"\xD800\xDC80").toString()},
            {"escape", QString(QChar(0xDCE9))},
            {"lone high surrogate", QString(QChar(0xDBFF))},
            {"lone low surrogate below the escapes", QString(QChar(0xDC7F))},
            {"lone low surrogate above the escapes", QString(QChar(0xDD00))},
        };
        for (const auto &[name, unit] : units)
            addEncodingRows(name, [&unit](QTestData &row) { row << unit; });
    }
    void encodesEachUnitAnywhere()
    {
        QFETCH(Utf8Path, path);
        QFETCH(QString, units);
        if (!encodingKernelsRun(path))
            QSKIP("this processor has no AVX2");
        for (const QString &filler :
             {QStringLiteral("abcd"), QStringLiteral("\u00E9z\u07FF\u0080"), QStringLiteral("a\u00E9\u20AC\u6771")}) {
            for (int position = 0; position < 48; ++position) {
                QString text = filler.repeated(24);
                text.insert(position, units);
                verifyEncodedAlike(text, path);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
};

QTEST_APPLESS_MAIN(Utf8BlocksTest)
#include "tst_utf8blocks.moc"
