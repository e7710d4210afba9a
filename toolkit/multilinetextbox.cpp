#include "toolkit/multilinetextbox.h"

#include "toolkit/textboxaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <climits>

namespace toolkit {

namespace {

// The blank around the text, as Qt's text editors leave it.
constexpr qreal Margin = 4;
constexpr int AutoScrollInterval = 50;
const QString TypedLineEnd = QStringLiteral("\r\n");

struct MoveKey {
    QKeySequence::StandardKey key;
    int move; // a MultiLineTextBox::Move
    bool select;
};

bool typesText(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    const char32_t code = first.isHighSurrogate() && text.size() > 1 ? QChar::surrogateToUcs4(first, text.at(1)) : first.unicode();
    return QChar::isPrint(code);
}

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

bool isBackspace(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Backspace)
        || (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier));
}

int clampedToInt(qsizetype value) { return int(std::min<qsizetype>(value, INT_MAX)); }

} // namespace

MultiLineTextBox::MultiLineTextBox(QWidget *parent) : QAbstractScrollArea(parent)
{
    installTextBoxAccessibility();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setCursor(Qt::IBeamCursor);
    m_rows.setFont(font());
    m_buffer.setText(QString());
    verticalScrollBar()->installEventFilter(this);
    // A click beside the slider or on an arrow moves by rows, as the steps of the scroll
    // bar (one piece of text each) can be many rows long.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: scrollRows(1); break;
        case QAbstractSlider::SliderSingleStepSub: scrollRows(-1); break;
        case QAbstractSlider::SliderPageStepAdd: scrollRows(visibleRowCount()); break;
        case QAbstractSlider::SliderPageStepSub: scrollRows(-visibleRowCount()); break;
        default: break;
        }
    });
}

void MultiLineTextBox::setText(const QString &text)
{
    const QString old = m_buffer.text();
    m_buffer.setText(text);
    m_rows.clear();
    m_undo.clear();
    m_redo.clear();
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
    if (selectionStart() < selectionEnd())
        QGuiApplication::clipboard()->setText(selectedText());
}

void MultiLineTextBox::cut()
{
    copy();
    if (selectionStart() < selectionEnd())
        apply(selectionStart(), selectionEnd(), QString(), false);
}

void MultiLineTextBox::paste()
{
    // Pasted text keeps its own line ends, as it was copied.
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty())
        apply(selectionStart(), selectionEnd(), pasted, false);
}

void MultiLineTextBox::undo() { replay(m_undo, m_redo); }

void MultiLineTextBox::redo() { replay(m_redo, m_undo); }

// --- Editing ---

void MultiLineTextBox::type(const QString &typed)
{
    apply(selectionStart(), selectionEnd(), typed, true);
}

void MultiLineTextBox::erase(bool forward, QTextLayout::CursorMode mode)
{
    if (selectionStart() < selectionEnd()) {
        apply(selectionStart(), selectionEnd(), QString(), false);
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
        from = m_cursor - 1;
        if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
            --from;
    }
    if (from != to)
        apply(from, to, QString(), false);
}

void MultiLineTextBox::apply(qsizetype from, qsizetype to, const QString &with, bool typed)
{
    QString removed = m_buffer.text().sliced(from, to - from);
    m_redo.clear();
    const bool joins = typed && m_typing && removed.isEmpty() && !m_undo.empty() && m_undo.back().typed
        && m_undo.back().at + m_undo.back().inserted.size() == from;
    if (joins)
        m_undo.back().inserted += with;
    else
        m_undo.push_back({from, removed, with, typed});
    m_buffer.replace(from, to, with);
    m_rows.clear();
    m_anchor = m_cursor = m_buffer.validPosition(from + with.size());
    m_wantedX = -1;
    updateScrollRange();
    ensureCursorVisible();
    restartBlinking();
    m_typing = typed;
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent updated(this, clampedToInt(from), removed, with);
        QAccessible::updateAccessibility(&updated);
    }
}

