#include "toolkit/multilinetextbox.h"

#include "toolkit/multilinetextbox_p.h"

#include <QScrollBar>

namespace toolkit {

using namespace textbox;

// --- Rows in view ---

qreal MultiLineTextBox::textWidth() const
{
    return std::max<qreal>(viewport()->width() - 2 * Margin, 1);
}

int MultiLineTextBox::visibleRowCount()
{
    return std::max(1, int((viewport()->height() - Margin) / QFontMetricsF(font()).lineSpacing()));
}

void MultiLineTextBox::setTop(Row top)
{
    m_top = std::min(top, m_maxTop);
    syncScrollBar();
    viewport()->update();
}

void MultiLineTextBox::scrollRows(int rows)
{
    Row top = m_top;
    for (; rows > 0 && top < m_maxTop && m_rows.next(top); --rows) {
    }
    for (; rows < 0 && m_rows.previous(top); ++rows) {
    }
    setTop(top);
}

void MultiLineTextBox::scrollContentsBy(int, int)
{
    // The user moved the scroll bar; the box sets its value only with its signals blocked.
    // Its end is the end of the text, however the rows before were counted.
    const QScrollBar *bar = verticalScrollBar();
    m_top = bar->value() >= bar->maximum() ? m_maxTop : std::min(m_rows.rowAt(bar->value()), m_maxTop);
    if (m_rows.takeCountsChanged())
        syncScrollBar();
    viewport()->update();
}

void MultiLineTextBox::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setRange(0, clampedToInt(m_rows.rowNumber(m_maxTop)));
    bar->setPageStep(m_pageRows);
    bar->setValue(clampedToInt(m_rows.rowNumber(m_top)));
}

Row MultiLineTextBox::topShowingLast(Row last)
{
    const qreal available = viewport()->height() - Margin;
    Row top = last;
    qreal used = m_rows.height(last);
    for (Row before = last; m_rows.previous(before);) {
        used += m_rows.height(before);
        if (used > available)
            break;
        top = before;
    }
    return top;
}

int MultiLineTextBox::rowsShownAtTheEnd()
{
    // Counted as Qt's plain text editor counts them, so that the scroll bar's range and page
    // step are that editor's: from the bottom of the text and its margin, in whole pixels a
    // piece, the rows that begin within the view less its margin and a pixel.
    const qreal visible = viewport()->height() - Margin - 1;
    qreal y = Margin;
    int rows = 0;
    for (qsizetype piece = m_buffer.pieceCount() - 1; piece >= 0; --piece) {
        const QTextLayout &shown = m_rows.layout(piece);
        const QTextLine last = shown.lineAt(shown.lineCount() - 1);
        y += int(last.y() + last.height());
        if (y > visible) {
            int hidden = 0;
            while (hidden < shown.lineCount() && shown.lineAt(hidden).y() < y - visible)
                ++hidden;
            rows += shown.lineCount() - hidden;
            break;
        }
        rows += shown.lineCount();
    }
    return std::max(rows, 1);
}

void MultiLineTextBox::updateScrollRange()
{
    // The last top: from there to the end, the rows shown at the end.
    m_pageRows = rowsShownAtTheEnd();
    m_maxTop = m_rows.last();
    for (int rows = 1; rows < m_pageRows && m_rows.previous(m_maxTop); ++rows) {
    }
    // After an edit or a new width the top may be past the end or past its piece's rows.
    m_top = std::min(m_top, m_maxTop);
    m_top.line = std::min(m_top.line, m_rows.lineCount(m_top.piece) - 1);
    syncScrollBar();
    viewport()->update();
}

bool MultiLineTextBox::rowTop(Row row, qreal *top)
{
    if (row < m_top)
        return false;
    qreal y = m_top == Row{} ? Margin : 0;
    for (Row at = m_top; y < viewport()->height(); y += m_rows.height(at)) {
        if (at == row) {
            *top = y;
            return true;
        }
        if (!m_rows.next(at))
            break;
    }
    return false;
}

Row MultiLineTextBox::rowAtHeight(qreal y, qreal *rowTop)
{
    qreal top = m_top == Row{} ? Margin : 0;
    Row row = m_top;
    for (Row next = row; top + m_rows.height(row) <= y && m_rows.next(next); row = next)
        top += m_rows.height(row);
    if (rowTop)
        *rowTop = top;
    return row;
}

void MultiLineTextBox::ensureCursorVisible()
{
    const Row row = m_rows.rowOf(m_cursor);
    if (row < m_top) {
        setTop(row);
        return;
    }
    qreal top = 0;
    if (rowTop(row, &top) && top + m_rows.height(row) <= viewport()->height())
        return;
    // Below the view: the cursor's row becomes the last one shown.
    setTop(topShowingLast(row));
}

QRect MultiLineTextBox::characterRect(qsizetype position)
{
    position = m_buffer.validPosition(position);
    const Row row = m_rows.rowOf(position);
    qreal top = 0;
    if (!rowTop(row, &top))
        return QRect();
    const QTextLine line = m_rows.line(row);
    const int offset = int(position - m_buffer.pieceStart(row.piece));
    const qreal left = line.cursorToX(offset);
    const qreal right = offset < line.textStart() + line.textLength() ? line.cursorToX(offset + 1) : left + QFontMetricsF(font()).averageCharWidth();
    const QRectF shown(Margin + std::min(left, right), top, std::abs(right - left), line.height());
    return shown.toAlignedRect().translated(viewport()->pos());
}

qsizetype MultiLineTextBox::positionAt(QPoint point)
{
    const QPoint inView = point - viewport()->pos();
    return m_rows.positionIn(rowAtHeight(inView.y()), inView.x() - Margin);
}

} // namespace toolkit
