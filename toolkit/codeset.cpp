#include "toolkit/codeset.h"

#include <quillet/errors.h>
#include "toolkit/fileservices.h"
#include "toolkit/parallel.h"
#include "toolkit/utf8blocks.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <langinfo.h>
#include <mutex>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace toolkit::files {

void detail::ConverterCloser::operator()(UConverter *converter) const
{
    ucnv_close(converter);
}

QByteArray systemCodeSet()
{
    return QByteArray(nl_langinfo(CODESET));
}

bool isEscapedByteAt(QStringView text, qsizetype index)
{
    return index >= 0 && index < text.size() && isEscapedByte(text[index]) &&
           !(index > 0 && text[index - 1].isHighSurrogate());
}

namespace {

using detail::Converter;
using Kind = TextEncoder::Kind;

[[noreturn]] void conversionFailed()
{
    throw quillet::NumberedError(quillet::err::DeviceIo, QStringLiteral("The text cannot be converted to or from the system code page"));
}

// ICU knows every code set the C library names; should one be missing, UTF-8 is what text
// on this platform is most likely to be in.
Kind kindOf(const char *codeSet)
{
    UErrorCode status = U_ZERO_ERROR;
    const char *name = ucnv_getAlias(codeSet, 0, &status);
    if (U_FAILURE(status) || name == nullptr || qstrcmp(name, "UTF-8") == 0)
        return Kind::Utf8;
    return qstrcmp(name, "US-ASCII") == 0 ? Kind::Ascii : Kind::Converter;
}

// ---- UTF-8 and ASCII, by loops of their own ------------------------------------------
// Well-formed text goes through at the speed of a copy: in UTF-8 blocks of characters of
// up to three bytes at a time where the processor can (utf8blocks.h), else sixteen ASCII
// bytes or units at a time with SSE2; every other character on its own. A byte that
// starts no well-formed sequence becomes its escape and the next byte is looked at afresh,
// which escapes exactly the bytes of each maximal ill-formed part.
//
// Out never runs ahead of the bytes read, and the vector steps run only while 32 bytes are
// left, so that their stores (32 bytes at most) stay within a unit per byte decoded.

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the character at in, moving in and out on past it.
template <Kind kind>
inline void decodeOne(const uchar *&in, const uchar *end, char16_t *&out)
{
    const uchar lead = *in;
    if (lead < 0x80) {
        *out++ = lead;
        ++in;
        return;
    }
    if constexpr (kind == Kind::Utf8) {
        const qsizetype left = end - in;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (left >= 2 && isContinuation(in[1])) {
                *out++ = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
                in += 2;
                return;
            }
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // No overlong forms (E0 80..9F), no surrogates (ED A0..BF).
            const uchar lowest = lead == 0xE0 ? 0xA0 : 0x80;
            const uchar highest = lead == 0xED ? 0x9F : 0xBF;
            if (left >= 3 && in[1] >= lowest && in[1] <= highest && isContinuation(in[2])) {
                *out++ = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
                in += 3;
                return;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // No overlong forms (F0 80..8F), nothing above U+10FFFF (F4 90..BF).
            const uchar lowest = lead == 0xF0 ? 0x90 : 0x80;
            const uchar highest = lead == 0xF4 ? 0x8F : 0xBF;
            if (left >= 4 && in[1] >= lowest && in[1] <= highest && isContinuation(in[2]) && isContinuation(in[3])) {
                const char32_t character = (char32_t(lead & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12) |
                                           (char32_t(in[2] & 0x3F) << 6) | char32_t(in[3] & 0x3F);
                *out++ = QChar::highSurrogate(character);
                *out++ = QChar::lowSurrogate(character);
                in += 4;
                return;
            }
        }
    }
    *out++ = escapedByte(lead).unicode();
    ++in;
}

// out has room for a unit per byte; the UTF-16 units written end at the returned pointer.
template <Kind kind>
char16_t *decodeAsciiBased(const uchar *in, const uchar *end, char16_t *out, bool blocks)
{
    while (in < end) {
        const uchar *oneByOne = end;
        if (kind == Kind::Utf8 && blocks) {
            oneByOne = detail::decodeUtf8Blocks(in, end, out);
            if (in == end)
                break;
        }
#ifdef __SSE2__
        else if (end - in >= 32) {
            // out is never further into its buffer than in, so sixteen units always fit.
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
            const __m128i zero = _mm_setzero_si128();
            __m128i first = _mm_unpacklo_epi8(bytes, zero);
            __m128i second = _mm_unpackhi_epi8(bytes, zero);
            if constexpr (kind == Kind::Ascii) {
                // Every byte from 0x80 on is undecodable: U+DC00 is added to each of them.
                const __m128i high = _mm_cmplt_epi8(bytes, zero);
                const __m128i escape = _mm_set1_epi16(short(0xDC00));
                first = _mm_or_si128(first, _mm_and_si128(_mm_unpacklo_epi8(high, high), escape));
                second = _mm_or_si128(second, _mm_and_si128(_mm_unpackhi_epi8(high, high), escape));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), first);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), second);
            const int nonAscii = _mm_movemask_epi8(bytes);
            if (kind == Kind::Ascii || nonAscii == 0) {
                in += 16;
                out += 16;
                continue;
            }
            // Mixed text: the rest of these sixteen bytes a character at a time, which
            // costs less than looking for the next ASCII run after each character.
            oneByOne = in + 16;
            const int ascii = __builtin_ctz(unsigned(nonAscii));
            in += ascii;
            out += ascii;
        }
#endif
        do
            decodeOne<kind>(in, end, out);
        while (in < oneByOne);
    }
    return out;
}

