#include "toolkit/textrows.h"

#include <QTextOption>

namespace toolkit {

namespace {

// Layouts asked for between two calls of dropUnused() are kept; past this many (the box is
// not painted while keys move through the text) all are dropped.
constexpr size_t MaxKeptLayouts = 1024;

constexpr char16_t ReplacementCharacter = 0xFFFD;
constexpr char16_t SymbolForNull = 0x2400;

} // namespace

QString TextRows::shownText(QStringView text)
{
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
    clear();
}

void TextRows::setWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    clear();
}

void TextRows::dropUnused()
{
    std::erase_if(m_layouts, [](const auto &kept) { return !kept.second.used; });
    for (auto &kept : m_layouts)
        kept.second.used = false;
}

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
        line.setLeadingIncluded(true);
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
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
    const bool continues = row.line < shown.lineCount() - 1 || m_buffer.continuesInNext(row.piece);
    // A row that wraps at a blank ends before it, as the cursor would otherwise show at the
    // start of the next row.
    if (continues && end > line.textStart() && shown.text().at(end - 1).isSpace())
        --end;
    return m_buffer.pieceStart(row.piece) + end;
}

qsizetype TextRows::nextPosition(qsizetype position, QTextLayout::CursorMode mode)
{
    const qsizetype piece = m_buffer.pieceAt(position);
    const qsizetype start = m_buffer.pieceStart(piece);
    if (position < m_buffer.pieceEnd(piece))
        return start + layout(piece).nextCursorPosition(int(position - start), mode);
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
        piece -= 1;
    }
    const qsizetype start = m_buffer.pieceStart(piece);
    return start + layout(piece).previousCursorPosition(int(position - start), mode);
}

} // namespace toolkit
