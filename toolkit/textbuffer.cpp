#include "toolkit/textbuffer.h"

#include "toolkit/fileservices.h"
#include "toolkit/parallel.h"

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace toolkit {

namespace {

// A long line is cut after a blank within this distance of its longest piece, so that the
// cut falls where wrapping would break anyway.
constexpr qsizetype BlankSearchLength = 256;
// Nor is a cut put between a character and the marks that follow it.
constexpr qsizetype MarkSearchLength = 32;
// When a long line's cuts are made again after an edit, only the end of each piece is read,
// 8 KiB apart, which the processor does not fetch ahead by itself: the ends this many pieces
// further on are asked for meanwhile (in a line of 64 MiB, 8 ms become 1.5-2.5 ms).
constexpr qsizetype PrefetchPieces = 16;

bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

// The first CR or LF in [from, to), or `to`: eight characters at a time where it can, as
// this is all that showing a text of many megabytes costs.
qsizetype findLineEnd(const char16_t *text, qsizetype from, qsizetype to)
{
    qsizetype at = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; at + 8 <= to; at += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, lf), _mm_cmpeq_epi16(chunk, cr)));
        if (found)
            return at + __builtin_ctz(unsigned(found)) / 2;
    }
#endif
    while (at < to && !isLineEnd(text[at]))
        ++at;
    return at;
}

// Where the line after the line end at `end` starts: past a CR LF pair, or past the one
// character.
qsizetype lineStartAfter(const char16_t *text, qsizetype size, qsizetype end)
{
    return end + (text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n' ? 2 : 1);
}

// Where a long line is cut after its last blank in [from, to), or -1 if none is: eight
// characters at a time, as a line without blanks is scanned again at each key typed into it.
// Only the eight that hold a blank or a character outside ASCII are looked at one by one.
qsizetype cutAfterLastBlank(const char16_t *text, qsizetype from, qsizetype to)
{
    qsizetype end = to;
#ifdef __SSE2__
    // Units compared as unsigned: flipped into signed order.
    const __m128i flip = _mm_set1_epi16(-0x8000);
    const __m128i belowControls = _mm_set1_epi16(0x09 - 0x8000), pastControls = _mm_set1_epi16(0x0e - 0x8000);
    const __m128i lastAscii = _mm_set1_epi16(0x7f - 0x8000), blank = _mm_set1_epi16(u' ');
    for (; end - 8 >= from; end -= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + end - 8));
        const __m128i flipped = _mm_xor_si128(chunk, flip);
        const __m128i control = _mm_andnot_si128(_mm_cmplt_epi16(flipped, belowControls), _mm_cmplt_epi16(flipped, pastControls));
        const __m128i candidates =
            _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi16(chunk, blank)), _mm_cmpgt_epi16(flipped, lastAscii));
        if (_mm_movemask_epi8(candidates))
            break;
    }
#endif
    for (qsizetype at = end; at > from; --at) {
        if (QChar(text[at - 1]).isSpace())
            return at;
    }
    return -1;
}

} // namespace

// The index of a large text is made in parts side by side, each from the first line start
// in its stretch of the text to the next part's: a piece depends on nothing before the start
// of its line, so the parts one after the other are the index of the whole. A part that
// runs through stretches where the first look found no line end (a long line) only looks
// for its cuts there.
class TextBuffer::IndexParts {
public:
    using Entries = std::vector<qsizetype, files::SystemPages<qsizetype>>;

    IndexParts(const TextBuffer &buffer, int parts)
        : m_buffer(buffer), m_size(buffer.m_text.size()), m_parts(parts), m_stretch(m_size / parts)
    {
        m_text = reinterpret_cast<const char16_t *>(buffer.m_text.constData());
        m_firstLineEnd.resize(size_t(parts));
        m_firstLineStart.resize(size_t(parts));
        m_entries.resize(size_t(parts));
    }