void MultiLineTextBox::replay(std::vector<Edit> &from, std::vector<Edit> &to)
{
    if (from.empty())
        return;
    Edit edit = std::move(from.back());
    from.pop_back();
    std::vector<Edit> kept = std::move(m_redo);
    apply(edit.at, edit.at + edit.inserted.size(), edit.removed, false);
    // apply() recorded the change as a new edit; it belongs on the other stack.
    Edit done = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo = std::move(kept);
    to.push_back(std::move(done));
    m_typing = false;
}

// --- The cursor and the selection ---

void MultiLineTextBox::placeCursor(qsizetype position, bool select)
{
    m_cursor = position;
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
    if (m_wantedX < 0)
        m_wantedX = m_rows.line(row).cursorToX(int(m_cursor - m_buffer.pieceStart(row.piece)));
    const int wanted = page ? visibleRowCount() : 1;
    int moved = 0;
    while (moved < wanted && (forward ? m_rows.next(row) : m_rows.previous(row)))
        ++moved;
    if (page) {
        if (moved < wanted)
            return forward ? m_buffer.size() : 0;
        scrollRows(forward ? moved : -moved);
    }
    return m_rows.positionIn(row, m_wantedX);
}

// --- Keys ---

bool MultiLineTextBox::handleEditingKey(QKeyEvent *event)
{
    using M = Move;
    static const MoveKey moves[] = {
        {QKeySequence::MoveToNextChar, int(M::NextCharacter), false},
        {QKeySequence::MoveToPreviousChar, int(M::PreviousCharacter), false},
        {QKeySequence::MoveToNextWord, int(M::NextWord), false},
        {QKeySequence::MoveToPreviousWord, int(M::PreviousWord), false},
        {QKeySequence::MoveToNextLine, int(M::NextRow), false},
        {QKeySequence::MoveToPreviousLine, int(M::PreviousRow), false},
        {QKeySequence::MoveToNextPage, int(M::NextPage), false},
        {QKeySequence::MoveToPreviousPage, int(M::PreviousPage), false},
        {QKeySequence::MoveToStartOfLine, int(M::RowStart), false},
        {QKeySequence::MoveToEndOfLine, int(M::RowEnd), false},
        {QKeySequence::MoveToStartOfDocument, int(M::TextStart), false},
        {QKeySequence::MoveToEndOfDocument, int(M::TextEnd), false},
        {QKeySequence::SelectNextChar, int(M::NextCharacter), true},
        {QKeySequence::SelectPreviousChar, int(M::PreviousCharacter), true},
        {QKeySequence::SelectNextWord, int(M::NextWord), true},
        {QKeySequence::SelectPreviousWord, int(M::PreviousWord), true},
        {QKeySequence::SelectNextLine, int(M::NextRow), true},
        {QKeySequence::SelectPreviousLine, int(M::PreviousRow), true},
        {QKeySequence::SelectNextPage, int(M::NextPage), true},
        {QKeySequence::SelectPreviousPage, int(M::PreviousPage), true},
        {QKeySequence::SelectStartOfLine, int(M::RowStart), true},
        {QKeySequence::SelectEndOfLine, int(M::RowEnd), true},
        {QKeySequence::SelectStartOfDocument, int(M::TextStart), true},
        {QKeySequence::SelectEndOfDocument, int(M::TextEnd), true},
    };
    for (const MoveKey &key : moves) {
        if (event->matches(key.key)) {
            moveCursor(Move(key.move), key.select);
            return true;
        }
    }
    const std::pair<QKeySequence::StandardKey, void (MultiLineTextBox::*)()> commands[] = {
        {QKeySequence::SelectAll, &MultiLineTextBox::selectAll}, {QKeySequence::Copy, &MultiLineTextBox::copy},
        {QKeySequence::Cut, &MultiLineTextBox::cut},             {QKeySequence::Paste, &MultiLineTextBox::paste},
        {QKeySequence::Undo, &MultiLineTextBox::undo},           {QKeySequence::Redo, &MultiLineTextBox::redo},
    };
    for (const auto &[key, command] : commands) {
        if (event->matches(key)) {
            (this->*command)();
            return true;
        }
    }
    if (event->matches(QKeySequence::Delete))
        erase(true, QTextLayout::SkipCharacters);
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        erase(true, QTextLayout::SkipWords);
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        erase(false, QTextLayout::SkipWords);
    else if (isBackspace(event))
        erase(false, QTextLayout::SkipCharacters);
    else if (isEnter(event))
        type(TypedLineEnd);
    else
        return false;
    return true;
}

