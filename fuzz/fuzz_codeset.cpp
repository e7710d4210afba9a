// Feeds arbitrary bytes to the code sets as a file read and a save meet them: decoding and
// then encoding again must give back exactly those bytes, in UTF-8 (on each of its paths),
// in the C locale's ASCII and in a single-byte code set with bytes it cannot decode. The
// text has at most one unit per byte, is the same whichever path decoded it and wherever
// the end of a piece of the read falls amid the bytes, and encodes with nothing replaced.

#include "toolkit/codeset.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

using namespace toolkit::files;

static void fail(const char *codeSet, const char *what)
{
    std::fprintf(stderr, "code set %s: %s\n", codeSet, what);
    std::abort();
}

// The text of the bytes as a file read decodes them, a piece at a time.
static QString read(QByteArrayView bytes, const char *codeSet, Utf8Path path)
{
    return readText(bytes.size(), codeSet, [bytes](qsizetype from, char *into, qsizetype count) {
        std::memcpy(into, bytes.data() + from, size_t(count));
        return count;
    }, path);
}

static QByteArray encoded(const QString &text, const char *codeSet, Utf8Path path, bool &substituted)
{
    TextEncoder encoder(codeSet, text, path);
    QByteArray bytes;
    for (QByteArrayView piece = encoder.next(); !piece.isEmpty(); piece = encoder.next())
        bytes += piece;
    substituted = encoder.substituted();
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Only UTF-8 has paths of its own. ISO-8859-8 (Hebrew) leaves some thirty bytes
    // undecodable, which become escapes.
    static constexpr Utf8Path everyPath[] = {Utf8Path::Blocks, Utf8Path::BlocksWithoutAvx2, Utf8Path::OneByOne};
    static constexpr Utf8Path onePath[] = {Utf8Path::Blocks};
    for (const char *codeSet : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-8"}) {
        const QString whole = fromCodePage(bytes.data(), bytes.size(), codeSet);
        if (whole.size() > bytes.size())
            fail(codeSet, "more units than bytes");
        const bool utf8 = std::strcmp(codeSet, "UTF-8") == 0;
        for (const Utf8Path path : utf8 ? std::span<const Utf8Path>(everyPath) : std::span<const Utf8Path>(onePath)) {
            const QString text = read(bytes, codeSet, path);
            if (text != whole)
                fail(codeSet, "the read's decoding differs from the one of bytes in memory");
            bool substituted = false;
            if (encoded(text, codeSet, path, substituted) != bytes)
                fail(codeSet, "decoding and encoding again changed the bytes");
            if (substituted)
                fail(codeSet, "a decoded character could not be encoded again");
        }
    }
    // Read after ASCII that puts the end of the first piece amid the bytes: only UTF-8 ends
    // its pieces by what the bytes are.
    const qsizetype before = ReadPieceBytes - bytes.size() / 2;
    const QByteArray shifted = QByteArray(before, 'a') + bytes.toByteArray();
    if (read(shifted, "UTF-8", Utf8Path::Blocks) != QString(before, u'a') + fromCodePage(bytes.data(), bytes.size(), "UTF-8"))
        fail("UTF-8", "the end of a piece amid the bytes changed their text");
    return 0;
}