// Encodes the character at in (with room for four bytes at out), moving both on past it.
template <Kind kind>
inline void encodeOne(const char16_t *&in, const char16_t *inEnd, char *&out, bool &replaced)
{
    const char16_t unit = *in;
    if (unit < 0x80) {
        *out++ = char(unit);
        ++in;
        return;
    }
    if (QChar::isHighSurrogate(unit) && inEnd - in >= 2 && QChar::isLowSurrogate(in[1])) {
        if constexpr (kind == Kind::Utf8) {
            const char32_t character = QChar::surrogateToUcs4(unit, in[1]);
            *out++ = char(0xF0 | (character >> 18));
            *out++ = char(0x80 | ((character >> 12) & 0x3F));
            *out++ = char(0x80 | ((character >> 6) & 0x3F));
            *out++ = char(0x80 | (character & 0x3F));
        } else {
            *out++ = '?';
            replaced = true;
        }
        in += 2;
        return;
    }
    ++in;
    if (kind == Kind::Utf8 && unit < 0x800) {
        *out++ = char(0xC0 | (unit >> 6));
        *out++ = char(0x80 | (unit & 0x3F));
    } else if (isEscapedByte(QChar(unit))) {
        *out++ = char(byteOfEscape(QChar(unit)));
    } else if (kind != Kind::Utf8 || QChar::isSurrogate(unit)) {
        *out++ = '?';
        replaced = true;
    } else {
        *out++ = char(0xE0 | (unit >> 12));
        *out++ = char(0x80 | ((unit >> 6) & 0x3F));
        *out++ = char(0x80 | (unit & 0x3F));
    }
}

// Encodes as much of [in, inEnd) as fits whole into [out, outEnd), moving both on.
template <Kind kind>
void encodeAsciiBased(const char16_t *&source, const char16_t *inEnd, char *&target, char *outEnd, bool &substituted,
                      detail::BlockKernels kernels)
{
    // Local copies: the bytes written could alias the caller's pointers as far as the
    // compiler knows, which would make it store and load them for every unit.
    const char16_t *in = source;
    char *out = target;
    bool replaced = false;
    const auto done = [&] {
        source = in;
        target = out;
        substituted = substituted || replaced;
    };
    while (in < inEnd) {
        const char16_t *oneByOne = inEnd;
        if (kind == Kind::Utf8 && kernels != detail::BlockKernels::None) {
            oneByOne = detail::encodeUtf8Blocks(in, inEnd, out, outEnd, kernels);
            if (in == inEnd)
                break;
        }
#ifdef __SSE2__
        else if (inEnd - in >= 16 && outEnd - out >= 16) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8));
            const __m128i high = _mm_set1_epi16(short(0xFF80));
            const __m128i zero = _mm_setzero_si128();
            // A byte per unit, nonzero where the unit is no ASCII character.
            const __m128i nonAscii = _mm_packs_epi16(_mm_and_si128(first, high), _mm_and_si128(second, high));
            const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(nonAscii, zero)) ^ 0xFFFF;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(first, second));
            if (mask == 0) {
                in += 16;
                out += 16;
                continue;
            }
            // Mixed text: the rest of these sixteen units one at a time, which costs less
            // than looking for the next ASCII run after each character.
            oneByOne = in + 16;
            const int ascii = __builtin_ctz(unsigned(mask));
            in += ascii;
            out += ascii;
        }
