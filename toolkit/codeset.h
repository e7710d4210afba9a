#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

struct UConverter;

namespace toolkit::files::detail {
enum class BlockKernels;
}

// The system code page: text on disk, and file names, are bytes in the code set of the
// current locale (LC_CTYPE), as selected by setlocale(LC_ALL, "") at start-up, which
// QCoreApplication does. Every conversion between text and those bytes is made here.
namespace toolkit::files {

// ---- Escaped bytes -----------------------------------------------------------------
// Bytes decode reversibly: a byte b (0x80 to 0xFF) that the code set cannot decode where
// it stands becomes the lone low surrogate U+DC00 + b in the text, and such a unit encodes
// back to that byte, in every code set. So the bytes of any file, or of any file name,
// survive a read and a write unchanged (the scheme of Python's "surrogateescape"). No
// well-formed text holds a lone surrogate, so nothing real is taken for an escape.

constexpr char16_t firstEscapedByte = 0xDC80;
constexpr char16_t lastEscapedByte = 0xDCFF;

// The unit that stands for an undecodable byte (0x80 to 0xFF).
constexpr QChar escapedByte(unsigned char byte)
{
    return QChar(char16_t(0xDC00 + byte));
}

// Whether the unit lies in the range of escaped bytes. The low half of a surrogate pair
// can lie there too: a unit right after a high surrogate belongs to that character
// (isEscapedByteAt tells the two apart).
constexpr bool isEscapedByte(QChar unit)
{
    return unit.unicode() >= firstEscapedByte && unit.unicode() <= lastEscapedByte;
}

// Whether text[index] stands for an undecodable byte: an escape that is no pair's low half.
bool isEscapedByteAt(QStringView text, qsizetype index);

// The byte an escape stands for.
constexpr unsigned char byteOfEscape(QChar escape)
{
    return static_cast<unsigned char>(escape.unicode() & 0xFF);
}

// ---- Text ----------------------------------------------------------------------------
// A character the code set cannot represent is written as "?", and so is a lone surrogate
// outside the escapes. Code 0 is a character like any other: a text is never cut there.

// The locale's code set as the C library names it ("UTF-8", "ANSI_X3.4-1968", ...).
QByteArray systemCodeSet();

QByteArray toCodePage(QStringView text);
QByteArray toCodePage(QStringView text, const char *codeSet);

// The text of the bytes: at most one UTF-16 unit for each byte, in every code set. The text
// can be given room for edits (uninitialisedTextWithRoom in fileservices.h).
QString fromCodePage(const char *bytes, qsizetype size);
QString fromCodePage(const char *bytes, qsizetype size, const char *codeSet, qsizetype room = 0);

// How UTF-8 is converted: blocks of well-formed characters at a time with the widest
// kernels the processor runs (utf8blocks.h), with those a processor without AVX2 runs
// (the same ones in decoding), or every character on its own, which the tests compare
// them with.
enum class Utf8Path { Blocks, BlocksWithoutAvx2, OneByOne };

// Hands over the bytes [from, from + count) of a source into `into` and says how many it
// gave: fewer only where the source ends. It is called from several threads at once, each
// for bytes of its own, and may raise a failure.
using ByteReader = std::function<qsizetype(qsizetype from, char *into, qsizetype count)>;

// The bytes a text is read and decoded in at a time (in UTF-8 a piece ends where no
// character is cut, up to three bytes later): small enough to stay in the processor's cache
// from its read to its decoding, and large enough that the threads decoding pieces side by
// side write to different huge pages of the text, which are then faulted in side by side.
constexpr qsizetype ReadPieceBytes = qsizetype(1) << 20;

// The text of the size bytes that read hands over, or of those before the first piece it
// gave fewer of (a source that ended early). In UTF-8 and ASCII the pieces are read and
// decoded on several threads where there are many of them, and decoded exactly as all the
// bytes at once. The reader's first failure is raised once every piece has stopped. The
// text can be given room for edits, as in fromCodePage.
QString readText(qsizetype size, const char *codeSet, const ByteReader &read, Utf8Path path = Utf8Path::Blocks,
                 qsizetype room = 0);

namespace detail {
struct ConverterCloser {
    void operator()(UConverter *converter) const;
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;
} // namespace detail

// Encodes a text a piece of bytes at a time, so that a large text can be written to a file
// without all its bytes being made first. UTF-8 and ASCII are converted by loops of their
// own; other code sets by ICU's converters.
class TextEncoder {
public:
    TextEncoder(const char *codeSet, QStringView text, Utf8Path path = Utf8Path::Blocks);
    TextEncoder(const TextEncoder &) = delete;
    TextEncoder &operator=(const TextEncoder &) = delete;
    ~TextEncoder();

    // The next bytes, valid until next() is called again after the next call (so that a
    // piece can be written while the next is made); empty once the whole text is encoded.
    // A character's bytes may be split between two pieces.
    QByteArrayView next();
    // Whether a character so far could not be represented and became "?".
    bool substituted() const { return m_substituted; }

    enum class Kind { Utf8, Ascii, Converter };

private:
    Kind m_kind;
    detail::BlockKernels m_kernels;
    detail::Converter m_converter;
    QStringView m_rest;
    bool m_finished = false;
    bool m_substituted = false;
    QByteArray m_pieces[2]; // in turn
    int m_nextPiece = 0;
};

// ---- File names ------------------------------------------------------------------------

// The bytes that name the file, by the same mapping as text. A name that is empty, holds
// code 0 or a character the code set cannot represent names no file: "bad file name".
QByteArray fileNameBytes(QStringView name);
// The name of the bytes; fileNameBytes gives them back.
QString fileNameText(QByteArrayView bytes);

} // namespace toolkit::files
