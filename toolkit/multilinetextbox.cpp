/*
 * Keeps a text box's text, wrapped rows, cursor, undo history and scroll range in step as it is
 * edited, focused and resized. An edit by the user goes through apply(), which stores it in the
 * history and hands it to change(); undo and redo reach change() through replay(), which records
 * nothing. The selection is whatever lies between m_anchor and m_cursor, so there is none when
 * they are equal. m_typing carries over from one edit to the next and decides whether typed
 * characters may share an undo step.
 */
#include "toolkit/multilinetextbox.h"

#include "toolkit/multilinetextbox_p.h"

#include "toolkit/textboxaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

namespace toolkit {

using namespace textbox;

MultiLineTextBox::MultiLineTextBox(QWidget *parent) : QAbstractScrollArea(parent)
{
    installTextBoxAccessibility();
    // With the bar always present, the width left for wrapping doesn't depend on how many rows
    // there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setCursor(Qt::IBeamCursor);
    m_buffer.setText(QString());
    m_rows.setFont(font());
    verticalScrollBar()->installEventFilter(this);
}

// The recorded steps hold positions in the old text, so the history is emptied along with it. The
// old text is fetched before the buffer changes because the accessibility event needs both.
void MultiLineTextBox::setText(const QString &text)
{
    const QString old = m_buffer.text();
    m_buffer.setText(text);
    m_rows.reset();
    m_history.clear();
    m_typing = false;
    m_cursor = m_anchor = 0;
    m_wantedX = -1;
    m_top = {};
    updateScrollRange();
    setTop({});
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent updated(this, 0, old, text);
        QAccessible::updateAccessibility(&updated);
    }
}

void MultiLineTextBox::setCursorPosition(qsizetype position)
{
    placeCursor(m_buffer.validPosition(position), false);
}

void MultiLineTextBox::setSelection(qsizetype anchor, qsizetype position)
{
    m_anchor = m_buffer.validPosition(anchor);
    placeCursor(m_buffer.validPosition(position), true);
}

QString MultiLineTextBox::selectedText() const
{
    return m_buffer.text().sliced(selectionStart(), selectionEnd() - selectionStart());
}

// `from` is clamped first and then bounds `to`, so a reversed range becomes an insertion: in 10
// characters, 8 to 3 ends up as 8 to 8.
void MultiLineTextBox::replaceText(qsizetype from, qsizetype to, const QString &with)
{
    from = std::clamp<qsizetype>(from, 0, m_buffer.size());
    apply(from, std::clamp<qsizetype>(to, from, m_buffer.size()), with, false);
}

void MultiLineTextBox::selectAll()
{
    m_anchor = 0;
    m_cursor = m_buffer.size();
    m_typing = false;
    viewport()->update();
    selectionChanged();
    offerSelection();
}

void MultiLineTextBox::copy()
{
    // With nothing selected the clipboard keeps what it had.
    if (selectionStart() < selectionEnd())
        QGuiApplication::clipboard()->setText(selectedText());
}

void MultiLineTextBox::cut()
{
    copy();
    deleteSelection();
}

void MultiLineTextBox::paste()
{
    // Pasted text keeps its own line ends, as it was copied.
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty())
        apply(selectionStart(), selectionEnd(), pasted, false);
}

void MultiLineTextBox::deleteSelection()
{
    if (selectionStart() < selectionEnd())
        apply(selectionStart(), selectionEnd(), QString(), false);
}

void MultiLineTextBox::undo() { replay(m_history.undo()); }

void MultiLineTextBox::redo() { replay(m_history.redo()); }

// --- Editing ---

void MultiLineTextBox::type(const QString &typed)
{
    apply(selectionStart(), selectionEnd(), typed, true);
}

void MultiLineTextBox::erase(bool forward, QTextLayout::CursorMode mode)
{
    if (selectionStart() < selectionEnd()) {
        deleteSelection();
        return;
    }
    qsizetype from = m_cursor;
    qsizetype to = m_cursor;
    if (forward) {
        to = m_rows.nextPosition(m_cursor, mode);
    } else if (const qsizetype piece = m_buffer.pieceAt(m_cursor);
               mode == QTextLayout::SkipWords || (m_buffer.startsLine(piece) && m_cursor == m_buffer.pieceStart(piece))) {
        from = m_rows.previousPosition(m_cursor, mode);
    } else {
        // Backspace takes one character, not all of a cluster, so that an accent can be
        // typed again; a line end goes whole.
        const QString &text = m_buffer.text();
        // A surrogate pair goes whole: with the cursor at 5 and a pair at 3 and 4, `from` becomes
        // 4, then 3.
        from = m_cursor - 1;
        if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
            --from;
    }
    if (from != to)
        apply(from, to, QString(), false);
}

void MultiLineTextBox::apply(qsizetype from, qsizetype to, const QString &with, bool typed)
{
    const QString removed = m_buffer.text().sliced(from, to - from);
    // The history wants the size the text will have: 10 characters with 3 removed and 5 inserted
    // make 12. m_typing still speaks of the previous edit here, so it is updated last.
    m_history.record({from, removed, with, typed}, typed && m_typing, m_buffer.size() - removed.size() + with.size());
    change({from, removed, with, typed});
    m_typing = typed;
}

void MultiLineTextBox::change(const EditHistory::Edit &edit)
{
    m_rows.replace(edit.at, edit.at + edit.removed.size(), edit.inserted);
    // The selection collapses to the end of what was inserted, in undo and redo as well.
    m_anchor = m_cursor = m_buffer.validPosition(edit.at + edit.inserted.size());
    m_wantedX = -1;
    updateScrollRange();
    ensureCursorVisible();
    restartBlinking();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent updated(this, clampedToInt(edit.at), edit.removed, edit.inserted);
        QAccessible::updateAccessibility(&updated);
    }
}

void MultiLineTextBox::replay(const std::optional<EditHistory::Edit> &edit)
{
    if (edit)
        change(*edit);
    // Even an undo with nothing to undo ends the run of typing, so the next character starts a
    // step of its own.
    m_typing = false;
}

// --- Focus, blinking, size and style ---

void MultiLineTextBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
}

void MultiLineTextBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_cursorShown = false;
    viewport()->update();
}

void MultiLineTextBox::restartBlinking()
{
    m_cursorShown = true;
    // The flash time covers a full cycle, so 1000 ms gives 500 on and 500 off. Below 2, half of it
    // would be a zero interval; the timer is then stopped and the cursor stays steady.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}

void MultiLineTextBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_cursorShown = !m_cursorShown;
        viewport()->update();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        // A mouse held still outside the viewport sends no move events, so each tick scrolls a row
        // and extends the selection to the last known point itself.
        scrollRows(m_lastMouse.y() < 0 ? -1 : 1);
        placeCursor(positionAt(m_lastMouse + viewport()->pos()), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void MultiLineTextBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes where lines wrap, so it is set before the range is worked out in rows.
    m_rows.setWidth(textWidth());
    updateScrollRange();
}

void MultiLineTextBox::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_rows.setFont(font());
        updateScrollRange();
    }
    viewport()->update();
}

} // namespace toolkit