#endif
        do
            encodeOne<kind>(in, inEnd, out, replaced);
        while (in < oneByOne && outEnd - out >= 4);
        if (outEnd - out < 4)
            break;
    }
    done();
}

// ---- Other code sets, by ICU's converters --------------------------------------------

// Each undecodable byte becomes its escape. An ASCII byte that ICU hands over with it (the
// second byte of a pair that maps to nothing) is that ASCII character, as it is in every
// code set a locale can have, and so encodes back to itself.
void U_CALLCONV escapeUndecodableBytes(const void *, UConverterToUnicodeArgs *args, const char *codeUnits,
                                        int32_t length, UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    for (int32_t i = 0; i < length && U_SUCCESS(*status); ++i) {
        const auto byte = uchar(codeUnits[i]);
        const UChar unit = byte < 0x80 ? UChar(byte) : escapedByte(byte).unicode();
        ucnv_cbToUWriteUChars(args, &unit, 1, 0, status);
    }
}

// An escape becomes its byte; anything else unrepresentable becomes the converter's "?"
// and is noted in the flag the context points to.
void U_CALLCONV writeEscapeOrSubstitute(const void *context, UConverterFromUnicodeArgs *args, const UChar *codeUnits,
                                        int32_t length, UChar32, UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    if (length == 1 && isEscapedByte(QChar(codeUnits[0]))) {
        const char byte = char(byteOfEscape(QChar(codeUnits[0])));
        ucnv_cbFromUWriteBytes(args, &byte, 1, 0, status);
        return;
    }
    *static_cast<bool *>(const_cast<void *>(context)) = true;
    ucnv_cbFromUWriteSub(args, 0, status);
}

Converter openConverter(const char *codeSet, bool *substituted)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(codeSet, &status));
    if (U_FAILURE(status))
        conversionFailed();
    static const UChar questionMark = u'?';
    ucnv_setSubstString(converter.get(), &questionMark, 1, &status);
    ucnv_setToUCallBack(converter.get(), escapeUndecodableBytes, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), writeEscapeOrSubstitute, substituted, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        conversionFailed();
    return converter;
}

// Runs one ICU decoding into text, which starts at a unit per byte and grows only should
// that be too little; text ends up exactly as long as the decoded characters.
void decodeByConverter(const Converter &converter, const char *bytes, qsizetype size, QString &text)
{
    const char *source = bytes;
    const char *sourceEnd = bytes + size;
    qsizetype written = 0;
    for (;;) {
        auto *target = reinterpret_cast<UChar *>(text.data()) + written;
        auto *targetEnd = reinterpret_cast<UChar *>(text.data()) + text.size();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
        written = target - reinterpret_cast<UChar *>(text.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(written + (sourceEnd - source) * 2 + 16);
            continue;
        }
        if (U_FAILURE(status))
            conversionFailed();
        break;
    }
    text.resize(written);
}

// The kernels that convert UTF-8 on the path asked for, of those the processor runs.
detail::BlockKernels kernelsFor(Utf8Path path)
{
    using detail::BlockKernels;
    const BlockKernels widest = detail::widestBlockKernels();
    switch (path) {
    case Utf8Path::Blocks:
        return widest;
    case Utf8Path::BlocksWithoutAvx2:
        return std::min(widest, BlockKernels::Sse41);
    case Utf8Path::OneByOne:
        break;
    }
    return BlockKernels::None;
}

