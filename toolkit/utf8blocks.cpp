#include "toolkit/utf8blocks.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define UTF8_BLOCKS __attribute__((target("ssse3,sse4.1")))
#define UTF8_BLOCKS_AVX2 __attribute__((target("avx2")))
#endif

namespace toolkit::files::detail {

#ifdef UTF8_BLOCKS

namespace {

// pshufb masks that gather the chosen parts of a register to its front, lowest first,
// with how many bytes they gather.
struct Gather {
    alignas(16) uint8_t shuffle[256][16] = {};
    uint8_t bytes[256] = {};
};

// The table in which key picks the bytes that pick(key, take) hands to take, in order.
template <typename Pick>
constexpr Gather gatherTable(Pick pick)
{
    Gather gather;
    for (unsigned key = 0; key < 256; ++key) {
        unsigned next = 0;
        pick(key, [&](unsigned byte) { gather.shuffle[key][next++] = uint8_t(byte); });
        gather.bytes[key] = uint8_t(next);
        while (next < 16)
            gather.shuffle[key][next++] = 0x80; // pshufb writes zero
    }
    return gather;
}

// Keyed by a mask of eight 16-bit lanes: the lanes whose bit is set.
constexpr Gather laneGather = gatherTable([](unsigned mask, auto take) {
    for (unsigned lane = 0; lane < 8; ++lane) {
        if (mask & (1u << lane)) {
            take(2 * lane);
            take(2 * lane + 1);
        }
    }
});

// Keyed by eight 16-bit lanes that each hold a character's UTF-8 bytes from its lowest
// byte on: bit k says lane k has two bytes, else it has one.
constexpr Gather pairGather = gatherTable([](unsigned key, auto take) {
    for (unsigned lane = 0; lane < 8; ++lane) {
        take(2 * lane);
        if (key & (1u << lane))
            take(2 * lane + 1);
    }
});

// Keyed by four characters whose first two UTF-8 bytes are in 16-bit lanes 0 to 3 and
// whose third bytes follow from byte 8 on: bit k says character k has two bytes or more,
// bit k + 4 that it has three.
constexpr Gather tripleGather = gatherTable([](unsigned key, auto take) {
    for (unsigned lane = 0; lane < 4; ++lane) {
        take(2 * lane);
        if (key & (1u << lane))
            take(2 * lane + 1);
        if (key & (1u << (lane + 4)))
            take(8 + lane);
    }
});

UTF8_BLOCKS inline __m128i gatherBy(const Gather &gather, unsigned key, __m128i parts)
{
    return _mm_shuffle_epi8(parts, _mm_load_si128(reinterpret_cast<const __m128i *>(gather.shuffle[key])));
}

// 0xFF in each byte that is at least bound, taken unsigned.
UTF8_BLOCKS inline __m128i atLeast(__m128i bytes, uint8_t bound)
{
    return _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(char(bound))), bytes);
}

UTF8_BLOCKS inline __m128i continuationBytes(__m128i bytes)
{
    return _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64)); // 0x80..0xBF are -128..-65
}

// 0xFF in each byte of the block that breaks well-formed UTF-8 of at most three bytes,
// given for each byte the one before it and the one before that. A continuation byte must
// stand exactly where a lead byte asks for one; C0 and C1 start only overlong forms, E0 80
// to 9F too, ED A0 to BF are surrogates. Four-byte leads, and F5 to FF, are left to the
// careful path along with everything else.
UTF8_BLOCKS inline __m128i illFormedBytes(__m128i block, __m128i previous, __m128i beforePrevious)
{
    const __m128i expected = _mm_or_si128(atLeast(previous, 0xC0), atLeast(beforePrevious, 0xE0));
    __m128i bad = _mm_xor_si128(continuationBytes(block), expected);
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(_mm_and_si128(block, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0))));
    bad = _mm_or_si128(bad, atLeast(block, 0xF0));
    const __m128i upper = atLeast(block, 0xA0);
    bad = _mm_or_si128(bad, _mm_andnot_si128(upper, _mm_cmpeq_epi8(previous, _mm_set1_epi8(char(0xE0)))));
    return _mm_or_si128(bad, _mm_and_si128(upper, _mm_cmpeq_epi8(previous, _mm_set1_epi8(char(0xED)))));
}