bool MultiLineTextBox::event(QEvent *event)
{
    // Editing keys are the box's even where the window has a shortcut on them; Alt with a
    // letter is left to the access keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) && key->key() < Qt::Key_Escape;
        if (plain || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void MultiLineTextBox::keyPressEvent(QKeyEvent *event)
{
    if (handleEditingKey(event)) {
        event->accept();
        return;
    }
    // Alt with a key that is no access key on the window types nothing, as in the classic
    // forms; nor does Ctrl with a key, nor a control character.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) && typesText(event->text())) {
        type(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

void MultiLineTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    qsizetype from = selectionStart();
    qsizetype to = selectionEnd();
    if (event->replacementLength() > 0) {
        from = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_buffer.size());
        to = std::clamp<qsizetype>(from + event->replacementLength(), from, m_buffer.size());
    }
    if (!event->commitString().isEmpty() || from != to)
        apply(from, to, event->commitString(), true);
    event->accept();
}

QVariant MultiLineTextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto *self = const_cast<MultiLineTextBox *>(this);
    // Input methods are told about the piece around the cursor, not the whole text.
    const qsizetype piece = m_buffer.pieceAt(m_cursor);
    const qsizetype start = m_buffer.pieceStart(piece);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImFont: return font();
    case Qt::ImHints: return int(inputMethodHints());
    case Qt::ImCursorRectangle: {
        QRect cursor = self->characterRect(m_cursor);
        cursor.setWidth(1);
        return cursor;
    }
    case Qt::ImCursorPosition: return int(m_cursor - start);
    case Qt::ImAnchorPosition:
        return int(std::clamp<qsizetype>(m_anchor, start, m_buffer.pieceEnd(piece)) - start);
    case Qt::ImSurroundingText: return m_buffer.text().sliced(start, m_buffer.pieceEnd(piece) - start);
    case Qt::ImCurrentSelection: return selectedText();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- The mouse ---

void MultiLineTextBox::mousePressEvent(QMouseEvent *event)
{
    const qsizetype at = positionAt(event->position().toPoint() + viewport()->pos());
    if (event->button() == Qt::LeftButton) {
        m_selecting = true;
        m_lastMouse = event->position().toPoint();
        placeCursor(at, event->modifiers() & Qt::ShiftModifier);
        m_wantedX = -1;
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        placeCursor(at, false);
        const QString offered = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!offered.isEmpty())
            apply(m_cursor, m_cursor, offered, false);
    }
}

void MultiLineTextBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_lastMouse = event->position().toPoint();
    const bool outside = m_lastMouse.y() < 0 || m_lastMouse.y() >= viewport()->height();
    if (outside && !m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollInterval, this);
    else if (!outside)
        m_autoScroll.stop();
    placeCursor(positionAt(m_lastMouse + viewport()->pos()), true);
}

void MultiLineTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    m_autoScroll.stop();
    offerSelection();
}

void MultiLineTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = positionAt(event->position().toPoint() + viewport()->pos());
    const qsizetype piece = m_buffer.pieceAt(at);
    const qsizetype start = m_buffer.pieceStart(piece);
    const QString shown = m_buffer.text().sliced(start, m_buffer.pieceEnd(piece) - start);
    const int offset = int(at - start);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(offset);
    qsizetype wordStart = offset;
    if (!words.isAtBoundary() || !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        wordStart = std::max<qsizetype>(words.toPreviousBoundary(), 0);
    words.setPosition(offset);
    const qsizetype next = words.toNextBoundary();
    const qsizetype wordEnd = next < 0 ? shown.size() : next;
    m_anchor = start + wordStart;
    placeCursor(start + wordEnd, true);
    offerSelection();
}