    void findFirstLineStart(int part)
    {
        // The first part starts with the text; the others at the first line start from their stretch on.
        const qsizetype from = std::max<qsizetype>(stretchStart(part) - 1, 0);
        const qsizetype to = std::max(from, stretchStart(part + 1) - 1);
        const qsizetype end = findLineEnd(m_text, from, to);
        m_firstLineEnd[size_t(part)] = end < to ? end : NoLineEnd;
        qsizetype start = NoLineEnd;
        if (part == 0)
            start = 0;
        else if (end < to)
            start = lineStartAfter(m_text, m_size, end);
        m_firstLineStart[size_t(part)] = start < stretchStart(part + 1) ? start : NoLineEnd;
    }

    void index(int part)
    {
        qsizetype start = m_firstLineStart[size_t(part)];
        if (start == NoLineEnd)
            return;
        qsizetype stop = m_size + 1;
        for (int next = part + 1; next < m_parts && stop > m_size; ++next) {
            if (m_firstLineStart[size_t(next)] != NoLineEnd)
                stop = m_firstLineStart[size_t(next)];
        }
        // Filled on its own and moved in after: the parts' vectors lie side by side, and
        // each push would take the cache line of their ends from the other threads.
        Entries entries;
        entries.reserve(size_t(std::min(stop, m_size) - start) / 32 + 16);
        bool startsLine = true;
        for (; start >= 0 && start < stop; start = m_buffer.nextPieceStart(start, startsLine, noLineEndNear(start, part)))
            entries.push_back(entry(start, startsLine));
        m_entries[size_t(part)] = std::move(entries);
    }

    std::vector<Entries> &entries() { return m_entries; }

private:
    static constexpr qsizetype NoLineEnd = std::numeric_limits<qsizetype>::max();

    qsizetype stretchStart(int part) const { return part >= m_parts ? m_size + 1 : m_stretch * part; }

    // Whether the first look shows no line end within a longest piece from `start`: it knows
    // the first line end of each stretch, so it knows the next one from any start before it.
    bool noLineEndNear(qsizetype start, int ownPart) const
    {
        const qsizetype window = std::min(m_size, start + MaxPieceLength + 1);
        for (int part = ownPart; part < m_parts; ++part) {
            const qsizetype stretchEnd = stretchStart(part + 1) - 1;
            if (stretchEnd <= start)
                continue;
            const qsizetype end = m_firstLineEnd[size_t(part)];
            if (part == ownPart && end != NoLineEnd && start > end)
                return false; // past what the first look saw of this stretch
            if (end != NoLineEnd)
                return end >= window;
            if (stretchEnd >= window)
                return true;
        }
        return true;
    }

    const TextBuffer &m_buffer;
    const char16_t *m_text;
    const qsizetype m_size;
    const int m_parts;
    const qsizetype m_stretch;
    std::vector<qsizetype> m_firstLineEnd;   // in [stretchStart - 1, next stretchStart - 1)
    std::vector<qsizetype> m_firstLineStart; // from the stretch on, or NoLineEnd
    std::vector<Entries> m_entries;
};

void TextBuffer::setText(const QString &text)
{
    m_text = text;
    const int parts = workersFor(m_text.size() * qsizetype(sizeof(QChar)));
    IndexParts index(*this, parts);
    runTasksOnWorkers(parts, parts, [&index](int part) { index.findFirstLineStart(part); });
    runTasksOnWorkers(parts, parts, [&index](int part) { index.index(part); });
    std::vector<size_t> offsets(size_t(parts) + 1, 0);
    for (int part = 0; part < parts; ++part)
        offsets[size_t(part) + 1] = offsets[size_t(part)] + index.entries()[size_t(part)].size();
    m_pieces = {};
    m_pieces.reserve(offsets.back());
    files::adviseFilledOnce(m_pieces.data(), offsets.back() * sizeof(qsizetype));
    m_pieces.resize(offsets.back());
    runTasksOnWorkers(parts, parts, [&](int part) {
        const IndexParts::Entries &entries = index.entries()[size_t(part)];
        std::copy(entries.begin(), entries.end(), m_pieces.begin() + qsizetype(offsets[size_t(part)]));
    });
}

qsizetype TextBuffer::pieceEnd(qsizetype piece) const
{
    if (piece + 1 >= pieceCount())
        return m_text.size();
    const qsizetype next = pieceStart(piece + 1);
    if (!startsLine(piece + 1))
        return next;
    const bool crlf = next >= 2 && m_text.at(next - 1) == u'\n' && m_text.at(next - 2) == u'\r';
    return next - (crlf ? 2 : 1);
}