// The characters that end at the bytes of last, given the byte before each and the one
// before that, as the low and the high bytes of their units: ASCII where last is, else a
// continuation after a two-byte lead where middle is a lead, else the end of a three-byte
// sequence. Meaningful only where a character ends. Bytes are shifted as 16-bit lanes and
// masked; pblendvb looks at each byte's top bit only.
UTF8_BLOCKS inline void charactersEndingAt(__m128i last, __m128i middle, __m128i first, __m128i &low, __m128i &high)
{
    const __m128i multiByteLow = _mm_or_si128(_mm_and_si128(last, _mm_set1_epi8(0x3F)),
                                              _mm_and_si128(_mm_slli_epi16(middle, 6), _mm_set1_epi8(char(0xC0))));
    low = _mm_blendv_epi8(last, multiByteLow, last);
    const __m128i middleHigh = _mm_srli_epi16(middle, 2);
    const __m128i twoHigh = _mm_and_si128(middleHigh, _mm_set1_epi8(0x07));
    const __m128i threeHigh = _mm_or_si128(_mm_and_si128(middleHigh, _mm_set1_epi8(0x0F)),
                                           _mm_and_si128(_mm_slli_epi16(first, 4), _mm_set1_epi8(char(0xF0))));
    const __m128i middleIsLead = _mm_slli_epi16(middle, 1); // bit 6, 11______ against 10______
    high = _mm_blendv_epi8(_mm_setzero_si128(), _mm_blendv_epi8(threeHigh, twoHigh, middleIsLead), last);
}

// Writes the UTF-8 of eight units below U+0800; the end of what it wrote.
UTF8_BLOCKS inline char *storeUtf8OfPairs(__m128i units, char *out)
{
    const __m128i twoBytes = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0xC0)),
                                          _mm_slli_epi16(_mm_or_si128(_mm_and_si128(units, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8));
    const __m128i two = _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F));
    const unsigned key = unsigned(_mm_movemask_epi8(_mm_packs_epi16(two, two))) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), gatherBy(pairGather, key, _mm_blendv_epi8(units, twoBytes, two)));
    return out + pairGather.bytes[key];
}

// 0xFFFF in each 16-bit lane that is at least bound.
UTF8_BLOCKS inline __m128i unitsAtLeast(__m128i units, uint16_t bound)
{
    return _mm_cmpeq_epi16(_mm_max_epu16(units, _mm_set1_epi16(short(bound))), units);
}

// Writes the UTF-8 of eight units (no surrogates), four at a time; the end of what it wrote.
UTF8_BLOCKS inline char *storeUtf8Of(__m128i units, char *out)
{
    const __m128i twoOrMore = unitsAtLeast(units, 0x80);
    const __m128i three = unitsAtLeast(units, 0x800);
    const __m128i low = _mm_or_si128(_mm_and_si128(units, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i twoBytes = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0xC0)), _mm_slli_epi16(low, 8));
    const __m128i threeFirstBytes =
        _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 12), _mm_set1_epi16(0xE0)), _mm_slli_epi16(middle, 8));
    const __m128i firstBytes = _mm_blendv_epi8(_mm_blendv_epi8(units, twoBytes, twoOrMore), threeFirstBytes, three);
    const __m128i thirdBytes = _mm_packus_epi16(low, low);
    const unsigned lengths = unsigned(_mm_movemask_epi8(_mm_packs_epi16(twoOrMore, three)));
    const unsigned firstKey = (lengths & 0x0F) | ((lengths >> 4) & 0xF0);
    const unsigned secondKey = ((lengths >> 4) & 0x0F) | ((lengths >> 8) & 0xF0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     gatherBy(tripleGather, firstKey, _mm_unpacklo_epi64(firstBytes, thirdBytes)));
    out += tripleGather.bytes[firstKey];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     gatherBy(tripleGather, secondKey, _mm_unpackhi_epi64(firstBytes, _mm_srli_si128(thirdBytes, 4))));
    return out + tripleGather.bytes[secondKey];
}

} // namespace

BlockKernels widestBlockKernels()
{
    static const BlockKernels widest = [] {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("ssse3") || !__builtin_cpu_supports("sse4.1"))
            return BlockKernels::None;
        return __builtin_cpu_supports("avx2") ? BlockKernels::Avx2 : BlockKernels::Sse41;
    }();
    return widest;
}

