/*
 * Draws the text piece by piece, from the top row m_top down to the bottom of the viewport, so the
 * cost follows the view and not the length of the text. Each piece has its own QTextLayout, so the
 * selection and the cursor, kept as positions in the whole text, become offsets within the piece
 * first.
 */
#include "toolkit/multilinetextbox.h"

#include "toolkit/multilinetextbox_p.h"

#include <QPainter>

namespace toolkit {

using namespace textbox;

void MultiLineTextBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setPen(palette().text().color());
    QTextCharFormat selected;
    selected.setBackground(palette().highlight());
    selected.setForeground(palette().highlightedText());
    const qreal height = viewport()->height();
    qreal y = m_top == Row{} ? Margin : 0;
    for (qsizetype piece = m_top.piece; piece < m_buffer.pieceCount() && y < height; ++piece) {
        const QTextLayout &shown = m_rows.layout(piece);
        const qsizetype start = m_buffer.pieceStart(piece);
        const qsizetype end = m_buffer.pieceEnd(piece);
        // Puts the first row in view at y. If m_top.line is 2 and that line lies 34 down in its
        // layout, the origin is y - 34 and the two lines before it fall above the view.
        const QPointF origin(Margin, y - shown.lineAt(piece == m_top.piece ? m_top.line : 0).y());
        QList<QTextLayout::FormatRange> selections;
        if (selectionStart() < selectionEnd() && selectionStart() <= end && selectionEnd() >= start) {
            // A selected line end shows as a selected blank after the line.
            const qsizetype lineEnd = m_buffer.continuesInNext(piece) || piece + 1 == m_buffer.pieceCount() ? 0 : 1;
            const qsizetype from = std::max(selectionStart(), start) - start;
            // For a piece from 10 to 15 and a selection from 12 to 20, from is 2 and to is 6 with
            // a line end, 5 without.
            const qsizetype to = std::min(selectionEnd(), end + lineEnd) - start;
            if (to > from)
                selections.append({int(from), int(to - from), selected});
        }
        shown.draw(&painter, origin, selections, event->rect());
        // A position where one piece ends and the next begins can pass both range tests; pieceAt
        // picks one piece, so the cursor is drawn once.
        if (m_cursorShown && hasFocus() && m_cursor >= start && m_cursor <= end && m_buffer.pieceAt(m_cursor) == piece)
            shown.drawCursor(&painter, origin, int(m_cursor - start), 1);
        const QTextLine last = shown.lineAt(shown.lineCount() - 1);
        y = origin.y() + last.y() + last.height();
    }
    m_rows.dropUnused();
    // Rows laid out for the first time may have been counted otherwise before.
    if (m_rows.takeCountsChanged())
        syncScrollBar();
}

} // namespace toolkit