void MultiLineTextBox::wheelEvent(QWheelEvent *event)
{
    m_wheelAngle += event->angleDelta().y();
    const int lines = std::max(1, QApplication::wheelScrollLines());
    const int rows = m_wheelAngle * lines / 120;
    if (rows != 0) {
        m_wheelAngle -= rows * 120 / lines;
        scrollRows(-rows);
    }
    event->accept();
}

bool MultiLineTextBox::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the scroll bar scrolls by rows too.
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void MultiLineTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const bool selected = selectionStart() < selectionEnd();
    const auto add = [&](const QString &caption, QKeySequence::StandardKey key, bool enabled, void (MultiLineTextBox::*command)()) {
        QAction *action = menu.addAction(caption + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, command);
    };
    add(tr("&Undo"), QKeySequence::Undo, !m_undo.empty(), &MultiLineTextBox::undo);
    add(tr("&Redo"), QKeySequence::Redo, !m_redo.empty(), &MultiLineTextBox::redo);
    menu.addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, selected, &MultiLineTextBox::cut);
    add(tr("&Copy"), QKeySequence::Copy, selected, &MultiLineTextBox::copy);
    add(tr("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), &MultiLineTextBox::paste);
    QAction *remove = menu.addAction(tr("Delete"));
    remove->setEnabled(selected);
    connect(remove, &QAction::triggered, this, [this] { erase(true, QTextLayout::SkipCharacters); });
    menu.addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, m_buffer.size() > 0, &MultiLineTextBox::selectAll);
    menu.exec(event->globalPos());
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
        scrollRows(m_lastMouse.y() < 0 ? -1 : 1);
        placeCursor(positionAt(m_lastMouse + viewport()->pos()), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void MultiLineTextBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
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
    verticalScrollBar()->setValue(clampedToInt(m_top.piece));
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
    // The scroll bar counts pieces; the rows within the top piece are the box's own.
    const qsizetype value = verticalScrollBar()->value();
    if (value != m_top.piece)
        m_top = value >= m_maxTop.piece ? m_maxTop : Row{value, 0};
    viewport()->update();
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

void MultiLineTextBox::updateScrollRange()
{
    // The last top that still fills the view: the rows from there to the end fit in it.
    m_maxTop = topShowingLast(m_rows.last());
    // After an edit or a new width the top may be past the end or past its piece's rows.
    m_top = std::min(m_top, m_maxTop);
    m_top.line = std::min(m_top.line, m_rows.lineCount(m_top.piece) - 1);
    QScrollBar *bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setRange(0, clampedToInt(m_maxTop.piece));
    bar->setPageStep(std::max(1, visibleRowCount() / std::max(1, m_rows.lineCount(m_top.piece))));
    bar->setValue(clampedToInt(m_top.piece));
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
        const QPointF origin(Margin, y - shown.lineAt(piece == m_top.piece ? m_top.line : 0).y());
        QList<QTextLayout::FormatRange> selections;
        if (selectionStart() < selectionEnd() && selectionStart() <= end && selectionEnd() >= start) {
            // A selected line end shows as a selected blank after the line.
            const qsizetype lineEnd = m_buffer.continuesInNext(piece) || piece + 1 == m_buffer.pieceCount() ? 0 : 1;
            const qsizetype from = std::max(selectionStart(), start) - start;
            const qsizetype to = std::min(selectionEnd(), end + lineEnd) - start;
            if (to > from)
                selections.append({int(from), int(to - from), selected});
        }
        shown.draw(&painter, origin, selections, event->rect());
        if (m_cursorShown && hasFocus() && m_cursor >= start && m_cursor <= end && m_buffer.pieceAt(m_cursor) == piece)
            shown.drawCursor(&painter, origin, int(m_cursor - start), 1);
        const QTextLine last = shown.lineAt(shown.lineCount() - 1);
        y = origin.y() + last.y() + last.height();
    }
    m_rows.dropUnused();
}

} // namespace toolkit
