/*
 * Maps between positions in the text of a TextBuffer and the rows that text wraps into at the
 * current width. A piece starts with a row count estimated from an average character width, and
 * laying it out puts the true count in its place, so rows can be numbered without laying out the
 * whole text. The counts sit in a binary indexed tree, which finds the piece of a row, or the rows
 * before a piece, in logarithmic time. Layouts are kept by piece number, so an edit drops them
 * all; replace() changes the buffer and the counts together to keep them in step.
 */
#include "toolkit/textrows.h"

#include "toolkit/fileservices.h"
#include "toolkit/parallel.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <bit>
#include <cmath>

namespace toolkit {

namespace {

// Layouts asked for between two calls of dropUnused() are kept; past this many (the box is
// not painted while keys move through the text) all are dropped.
constexpr size_t MaxKeptLayouts = 1024;

constexpr char16_t ReplacementCharacter = 0xFFFD;
constexpr char16_t SymbolForNull = 0x2400;

// The characters measured for the estimate of the rows not laid out.
constexpr qsizetype MeasuredCharacters = 1024;

// The characters Qt's editors take as words of their own when they select a word.
bool isWordSeparator(QChar c)
{
    return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

// Whatever is neither blank nor listed above belongs to a word, so digits and the underscore do
// too.
bool isWordCharacter(QChar c) { return !c.isSpace() && !isWordSeparator(c); }

} // namespace

// --- RowCounts ---

void RowCounts::assign(std::vector<qsizetype> counts)
{
    // Builds the tree in place in linear time: going upwards, each node is complete when it is
    // added to its parent. Counts 1, 2, 3, 4 become 1, 3, 3, 10, where the last node covers all
    // four pieces.
    m_tree = std::move(counts);
    const qsizetype n = size();
    for (qsizetype i = 1; i <= n; ++i) {
        if (const qsizetype parent = i + lowestBit(i); parent <= n)
            m_tree[size_t(parent - 1)] += m_tree[size_t(i - 1)];
    }
}

std::vector<qsizetype> RowCounts::uncounted(qsizetype pieces)
{
    std::vector<qsizetype> counts;
    counts.reserve(size_t(pieces));
    // The advice has to come between reserve() and resize(): the memory exists by then, but
    // resize() is what first writes to it.
    files::adviseFilledOnce(counts.data(), size_t(pieces) * sizeof(qsizetype));
    counts.resize(size_t(pieces));
    return counts;
}

// Undoes assign() and leaves the tree empty, so assign() must follow before any count is asked
// for. It runs downwards because a node must still hold its whole sum when it is taken off its
// parent: 1, 3, 3, 10 becomes 1, 2, 3, 4 again.
std::vector<qsizetype> RowCounts::take()
{
    const qsizetype n = size();
    for (qsizetype i = n; i >= 1; --i) {
        if (const qsizetype parent = i + lowestBit(i); parent <= n)
            m_tree[size_t(parent - 1)] -= m_tree[size_t(i - 1)];
    }
    return std::exchange(m_tree, {});
}

qsizetype RowCounts::before(qsizetype piece) const
{
    qsizetype sum = 0;
    // Each step adds the node that ends at i and jumps to where that node's range begins. For
    // piece 3 of counts 1, 2, 3, 4 it adds 3 (the third piece) and 3 (the first two), which makes
    // 6.
    for (qsizetype i = piece; i > 0; i -= lowestBit(i))
        sum += m_tree[size_t(i - 1)];
    return sum;
}

// Adds a difference, which may be negative, to each node whose range covers the piece.
void RowCounts::add(qsizetype piece, qsizetype rows)
{
    for (qsizetype i = piece + 1; i <= size(); i += lowestBit(i))
        m_tree[size_t(i - 1)] += rows;
}

qsizetype RowCounts::pieceOf(qsizetype row, qsizetype *rowsBefore) const
{
    // The most pieces whose rows all come before the row.
    qsizetype pieces = 0;
    qsizetype left = row;
    // Goes down the tree by halving steps, taking a node whole if the row lies past it. With
    // counts 1, 2, 3, 4 and row 4, the node of 10 is too large, the node of 3 is taken and leaves
    // 1, and the next piece's 3 is too large: the result is piece 2 with 3 rows before it. A row
    // past the last gives size(), which is no piece, so rowAt() limits the number first.
    for (qsizetype step = qsizetype(std::bit_floor(size_t(size()))); step > 0; step >>= 1) {
        if (pieces + step <= size() && m_tree[size_t(pieces + step - 1)] <= left) {
            pieces += step;
            left -= m_tree[size_t(pieces - 1)];
        }
    }
    *rowsBefore = row - left;
    return pieces;
}

// --- TextRows ---

QString TextRows::shownText(QStringView text)
{
    // Units are replaced one for one, so that an offset in a layout is also an offset in the
    // buffer's piece. Only surrogates without their partner are replaced; a proper pair is stepped
    // over as a whole.
    QString shown = text.toString();
    char16_t *c = reinterpret_cast<char16_t *>(shown.data());
    const qsizetype size = shown.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (c[i] == 0) {
            c[i] = SymbolForNull;
        } else if (QChar::isSurrogate(c[i])) {
            if (QChar::isHighSurrogate(c[i]) && i + 1 < size && QChar::isLowSurrogate(c[i + 1]))
                ++i;
            else
                c[i] = ReplacementCharacter;
        }
    }
    return shown;
}

void TextRows::setFont(const QFont &font)
{
    m_font = font;
    reset();
}

void TextRows::setWidth(qreal width)
{
    if (width == m_width)
        return;
    // The average character width depends on the font and the text alone, so it is not measured
    // again here.
    m_width = width;
    m_layouts.clear();
    estimateAll();
}

void TextRows::reset()
{
    m_layouts.clear();
    // Must come before the estimate, which multiplies by the width measured here.
    measureCharacters();
    estimateAll();
}

void TextRows::measureCharacters()
{
    QString sample;
    for (qsizetype piece = 0; piece < m_buffer.pieceCount() && sample.size() < MeasuredCharacters; ++piece) {
        const qsizetype start = m_buffer.pieceStart(piece);
        // Line ends are left out, and no piece adds more than MeasuredCharacters, so the sample
        // stays below twice that length.
        sample += QStringView(m_buffer.text()).sliced(start, std::min(m_buffer.pieceEnd(piece) - start, MeasuredCharacters));
    }
    const QFontMetricsF metrics(m_font);
    m_characterWidth = sample.isEmpty() ? metrics.averageCharWidth() : metrics.horizontalAdvance(shownText(sample)) / sample.size();
}

qsizetype TextRows::estimatedRows(qsizetype piece) const
{
    // A line end counts as a character: this runs for every piece of the text.
    const qsizetype next = piece + 1 < m_buffer.pieceCount() ? m_buffer.pieceStart(piece + 1) : m_buffer.size();
    const qreal width = qreal(next - m_buffer.pieceStart(piece)) * m_characterWidth;
    // At 8 pixels a character, 100 characters in a width of 300 give 800 / 300, rounded up to 3
    // rows. A piece has at least one row even if it is empty, and a width of zero or less is never
    // divided by.
    return width <= m_width || m_width <= 0 ? 1 : qsizetype(std::ceil(width / m_width));
}

void TextRows::estimateAll()
{
    // In parts side by side: a text of many megabytes has millions of pieces, and the
    // estimate of one costs about what reading 64 bytes does.
    const qsizetype pieces = m_buffer.pieceCount();
    std::vector<qsizetype> counts = RowCounts::uncounted(pieces);
    const int parts = workersFor(pieces * 64);
    runTasksOnWorkers(parts, parts, [&](int part) {
        // Each part ends where the next begins, so no two write the same count: 10 pieces in 3
        // parts are split at 3 and 6.
        for (qsizetype piece = pieces * part / parts, to = pieces * (part + 1) / parts; piece < to; ++piece)
            counts[size_t(piece)] = estimatedRows(piece);
    });
    m_counts.assign(std::move(counts));
    m_countsChanged = true;
}

// Reads the old index, so it must be called before the buffer is changed. It tests the start of
// the piece itself where the buffer tests that of the piece before, which is smaller, so it goes
// back at least as far as the buffer does.
qsizetype TextRows::firstChangedBy(qsizetype from) const
{
    // The buffer scans its index again from the piece that holds the character before the
    // edit, or from further back in a long line where a cut may move.
    qsizetype piece = m_buffer.pieceAt(std::max<qsizetype>(from - 1, 0));
    while (piece > 0 && !m_buffer.startsLine(piece) && m_buffer.pieceStart(piece) + TextBuffer::MaxPieceLength + 1 >= from)
        --piece;
    return piece;
}

qsizetype TextRows::firstUnchangedAfter(qsizetype end) const
{
    // The pieces from a line start past the edit are those of the same text before it: a
    // piece depends on nothing before the start of its line.
    qsizetype piece = m_buffer.pieceAt(end);
    // A line start exactly at the end of the edit does not count: an inserted line end may have
    // made it in the middle of an old line. Without a later line start the result is pieceCount().
    while (piece < m_buffer.pieceCount() && !(m_buffer.startsLine(piece) && m_buffer.pieceStart(piece) > end))
        ++piece;
    return piece;
}

void TextRows::replace(qsizetype from, qsizetype to, QStringView with)
{
    const qsizetype oldCount = m_buffer.pieceCount();
    const qsizetype first = firstChangedBy(from);
    m_buffer.replace(from, to, with);
    // Layouts are found by piece number, and after an edit a number may stand for other text.
    m_layouts.clear();
    const qsizetype unchanged = firstUnchangedAfter(from + with.size());
    const qsizetype newCount = m_buffer.pieceCount();
    m_countsChanged = true;
    // With as many pieces as before, those outside the edited range keep their numbers, so only
    // the range is corrected in the tree, without rebuilding it.
    if (newCount == oldCount) {
        for (qsizetype piece = first; piece < unchanged; ++piece)
            m_counts.add(piece, estimatedRows(piece) - m_counts.count(piece));
        return;
    }
    // The pieces after the edit are those that followed it before, shifted.
    const qsizetype oldUnchanged = unchanged + oldCount - newCount;
    Q_ASSERT(oldUnchanged >= first);
    // Otherwise the counts are shifted as a plain list, which keeps the true counts of pieces
    // already laid out. If 10 pieces became 11 and the first unchanged one is now 6, it was 5
    // before, and the counts from first up to 5 are replaced.
    std::vector<qsizetype> counts = m_counts.take();
    const auto edited = counts.erase(counts.begin() + first, counts.begin() + oldUnchanged);
    const auto inserted = counts.insert(edited, size_t(unchanged - first), 0);
    for (qsizetype piece = first; piece < unchanged; ++piece)
        inserted[piece - first] = estimatedRows(piece);
    m_counts.assign(std::move(counts));
}

Row TextRows::rowAt(qsizetype number)
{
    number = std::clamp<qsizetype>(number, 0, rowCount() - 1);
    qsizetype before = 0;
    const qsizetype piece = m_counts.pieceOf(number, &before);
    return {piece, int(std::min<qsizetype>(number - before, lineCount(piece) - 1))};
}

void TextRows::dropUnused()
{
    // Erasing comes before the marks are cleared; the other way round every layout would go.
    std::erase_if(m_layouts, [](const auto &kept) { return !kept.second.used; });
    for (auto &kept : m_layouts)
        kept.second.used = false;
}

// The reference holds only until the layout is dropped: by an edit, a new font or width,
// dropUnused(), or a call for another piece when the limit is reached.
const QTextLayout &TextRows::layout(qsizetype piece)
{
    if (const auto found = m_layouts.find(piece); found != m_layouts.end()) {
        found->second.used = true;
        return *found->second.layout;
    }
    if (m_layouts.size() >= MaxKeptLayouts)
        m_layouts.clear();
    const qsizetype start = m_buffer.pieceStart(piece);
    auto layout = std::make_unique<QTextLayout>(shownText(QStringView(m_buffer.text()).sliced(start, m_buffer.pieceEnd(piece) - start)),
                                                m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Set before height() is read, so that the leading is part of the distance to the next
        // row.
        line.setLeadingIncluded(true);
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    // The true count replaces the estimate, which shifts the numbers of all rows after this piece.
    if (const qsizetype counted = m_counts.count(piece); counted != layout->lineCount()) {
        m_counts.add(piece, layout->lineCount() - counted);
        m_countsChanged = true;
    }
    return *m_layouts.emplace(piece, Entry{std::move(layout)}).first->second.layout;
}

bool TextRows::next(Row &row)
{
    if (row.line + 1 < lineCount(row.piece)) {
        ++row.line;
        return true;
    }
    if (row.piece + 1 >= m_buffer.pieceCount())
        return false;
    row = {row.piece + 1, 0};
    return true;
}

bool TextRows::previous(Row &row)
{
    if (row.line > 0) {
        --row.line;
        return true;
    }
    if (row.piece == 0)
        return false;
    row.piece -= 1;
    // The layout's own last line is taken, not the counted one, which may be an estimate.
    row.line = lineCount(row.piece) - 1;
    return true;
}

Row TextRows::rowOf(qsizetype position)
{
    const qsizetype piece = m_buffer.pieceAt(position);
    const QTextLayout &shown = layout(piece);
    const qsizetype offset = position - m_buffer.pieceStart(piece);
    for (int i = shown.lineCount() - 1; i > 0; --i) {
        if (shown.lineAt(i).textStart() <= offset)
            return {piece, i};
    }
    return {piece, 0};
}

qsizetype TextRows::positionIn(Row row, qreal x)
{
    const QTextLayout &shown = layout(row.piece);
    const QTextLine line = shown.lineAt(row.line);
    int offset = line.xToCursor(x);
    // The position at a cut belongs to the next piece, so a point past the last character here
    // would put the cursor one row lower. It is moved back by one cursor step instead.
    const bool cutHere = row.line == shown.lineCount() - 1 && m_buffer.continuesInNext(row.piece);
    if (cutHere && offset == line.textStart() + line.textLength() && offset > line.textStart())
        offset = shown.previousCursorPosition(offset);
    return m_buffer.pieceStart(row.piece) + offset;
}

qsizetype TextRows::rowStart(Row row)
{
    return m_buffer.pieceStart(row.piece) + line(row).textStart();
}

qsizetype TextRows::rowEnd(Row row)
{
    const QTextLayout &shown = layout(row.piece);
    const QTextLine line = shown.lineAt(row.line);
    int end = line.textStart() + line.textLength();
    // The last row of a line keeps its trailing blank. A wrapped row of 6 characters, "hello ",
    // ends at 5.
    const bool continues = row.line < shown.lineCount() - 1 || m_buffer.continuesInNext(row.piece);
    // A row that wraps at a blank ends before it, as the cursor would otherwise show at the
    // start of the next row.
    if (continues && end > line.textStart() && shown.text().at(end - 1).isSpace())
        --end;
    return m_buffer.pieceStart(row.piece) + end;
}

std::pair<qsizetype, qsizetype> TextRows::wordAround(qsizetype position) const
{
    const qsizetype piece = m_buffer.pieceAt(position);
    const qsizetype start = m_buffer.pieceStart(piece);
    // The search stays inside the piece, so of a word that a cut divides only the part on this
    // side is found.
    const QStringView text = QStringView(m_buffer.text()).sliced(start, m_buffer.pieceEnd(piece) - start);
    const qsizetype length = text.size();
    qsizetype from = position - start;
    // At the end of a line after a blank or punctuation there is no word to select.
    const bool endAfterNoWord = from == length && from > 0 && !isWordCharacter(text[from - 1]);
    if (from > 0 && !endAfterNoWord) {
        // From one past the position back to the start of a word, over the blanks before.
        if (from < length)
            ++from;
        while (from > 0 && text[from - 1].isSpace())
            --from;
        const bool separators = from > 0 && isWordSeparator(text[from - 1]);
        while (from > 0 && (separators ? isWordSeparator(text[from - 1]) : isWordCharacter(text[from - 1])))
            --from;
    }
    qsizetype to = from;
    // A run of separators such as "->" is taken as one word. If a blank stands here, the range is
    // empty.
    const bool separators = to < length && isWordSeparator(text[to]);
    while (to < length && (separators ? isWordSeparator(text[to]) : isWordCharacter(text[to])))
        ++to;
    return {start + from, start + to};
}

std::pair<qsizetype, qsizetype> TextRows::lineAround(qsizetype position) const
{
    qsizetype first = m_buffer.pieceAt(position);
    // Ends at piece 0 at the latest, which always starts a line. The range returned joins the
    // pieces of a cut line and includes its line end.
    while (!m_buffer.startsLine(first))
        --first;
    qsizetype next = first + 1;
    while (next < m_buffer.pieceCount() && !m_buffer.startsLine(next))
        ++next;
    return {m_buffer.pieceStart(first), next < m_buffer.pieceCount() ? m_buffer.pieceStart(next) : m_buffer.size()};
}

qsizetype TextRows::nextPosition(qsizetype position, QTextLayout::CursorMode mode)
{
    const qsizetype piece = m_buffer.pieceAt(position);
    const qsizetype start = m_buffer.pieceStart(piece);
    if (position < m_buffer.pieceEnd(piece))
        return start + layout(piece).nextCursorPosition(int(position - start), mode);
    // From the end of a line the next position is the start of the following one, so a CR LF is
    // passed in one step.
    if (piece + 1 < m_buffer.pieceCount())
        return m_buffer.pieceStart(piece + 1);
    return position;
}

qsizetype TextRows::previousPosition(qsizetype position, QTextLayout::CursorMode mode)
{
    qsizetype piece = m_buffer.pieceAt(position);
    if (position == m_buffer.pieceStart(piece)) {
        if (piece == 0)
            return 0;
        if (m_buffer.startsLine(piece))
            return m_buffer.pieceEnd(piece - 1);
        // At a cut there is no line end to pass, so the step is made from the end of the piece
        // before.
        piece -= 1;
    }
    const qsizetype start = m_buffer.pieceStart(piece);
    return start + layout(piece).previousCursorPosition(int(position - start), mode);
}

} // namespace toolkit