// Lane k of a block stands for the character that ends at the byte before the block's
// byte k, so that whether it ends there (the next byte is no continuation) and whether
// it is well-formed are both known from the bytes read so far. The lanes of a block are
// written only once the whole block has been found well-formed.
UTF8_BLOCKS const uchar *decodeUtf8Blocks(const uchar *&in, const uchar *end, char16_t *&out)
{
    const uchar *block = in;
    const uchar *unwritten = in; // where the first character not yet written starts
    char16_t *target = out;
    __m128i previous = _mm_setzero_si128();
    unsigned written = 1; // lane 0 of the first block: the character before in
    bool stopped = false;
    while (end - block >= 32) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
        const __m128i last = _mm_alignr_epi8(bytes, previous, 15);
        const __m128i zero = _mm_setzero_si128();
        if (written == 0 && _mm_movemask_epi8(_mm_or_si128(bytes, last)) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_unpacklo_epi8(last, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + 8), _mm_unpackhi_epi8(last, zero));
            target += 16;
            unwritten = block + 15;
        } else {
            const __m128i middle = _mm_alignr_epi8(bytes, previous, 14);
            const __m128i bad = illFormedBytes(bytes, last, middle);
            if (!_mm_testz_si128(bad, bad)) {
                stopped = true;
                break;
            }
            const __m128i first = _mm_alignr_epi8(bytes, previous, 13);
            const unsigned ends = ~unsigned(_mm_movemask_epi8(continuationBytes(bytes))) & 0xFFFF & ~written;
            __m128i low, high;
            charactersEndingAt(last, middle, first, low, high);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target),
                             gatherBy(laneGather, ends & 0xFF, _mm_unpacklo_epi8(low, high)));
            target += laneGather.bytes[ends & 0xFF] / 2;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target),
                             gatherBy(laneGather, ends >> 8, _mm_unpackhi_epi8(low, high)));
            target += laneGather.bytes[ends >> 8] / 2;
            if (ends != 0)
                unwritten = block + (31 - __builtin_clz(ends));
        }
        written = 0;
        previous = bytes;
        block += 16;
    }
    in = unwritten;
    out = target;
    return stopped ? block + 16 : end;
}

// Eight units at a time, with SSSE3 and SSE4.1.
namespace {

UTF8_BLOCKS const char16_t *encodeUtf8Blocks128(const char16_t *&in, const char16_t *end, char *&out, const char *outEnd)
{
    const char16_t *source = in;
    char *target = out;
    const char16_t *stop = end;
    while (end - source >= 8 && outEnd - target >= 32) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source));
        const __m128i surrogates =
            _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xF800))), _mm_set1_epi16(short(0xD800)));
        if (_mm_testz_si128(units, _mm_set1_epi16(short(0xFF80)))) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(target), _mm_packus_epi16(units, units));
            target += 8;
        } else if (_mm_testz_si128(units, _mm_set1_epi16(short(0xF800)))) {
            target = storeUtf8OfPairs(units, target);
        } else if (!_mm_testz_si128(surrogates, surrogates)) {
            stop = source + 8;
            break;
        } else {
            target = storeUtf8Of(units, target);
        }
        source += 8;
    }
    in = source;
    out = target;
    return stop;
}

// Sixteen units at a time, with AVX2: the same steps as eight at a time, in each 128-bit
// half of the registers (AVX2's byte shuffles stay within their half), each half's bytes
// stored after the other's.

// The table rows of lowKey and highKey, one for each half of parts.
UTF8_BLOCKS_AVX2 inline __m256i gatherBy(const Gather &gather, unsigned lowKey, unsigned highKey, __m256i parts)
{
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i *>(gather.shuffle[lowKey]));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i *>(gather.shuffle[highKey]));
    return _mm256_shuffle_epi8(parts, _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
}

UTF8_BLOCKS_AVX2 inline char *storeLowHalf(__m256i bytes, unsigned count, char *out)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(bytes));
    return out + count;
}

UTF8_BLOCKS_AVX2 inline char *storeHighHalf(__m256i bytes, unsigned count, char *out)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_extracti128_si256(bytes, 1));
    return out + count;
}

// Writes the UTF-8 of sixteen units below U+0800; the end of what it wrote.
UTF8_BLOCKS_AVX2 inline char *storeUtf8OfPairs(__m256i units, char *out)
{
    const __m256i low = _mm256_or_si256(_mm256_and_si256(units, _mm256_set1_epi16(0x3F)), _mm256_set1_epi16(0x80));
    const __m256i twoBytes =
        _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(units, 6), _mm256_set1_epi16(0xC0)), _mm256_slli_epi16(low, 8));
    const __m256i two = _mm256_cmpgt_epi16(units, _mm256_set1_epi16(0x7F));
    const unsigned lengths = unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(two, two)));
    const unsigned lowKey = lengths & 0xFF;
    const unsigned highKey = (lengths >> 16) & 0xFF;
    const __m256i gathered = gatherBy(pairGather, lowKey, highKey, _mm256_blendv_epi8(units, twoBytes, two));
    out = storeLowHalf(gathered, pairGather.bytes[lowKey], out);
    return storeHighHalf(gathered, pairGather.bytes[highKey], out);
}