// ---- Reading and decoding a piece at a time ------------------------------------------
// A piece is read into memory of its own worker and decoded from there while its bytes are
// still in the cache. A piece hands the next one where its characters start (decided from
// its own bytes, which reach a few past its end) and, once decoded, how many units come
// before them: so the next piece can be read and decoded meanwhile, into memory of its own,
// and is copied into the text once its place there is known.

// How far a piece reads past its end, to end where no character is cut.
constexpr qsizetype PieceOverlap = 4;
constexpr qsizetype NotYet = -1;
constexpr qsizetype TextEnded = -2;

// Where a piece of UTF-8 bytes can end, from `at` on: at a byte that continues nothing (a
// character before it ends before it), or after three bytes none of which leads a sequence
// (a character through it would have to start further back and be longer than four).
// Decoding on either side of that point then gives what decoding across it would.
qsizetype pieceEndFrom(const uchar *bytes, qsizetype at, qsizetype size)
{
    const auto leads = [bytes](qsizetype i) { return bytes[i] >= 0xC0; };
    while (at < size && isContinuation(bytes[at]) && (leads(at - 1) || leads(at - 2) || leads(at - 3)))
        ++at;
    return at;
}

// Whether every byte is below 0x80.
bool isAscii(const uchar *in, const uchar *end)
{
#ifdef __SSE2__
    __m128i high = _mm_setzero_si128();
    for (; end - in >= 16; in += 16)
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i *>(in)));
    if (_mm_movemask_epi8(high) != 0)
        return false;
#endif
    for (; in < end; ++in) {
        if (*in >= 0x80)
            return false;
    }
    return true;
}

struct Handoff {
    std::atomic<qsizetype> start{NotYet};       // the byte the piece's characters start at
    std::atomic<qsizetype> unitsBefore{NotYet}; // the units of the text before them
};

qsizetype awaited(const std::atomic<qsizetype> &value)
{
    qsizetype seen;
    while ((seen = value.load(std::memory_order_acquire)) == NotYet)
        value.wait(NotYet, std::memory_order_acquire);
    return seen;
}

void handOver(std::atomic<qsizetype> &value, qsizetype handed)
{
    value.store(handed, std::memory_order_release);
    value.notify_all();
}

class PiecewiseDecoder {
public:
    // out has room for a unit per byte.
    PiecewiseDecoder(Kind kind, qsizetype size, const ByteReader &read, bool blocks, char16_t *out)
        : m_kind(kind), m_size(size), m_read(read), m_blocks(blocks), m_text(out),
          m_pieces((size + ReadPieceBytes - 1) / ReadPieceBytes), m_handoffs(new Handoff[size_t(m_pieces) + 1])
    {
    }

