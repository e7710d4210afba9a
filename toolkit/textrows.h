#pragma once

#include "toolkit/textbuffer.h"

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

namespace toolkit {

// One shown row: a line of a piece's layout, as wrapped at the width.
struct Row {
    qsizetype piece = 0;
    int line = 0;
    auto operator<=>(const Row &) const = default;
};

// The layouts of a buffer's pieces, wrapped at a width, made when first asked for and kept
// only while they are in use, so that what a text costs to show depends on the rows in view
// and not on the length of the text or of its lines.
class TextRows {
public:
    explicit TextRows(const TextBuffer &buffer) : m_buffer(buffer) {}

    void setFont(const QFont &font);
    void setWidth(qreal width);
    // After an edit: every layout is made again from the text when next asked for.
    void clear() { m_layouts.clear(); }
    // Drops the layouts not asked for since the last call.
    void dropUnused();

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

    // What is shown for the text: every lone surrogate as the replacement character and NUL
    // as its control picture, one for one, so positions stay those of the text.
    static QString shownText(QStringView text);

private:
    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        bool used = true;
    };

    const TextBuffer &m_buffer;
    QFont m_font;
    qreal m_width = 0;
    std::unordered_map<qsizetype, Entry> m_layouts;
};

} // namespace toolkit
