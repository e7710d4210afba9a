/*
 * Keeps the cursor and the anchor, the two ends of the selection, and moves them for keys and for
 * callers. moveCursor asks positionAfter for the target and hands it to placeCursor, which stores
 * it, scrolls it into view and tells assistive technology. m_wantedX carries the x that moves by
 * row or page aim for; -1 means none is held, and other moves reset it.
 */
#include "toolkit/multilinetextbox.h"

#include "toolkit/multilinetextbox_p.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>

namespace toolkit {

using namespace textbox;

// --- The cursor and the selection ---

void MultiLineTextBox::placeCursor(qsizetype position, bool select)
{
    m_cursor = position;
    // With select the anchor stays where it was, so the selection stretches from it to the new
    // cursor.
    if (!select)
        m_anchor = position;
    m_typing = false;
    ensureCursorVisible();
    restartBlinking();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, clampedToInt(m_cursor));
        QAccessible::updateAccessibility(&moved);
    }
    selectionChanged();
}

void MultiLineTextBox::selectRange(qsizetype start, qsizetype end)
{
    // The anchor goes first: placeCursor leaves it alone when selecting and reports the selection
    // before it returns. The cursor ends up at end, even where end comes before start.
    m_anchor = start;
    placeCursor(end, true);
    m_wantedX = -1;
    offerSelection();
}

void MultiLineTextBox::selectionChanged()
{
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, clampedToInt(selectionStart()), clampedToInt(selectionEnd()));
        QAccessible::updateAccessibility(&selected);
    }
}

// On X11 the selected text is offered to a middle click elsewhere.
void MultiLineTextBox::offerSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // An empty selection is not offered, so what the X11 selection held before stays there.
    if (clipboard->supportsSelection() && selectionStart() < selectionEnd())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void MultiLineTextBox::moveCursor(Move move, bool select)
{
    const bool sideways = move == Move::NextCharacter || move == Move::PreviousCharacter;
    if (sideways && !select && selectionStart() < selectionEnd()) {
        // An arrow without Shift ends the selection at its own side.
        placeCursor(move == Move::NextCharacter ? selectionEnd() : selectionStart(), false);
        m_wantedX = -1;
        return;
    }
    const bool keepsX = move == Move::NextRow || move == Move::PreviousRow || move == Move::NextPage
        || move == Move::PreviousPage;
    // This comes before placeCursor because it reads the old m_cursor, and a page move also
    // scrolls the view here.
    const qsizetype to = positionAfter(move);
    placeCursor(to, select);
    if (!keepsX)
        m_wantedX = -1;
}

qsizetype MultiLineTextBox::positionAfter(Move move)
{
    switch (move) {
    case Move::NextCharacter: return m_rows.nextPosition(m_cursor, QTextLayout::SkipCharacters);
    case Move::PreviousCharacter: return m_rows.previousPosition(m_cursor, QTextLayout::SkipCharacters);
    case Move::NextWord: return m_rows.nextPosition(m_cursor, QTextLayout::SkipWords);
    case Move::PreviousWord: return m_rows.previousPosition(m_cursor, QTextLayout::SkipWords);
    case Move::RowStart: return m_rows.rowStart(m_rows.rowOf(m_cursor));
    case Move::RowEnd: return m_rows.rowEnd(m_rows.rowOf(m_cursor));
    case Move::TextStart: return 0;
    case Move::TextEnd: return m_buffer.size();
    case Move::NextRow:
    case Move::PreviousRow:
    case Move::NextPage:
    case Move::PreviousPage: break;
    }
    const bool forward = move == Move::NextRow || move == Move::NextPage;
    const bool page = move == Move::NextPage || move == Move::PreviousPage;
    Row row = m_rows.rowOf(m_cursor);
    // Taken only at the first of a run of row moves. From x 120 through a row that ends at 40, the
    // value stays 120, so the next long row gets the cursor at 120 again.
    if (m_wantedX < 0)
        m_wantedX = m_rows.line(row).cursorToX(int(m_cursor - m_buffer.pieceStart(row.piece)));
    const int wanted = page ? visibleRowCount() : 1;
    int moved = 0;
    while (moved < wanted && (forward ? m_rows.next(row) : m_rows.previous(row)))
        ++moved;
    if (page) {
        // Too few rows for a whole page: with 10 wanted and 3 above, the cursor goes to position
        // 0. Nothing is scrolled here; placeCursor brings the target into view.
        if (moved < wanted)
            return forward ? m_buffer.size() : 0;
        // The view moves by as many rows as the cursor, so the cursor keeps its height in the view
        // unless the scrolling stops at an end of the text.
        scrollRows(forward ? moved : -moved);
    }
    return m_rows.positionIn(row, m_wantedX);
}

} // namespace toolkit
