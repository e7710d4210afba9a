#pragma once

#include "toolkit/textbuffer.h"

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace toolkit {

// One shown row: a line of a piece's layout, as wrapped at the width.
struct Row {
    qsizetype piece = 0;
    int line = 0;
    auto operator<=>(const Row &) const = default;
};

// How many rows each piece of a text shows, with the sums a scroll bar needs: the rows before
// a piece, and the piece that holds a row (a Fenwick tree, so that each is a matter of a few
// steps however many pieces the text has).
class RowCounts {
public:
    void assign(std::vector<qsizetype> counts);
    // Room for the counts of that many pieces, to be filled and assigned: in huge pages where
    // there are millions.
    static std::vector<qsizetype> uncounted(qsizetype pieces);
    // Gives the counts back, leaving none.
    std::vector<qsizetype> take();
    qsizetype size() const { return qsizetype(m_tree.size()); }
    qsizetype before(qsizetype piece) const;
    qsizetype total() const { return before(size()); }
    qsizetype count(qsizetype piece) const { return before(piece + 1) - before(piece); }
    void add(qsizetype piece, qsizetype rows);
    // The piece that holds row `row` (which must be less than the total), and the rows before it.
    qsizetype pieceOf(qsizetype row, qsizetype *rowsBefore) const;

private:
    // Node i (from 1) holds the sum of the counts of the pieces (i - lowestBit(i), i].
    static qsizetype lowestBit(qsizetype i) { return i & -i; }

    std::vector<qsizetype> m_tree;
};

// The layouts of a buffer's pieces, wrapped at a width, made when first asked for and kept
// only while they are in use, so that what a text costs to show depends on the rows in view
// and not on the length of the text or of its lines. The rows are counted for the whole text
// all the same: exactly for every piece laid out since the width was set, and estimated from
// its length for the others.
class TextRows {
public:
    explicit TextRows(TextBuffer &buffer) : m_buffer(buffer) {}

    void setFont(const QFont &font);
    void setWidth(qreal width);
    // After the buffer's text was set.
    void reset();
    // Replaces [from, to) of the buffer's text; the pieces the edit leaves as they were keep
    // their counts of rows.
    void replace(qsizetype from, qsizetype to, QStringView with);
    // Drops the layouts not asked for since the last call.
    void dropUnused();

    // The rows of the whole text, the number of a row (how many come before it) and the row
    // with a number, which is then counted exactly.
    qsizetype rowCount() const { return m_counts.total(); }
    qsizetype rowNumber(Row row) const { return m_counts.before(row.piece) + row.line; }
    Row rowAt(qsizetype number);
    // Whether a layout changed a count of rows since the last call.
    bool takeCountsChanged() { return std::exchange(m_countsChanged, false); }

    const QTextLayout &layout(qsizetype piece);
    int lineCount(qsizetype piece) { return layout(piece).lineCount(); }
    QTextLine line(Row row) { return layout(row.piece).lineAt(row.line); }
    qreal height(Row row) { return line(row).height(); }

    Row first() const { return {}; }
    Row last() { return {m_buffer.pieceCount() - 1, lineCount(m_buffer.pieceCount() - 1) - 1}; }
    // The row after or before, or false at the end of the text.
    bool next(Row &row);
    bool previous(Row &row);

    // The row that shows the position, which must be valid.
    Row rowOf(qsizetype position);
    // The position in the row nearest the x offset; the end of a row that continues in the
    // next stays on this row.
    qsizetype positionIn(Row row, qreal x);
    // Where the row begins and ends as the Home and End keys see it.
    qsizetype rowStart(Row row);
    qsizetype rowEnd(Row row);
    // The next or previous cursor position, by character or by word, across pieces and
    // line ends; a line end is one step.
    qsizetype nextPosition(qsizetype position, QTextLayout::CursorMode mode);
    qsizetype previousPosition(qsizetype position, QTextLayout::CursorMode mode);

    // What a double click at the position selects, as Qt's editors find it: the word or the
    // run of punctuation that starts there or ends there (QTextCursor's StartOfWord, then
    // EndOfWord). And what a triple click selects: the line with its line end.
    std::pair<qsizetype, qsizetype> wordAround(qsizetype position) const;
    std::pair<qsizetype, qsizetype> lineAround(qsizetype position) const;

    // What is shown for the text: every lone surrogate as the replacement character and NUL
    // as its control picture, one for one, so positions stay those of the text.
    static QString shownText(QStringView text);

private:
    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        bool used = true;
    };

    // The average width of a character, from the start of the text.
    void measureCharacters();
    qsizetype estimatedRows(qsizetype piece) const;
    void estimateAll();
    // The first piece an edit at `from` may change, and the first piece after an edited
    // stretch ending at `end` that is as it was (the end of the text if none is).
    qsizetype firstChangedBy(qsizetype from) const;
    qsizetype firstUnchangedAfter(qsizetype end) const;

    TextBuffer &m_buffer;
    QFont m_font;
    qreal m_width = 0;
    qreal m_characterWidth = 1;
    std::unordered_map<qsizetype, Entry> m_layouts;
    RowCounts m_counts;
    bool m_countsChanged = false;
};

} // namespace toolkit