qsizetype TextBuffer::pieceAt(qsizetype position) const
{
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), entry(position, true));
    return qsizetype(after - m_pieces.begin()) - 1;
}

qsizetype TextBuffer::validPosition(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    return std::min(position, pieceEnd(pieceAt(position)));
}

qsizetype TextBuffer::nextPieceStart(qsizetype start, bool &startsLine, bool noLineEndNear) const
{
    const auto *text = reinterpret_cast<const char16_t *>(m_text.constData());
    const qsizetype size = m_text.size();
    // A line of exactly MaxPieceLength characters is still one piece: its line end may
    // come right after the window.
    const qsizetype window = std::min(size, start + MaxPieceLength + 1);
    if (noLineEndNear) { // the cut is all that is looked at
        const qsizetype ahead = start + PrefetchPieces * MaxPieceLength;
        for (qsizetype unit = ahead - BlankSearchLength; unit < ahead && unit < size; unit += 32)
            __builtin_prefetch(text + unit);
    }
    const qsizetype at = noLineEndNear ? window : findLineEnd(text, start, window);
    if (at < window) {
        startsLine = true;
        return lineStartAfter(text, size, at);
    }
    if (start + MaxPieceLength >= size)
        return -1;
    startsLine = false;
    return cutInLongLine(start);
}

qsizetype TextBuffer::cutInLongLine(qsizetype start) const
{
    const qsizetype longest = start + MaxPieceLength;
    const auto *text = reinterpret_cast<const char16_t *>(m_text.constData());
    if (const qsizetype afterBlank = cutAfterLastBlank(text, longest - BlankSearchLength, longest); afterBlank >= 0)
        return afterBlank;
    qsizetype cut = longest;
    for (qsizetype step = 0; step < MarkSearchLength && cut > start + 1; ++step, --cut) {
        const QChar next = m_text.at(cut);
        const bool insidePair = next.isLowSurrogate() && m_text.at(cut - 1).isHighSurrogate();
        if (!insidePair && !next.isMark())
            break;
    }
    return cut;
}

void TextBuffer::replace(qsizetype from, qsizetype to, QStringView with)
{
    // The index is scanned again from the piece that holds the character before the edit (a
    // CR there may now pair with an LF), or from the piece before that if its cut may now fall
    // elsewhere, until a fresh piece start meets an old one past the edit: from there on the
    // scan would find what it found before, as it only ever looks ahead.
    if (with.data() >= m_text.constData() && with.data() < m_text.constData() + m_text.size()) {
        const QString copy = with.toString();
        replace(from, to, copy);
        return;
    }
    qsizetype first = pieceAt(std::max<qsizetype>(from - 1, 0));
    while (first > 0 && !startsLine(first) && from <= pieceStart(first - 1) + MaxPieceLength + 1)
        --first;
    const qsizetype delta = with.size() - (to - from);
    replaceCharacters(from, to, with);

    std::vector<qsizetype> fresh;
    size_t old = size_t(first) + 1;
    bool met = false;
    bool startsLine = true;
    // Past the edit the characters are the old ones, so where the old index has no line start
    // near, they need not be searched for a line end again: in a long line without blanks,
    // whose cuts never meet the old ones after a key, that search would read the whole line.
    const auto unchangedWithoutLineEnd = [&](qsizetype start) {
        return start - delta >= to && noLineEndNear(old, start - delta);
    };
    for (qsizetype start = nextPieceStart(pieceStart(first), startsLine); start >= 0;
         start = nextPieceStart(start, startsLine, unchangedWithoutLineEnd(start))) {
        while (old < m_pieces.size() && ((m_pieces[old] >> 1) < to || (m_pieces[old] >> 1) + delta < start))
            ++old;
        if (old < m_pieces.size() && m_pieces[old] == entry(start - delta, startsLine)) {
            for (size_t shifted = old; shifted < m_pieces.size(); ++shifted)
                m_pieces[shifted] += delta * 2;
            met = true;
            break;
        }
        fresh.push_back(entry(start, startsLine));
    }
    if (!met)
        old = m_pieces.size();
    const auto erased = m_pieces.erase(m_pieces.begin() + first + 1, m_pieces.begin() + qsizetype(old));
    m_pieces.insert(erased, fresh.begin(), fresh.end());
}