// 0xFFFF in each 16-bit lane that is at least bound.
UTF8_BLOCKS_AVX2 inline __m256i unitsAtLeast(__m256i units, uint16_t bound)
{
    return _mm256_cmpeq_epi16(_mm256_max_epu16(units, _mm256_set1_epi16(short(bound))), units);
}

// Writes the UTF-8 of sixteen units (no surrogates), four at a time; the end of what it wrote.
UTF8_BLOCKS_AVX2 inline char *storeUtf8Of(__m256i units, char *out)
{
    const __m256i twoOrMore = unitsAtLeast(units, 0x80);
    const __m256i three = unitsAtLeast(units, 0x800);
    const __m256i low = _mm256_or_si256(_mm256_and_si256(units, _mm256_set1_epi16(0x3F)), _mm256_set1_epi16(0x80));
    const __m256i middle =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(units, 6), _mm256_set1_epi16(0x3F)), _mm256_set1_epi16(0x80));
    const __m256i twoBytes =
        _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(units, 6), _mm256_set1_epi16(0xC0)), _mm256_slli_epi16(low, 8));
    const __m256i threeFirstBytes = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(units, 12), _mm256_set1_epi16(0xE0)),
                                                    _mm256_slli_epi16(middle, 8));
    const __m256i firstBytes =
        _mm256_blendv_epi8(_mm256_blendv_epi8(units, twoBytes, twoOrMore), threeFirstBytes, three);
    const __m256i thirdBytes = _mm256_packus_epi16(low, low);
    // Byte k of the lengths is the tripleGather key of units 4k to 4k + 3: in each half,
    // the bytes that say "two or more" and "three" of its first four units, then of the others.
    const unsigned lengths =
        unsigned(_mm256_movemask_epi8(_mm256_shuffle_epi32(_mm256_packs_epi16(twoOrMore, three), 0xD8)));
    const unsigned keys[4] = {lengths & 0xFF, (lengths >> 8) & 0xFF, (lengths >> 16) & 0xFF, lengths >> 24};
    const __m256i firstFours = gatherBy(tripleGather, keys[0], keys[2], _mm256_unpacklo_epi64(firstBytes, thirdBytes));
    const __m256i secondFours = gatherBy(tripleGather, keys[1], keys[3],
                                         _mm256_unpackhi_epi64(firstBytes, _mm256_srli_si256(thirdBytes, 4)));
    out = storeLowHalf(firstFours, tripleGather.bytes[keys[0]], out);
    out = storeLowHalf(secondFours, tripleGather.bytes[keys[1]], out);
    out = storeHighHalf(firstFours, tripleGather.bytes[keys[2]], out);
    return storeHighHalf(secondFours, tripleGather.bytes[keys[3]], out);
}

// Sixteen units at a time while 64 bytes of room are left, then eight at a time: the
// rest, and the eight that hold a surrogate when sixteen do.
UTF8_BLOCKS_AVX2 const char16_t *encodeUtf8Blocks256(const char16_t *&in, const char16_t *end, char *&out,
                                                     const char *outEnd)
{
    const char16_t *source = in;
    char *target = out;
    while (end - source >= 16 && outEnd - target >= 64) {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source));
        const __m256i surrogates = _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(short(0xF800))),
                                                      _mm256_set1_epi16(short(0xD800)));
        if (_mm256_testz_si256(units, _mm256_set1_epi16(short(0xFF80)))) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target),
                             _mm_packus_epi16(_mm256_castsi256_si128(units), _mm256_extracti128_si256(units, 1)));
            target += 16;
        } else if (_mm256_testz_si256(units, _mm256_set1_epi16(short(0xF800)))) {
            target = storeUtf8OfPairs(units, target);
        } else if (!_mm256_testz_si256(surrogates, surrogates)) {
            break;
        } else {
            target = storeUtf8Of(units, target);
        }
        source += 16;
    }
    in = source;
    out = target;
    return encodeUtf8Blocks128(in, end, out, outEnd);
}

} // namespace

const char16_t *encodeUtf8Blocks(const char16_t *&in, const char16_t *end, char *&out, const char *outEnd,
                                 BlockKernels kernels)
{
    return kernels == BlockKernels::Avx2 ? encodeUtf8Blocks256(in, end, out, outEnd)
                                         : encodeUtf8Blocks128(in, end, out, outEnd);
}

#else

BlockKernels widestBlockKernels()
{
    return BlockKernels::None;
}

const uchar *decodeUtf8Blocks(const uchar *&, const uchar *end, char16_t *&)
{
    return end;
}

const char16_t *encodeUtf8Blocks(const char16_t *&, const char16_t *end, char *&, const char *, BlockKernels)
{
    return end;
}

#endif

} // namespace toolkit::files::detail