    // The units of the text; raises the reader's failure.
    qsizetype run()
    {
        runOnWorkers(workersFor(m_size), [this](int) { work(); });
        if (m_failure)
            std::rethrow_exception(m_failure);
        return m_units;
    }

private:
    void work()
    {
        try {
            const auto most = size_t(std::min(m_size, ReadPieceBytes + PieceOverlap));
            std::vector<char, SystemPages<char>> bytes(most);
            // The decoders' vector steps may store up to 32 bytes past the units they write.
            std::vector<char16_t, SystemPages<char16_t>> units(m_kind == Kind::Utf8 ? most + 16 : 0);
            for (qsizetype piece; (piece = m_nextPiece.fetch_add(1)) < m_pieces;)
                decodePiece(piece, bytes.data(), units.data());
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void fail(std::exception_ptr failure)
    {
        const std::lock_guard<std::mutex> lock(m_failureMutex);
        if (!m_failure)
            m_failure = failure;
    }

    void decodePiece(qsizetype piece, char *bytes, char16_t *scratch)
    {
        const qsizetype from = piece * ReadPieceBytes;
        const qsizetype wanted = std::min(ReadPieceBytes + PieceOverlap, m_size - from);
        Handoff &mine = m_handoffs[size_t(piece)];
        Handoff &next = m_handoffs[size_t(piece) + 1];
        qsizetype got = 0;
        try {
            got = m_read(from, bytes, wanted);
        } catch (...) {
            fail(std::current_exception());
            handOver(next.start, TextEnded);
            handOver(next.unitsBefore, TextEnded);
            return;
        }
        const auto *in = reinterpret_cast<const uchar *>(bytes);
        const bool endsText = got < wanted || from + ReadPieceBytes >= m_size;
        const qsizetype end = endsText              ? got
                              : m_kind == Kind::Ascii ? ReadPieceBytes
                                                      : pieceEndFrom(in, ReadPieceBytes, got);
        handOver(next.start, endsText ? TextEnded : from + end);
        const qsizetype start = piece == 0 ? 0 : awaited(mine.start);
        if (start == TextEnded) {
            handOver(next.unitsBefore, TextEnded);
            return;
        }
        const uchar *first = in + (start - from);
        if (m_kind == Kind::Ascii || isAscii(first, in + end)) {
            decodeUnitPerByte(piece, first, in + end, endsText);
            return;
        }
        // Decoded straight into its place where the piece before is done, as its vector
        // steps may write past its own units.
        const qsizetype known = piece == 0 ? 0 : mine.unitsBefore.load(std::memory_order_acquire);
        char16_t *out = known >= 0 ? m_text + known : scratch;
        const qsizetype units = decode(first, in + end, out) - out;
        const qsizetype before = piece == 0 ? 0 : awaited(mine.unitsBefore);
        if (before == TextEnded) {
            handOver(next.unitsBefore, TextEnded);
            return;
        }
        // The next piece may then be copied while this one is.
        handOver(next.unitsBefore, before + units);
        if (known < 0)
            std::memcpy(m_text + before, scratch, size_t(units) * sizeof(char16_t));
        if (endsText)
            m_units = before + units;
    }

    // A piece of a unit per byte (any byte in ASCII, bytes below 0x80 in UTF-8): its units
    // are known before it is decoded, and so is the next piece's place, and it is decoded
    // straight into its own, where it writes nothing past its units.
    void decodeUnitPerByte(qsizetype piece, const uchar *in, const uchar *end, bool endsText)
    {
        Handoff &next = m_handoffs[size_t(piece) + 1];
        const qsizetype before = piece == 0 ? 0 : awaited(m_handoffs[size_t(piece)].unitsBefore);
        if (before == TextEnded) {
            handOver(next.unitsBefore, TextEnded);
            return;
        }
        handOver(next.unitsBefore, before + (end - in));
        decodeAsciiBased<Kind::Ascii>(in, end, m_text + before, false);
        if (endsText)
            m_units = before + (end - in);
    }

    char16_t *decode(const uchar *in, const uchar *end, char16_t *out) const
    {
        return decodeAsciiBased<Kind::Utf8>(in, end, out, m_blocks);
    }

    const Kind m_kind;
    const qsizetype m_size;
    const ByteReader &m_read;
    const bool m_blocks;
    char16_t *const m_text;
    const qsizetype m_pieces;
    const std::unique_ptr<Handoff[]> m_handoffs;
    std::atomic<qsizetype> m_nextPiece{0};
    qsizetype m_units = 0; // set by the piece that ends the text
    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

// How many bytes a text encoder hands out at a time.
constexpr qsizetype encodedPieceBytes = qsizetype(1) << 20;

} // namespace

QByteArray toCodePage(QStringView text)
{
    return toCodePage(text, systemCodeSet().constData());
}

QByteArray toCodePage(QStringView text, const char *codeSet)
{
    TextEncoder encoder(codeSet, text);
    QByteArray bytes;
    bytes.reserve(text.size()); // exact for single-byte code sets, close for mostly-ASCII text
    for (QByteArrayView piece = encoder.next(); !piece.isEmpty(); piece = encoder.next())
        bytes += piece;
    return bytes;
}

QString fromCodePage(const char *bytes, qsizetype size)
{
    return fromCodePage(bytes, size, systemCodeSet().constData());
}

QString fromCodePage(const char *bytes, qsizetype size, const char *codeSet, qsizetype room)
{
    if (kindOf(codeSet) != Kind::Converter) {
        return readText(size, codeSet, [bytes](qsizetype from, char *into, qsizetype count) {
            std::memcpy(into, bytes + from, size_t(count));
            return count;
        }, Utf8Path::Blocks, room);
    }
    const Converter converter = openConverter(codeSet, nullptr);
    // A unit per byte is always enough, so one allocation does; the pages the text does not
    // reach are never touched.
    QString text = uninitialisedTextWithRoom(size, room);
    adviseFilledOnce(text.data(), size_t(size / ucnv_getMaxCharSize(converter.get())) * sizeof(QChar));
    decodeByConverter(converter, bytes, size, text);
    return text;
}

QString readText(qsizetype size, const char *codeSet, const ByteReader &read, Utf8Path path, qsizetype room)
{
    const Kind kind = kindOf(codeSet);
    if (kind == Kind::Converter) {
        // ICU converts from bytes of their own.
        const auto bytes = std::make_unique_for_overwrite<char[]>(size_t(size));
        adviseFilledOnce(bytes.get(), size_t(size));
        const qsizetype got = size > 0 ? read(0, bytes.get(), size) : 0;
        return fromCodePage(bytes.get(), got, codeSet, room);
    }
    // A unit per byte is always enough (a four-byte UTF-8 sequence gives two).
    QString text = uninitialisedTextWithRoom(size, room);
    adviseFilledOnce(text.data(), size_t(size) * sizeof(QChar));
    const bool blocks = kernelsFor(path) != detail::BlockKernels::None;
    text.resize(PiecewiseDecoder(kind, size, read, blocks, reinterpret_cast<char16_t *>(text.data())).run());
    return text;
}

TextEncoder::TextEncoder(const char *codeSet, QStringView text, Utf8Path path)
    : m_kind(kindOf(codeSet)), m_kernels(kernelsFor(path)), m_rest(text)
{
    if (m_kind == Kind::Converter)
        m_converter = openConverter(codeSet, &m_substituted);
}

TextEncoder::~TextEncoder() = default;

QByteArrayView TextEncoder::next()
{
    if (m_finished)
        return {};
    QByteArray &piece = m_pieces[m_nextPiece];
    m_nextPiece = 1 - m_nextPiece;
    if (piece.isEmpty()) {
        // Room for the rest of the text, and some for the vector steps: a short text gets no
        // megabyte. Too little room only makes more pieces.
        const qsizetype bytesPerUnit = m_kind == Kind::Utf8    ? 3
                                       : m_kind == Kind::Ascii ? 1
                                                               : ucnv_getMaxCharSize(m_converter.get());
        piece.resize(std::min(encodedPieceBytes, m_rest.size() * bytesPerUnit + 64));
    }
    char *begin = piece.data();
    char *target = begin;
    const auto *source = reinterpret_cast<const char16_t *>(m_rest.utf16());
    const auto *sourceEnd = source + m_rest.size();
    if (m_kind == Kind::Converter) {
        // ICU stops when the piece is full and carries on from there on the next call, a
        // character cut off at the end of one piece included.
        auto *icuSource = reinterpret_cast<const UChar *>(source);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter.get(), &target, begin + piece.size(), &icuSource,
                         reinterpret_cast<const UChar *>(sourceEnd), nullptr, true, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
            conversionFailed();
        m_finished = status != U_BUFFER_OVERFLOW_ERROR;
        source = reinterpret_cast<const char16_t *>(icuSource);
    } else {
        if (m_kind == Kind::Utf8)
            encodeAsciiBased<Kind::Utf8>(source, sourceEnd, target, begin + piece.size(), m_substituted, m_kernels);
        else
            encodeAsciiBased<Kind::Ascii>(source, sourceEnd, target, begin + piece.size(), m_substituted,
                                          detail::BlockKernels::None);
        m_finished = source == sourceEnd;
    }
    m_rest = m_rest.sliced(source - reinterpret_cast<const char16_t *>(m_rest.utf16()));
    return QByteArrayView(begin, target - begin);
}

QByteArray fileNameBytes(QStringView name)
{
    TextEncoder encoder(systemCodeSet().constData(), name);
    QByteArray bytes;
    for (QByteArrayView piece = encoder.next(); !piece.isEmpty(); piece = encoder.next())
        bytes += piece;
    if (bytes.isEmpty() || bytes.contains('\0') || encoder.substituted())
        throw quillet::NumberedError(quillet::err::BadFileName);
    return bytes;
}

QString fileNameText(QByteArrayView bytes)
{
    return fromCodePage(bytes.data(), bytes.size());
}

} // namespace toolkit::files