// Whether the old index, from piece fromPiece on, starts no line within a piece's length
// after the old position was.
bool TextBuffer::noLineEndNear(size_t fromPiece, qsizetype was) const
{
    // A line end at most MaxPieceLength after `was` starts a line at most two further on.
    for (size_t piece = fromPiece; piece < m_pieces.size() && (m_pieces[piece] >> 1) <= was + MaxPieceLength + 2; ++piece) {
        if ((m_pieces[piece] & 1) && (m_pieces[piece] >> 1) > was)
            return false;
    }
    return true;
}

// An edit moves the characters on its shorter side into the room on that side, or those on
// the other side where only that side has room; a text of many megabytes is then never moved
// into new memory, which costs more than all else an edit does (every page of it is touched
// for the first time), and a key typed at either end of it moves almost nothing.
void TextBuffer::replaceCharacters(qsizetype from, qsizetype to, QStringView with)
{
    const qsizetype growth = with.size() - (to - from);
    const bool headFits = growth <= m_text.data_ptr().freeSpaceAtBegin();
    const bool tailFits = growth <= m_text.data_ptr().freeSpaceAtEnd();
    if (!m_text.isDetached() || (!headFits && !tailFits))
        replaceInNewMemory(from, to, with);
    else if (headFits && (from < m_text.size() - to || !tailFits))
        replaceMovingHead(from, to, with);
    else
        replaceMovingTail(from, to, with);
}

void TextBuffer::replaceMovingHead(qsizetype from, qsizetype to, QStringView with)
{
    const qsizetype growth = with.size() - (to - from);
    // Inserting at the start takes the room before the text: the string's start moves back
    // and the characters there are written over below.
    if (growth > 0)
        m_text.insert(0, with.first(growth));
    QChar *text = m_text.data();
    QChar *head = text + std::max<qsizetype>(-growth, 0);
    std::memmove(head, text + std::max<qsizetype>(growth, 0), size_t(from) * sizeof(QChar));
    if (!with.isEmpty())
        std::memcpy(head + from, with.data(), size_t(with.size()) * sizeof(QChar));
    // Dropping units at the start moves the string's start forward: that is room again.
    if (growth < 0)
        m_text.remove(0, -growth);
}

void TextBuffer::replaceMovingTail(qsizetype from, qsizetype to, QStringView with)
{
    const qsizetype size = m_text.size();
    const qsizetype newSize = size - (to - from) + with.size();
    if (newSize > size)
        m_text.resize(newSize);
    QChar *text = m_text.data();
    std::memmove(text + from + with.size(), text + to, size_t(size - to) * sizeof(QChar));
    if (!with.isEmpty())
        std::memcpy(text + from, with.data(), size_t(with.size()) * sizeof(QChar));
    if (newSize < size)
        m_text.truncate(newSize);
}

// In huge pages where it is large: moving a text of many megabytes into fresh 4 KiB pages
// costs more than all else that an edit does. (Reallocating it instead is slower still for a
// text read into huge pages, whose pages the kernel then splits to move them.)
void TextBuffer::replaceInNewMemory(qsizetype from, qsizetype to, QStringView with)
{
    const qsizetype newSize = m_text.size() - (to - from) + with.size();
    QString moved = files::uninitialisedTextWithRoom(newSize, roomFor(newSize));
    files::adviseFilledOnce(moved.data(), size_t(newSize) * sizeof(QChar));
    QChar *text = moved.data();
    std::memcpy(text, m_text.constData(), size_t(from) * sizeof(QChar));
    if (!with.isEmpty())
        std::memcpy(text + from, with.data(), size_t(with.size()) * sizeof(QChar));
    std::memcpy(text + from + with.size(), m_text.constData() + to, size_t(m_text.size() - to) * sizeof(QChar));
    m_text = std::move(moved);
}

} // namespace toolkit
