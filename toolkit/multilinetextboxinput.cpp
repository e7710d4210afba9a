/*
 * Turns key, input method, mouse, wheel and context menu events into cursor moves, selections and
 * edits of the text box. A key press is tried first as a move, command or deletion by
 * handleEditingKey(), then as text to type, and is otherwise left to the parent. A left press
 * starts a drag that mouse moves and the auto-scroll timer extend until the release; a double
 * click arms a short timer by which the next press is known as a triple click.
 */
#include "toolkit/multilinetextbox.h"

#include "toolkit/multilinetextbox_p.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QIcon>
#include <QMenu>
#include <QScrollBar>

namespace toolkit {

using namespace textbox;

namespace {

// In milliseconds: a drag held outside the view scrolls about 20 rows a second.
constexpr int AutoScrollInterval = 50;
const QString TypedLineEnd = QStringLiteral("\r\n");

// `move` is an int because Move is private to MultiLineTextBox and can't be named out here;
// handleEditingKey() casts it back.
struct MoveKey {
    QKeySequence::StandardKey key;
    int move; // a MultiLineTextBox::Move
    bool select;
};

// Judges the first character alone, put together from its surrogate pair where there is one, since
// half a pair doesn't count as printable. Tab, Escape and other control characters fail, as does a
// key that gives no text.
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

} // namespace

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
    // What is left either changes the text or is refused; false tells keyPressEvent() to try the
    // key as typed text.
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
        // Codes below Key_Escape belong to keys that stand for characters; arrows, function keys
        // and the like lie above. So A and Shift+A are plain, while Ctrl+A is not and has to match
        // one of the commands below.
        const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) && key->key() < Qt::Key_Escape;
        if (plain || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // firing the shortcut.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void MultiLineTextBox::keyPressEvent(QKeyEvent *event)
{
    // This has to come before the test for text: Enter arrives as a control character, which
    // typesText() turns down.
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
    // An ignored key press travels on to the parent widget, so a key such as Escape can still act
    // on a dialog.
    event->ignore();
}

// Committed text replaces the selection, unless the input method names a range of its own, counted
// from the cursor: with the cursor at 10, a start of -3 and a length of 2 give 7 to 9. Both ends
// are clamped to the text. Applying it as typed lets successive commits share an undo step.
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
    // Positions are reported as offsets from here: in a piece from 100 to 150, a cursor at 120 is
    // given as 20. An anchor at 30 lies outside the piece and is moved to its start, giving 0.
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
    const QPoint point = event->position().toPoint();
    // Mouse events come in viewport coordinates and positionAt() takes the box's, so the
    // viewport's offset is added.
    const qsizetype at = positionAt(point + viewport()->pos());
    if (event->button() == Qt::LeftButton && !m_tripleClick.hasExpired()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // The third click selects the line with its line end, as in Qt's editors.
        m_tripleClick = QDeadlineTimer();
        // The timer just reset counts as expired, so a fourth click places the cursor again.
        // m_selecting isn't set here, so moving the mouse now leaves the selected line alone.
        const auto [start, end] = m_rows.lineAround(at);
        selectRange(start, end);
    } else if (event->button() == Qt::LeftButton) {
        m_selecting = true;
        m_lastMouse = point;
        placeCursor(at, event->modifiers() & Qt::ShiftModifier);
        // Forgets the horizontal place kept through moves up and down, so that the next one starts
        // from the point clicked.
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
    // A running timer isn't started again, since each start would put off its next tick while the
    // mouse keeps moving.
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
    // Left running, the timer would go on scrolling and extending the selection after the button
    // is up.
    m_autoScroll.stop();
    offerSelection();
}

void MultiLineTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt reports a third click as an ordinary press, so mousePressEvent() needs this place and
    // time to tell it apart.
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick = QDeadlineTimer(QApplication::doubleClickInterval());
    const auto [start, end] = m_rows.wordAround(positionAt(m_tripleClickPoint + viewport()->pos()));
    selectRange(start, end);
}

// Gathers the wheel's angle until it makes whole rows; 120 is one notch. At 3 lines a notch, a
// delta of 50 gives 50 * 3 / 120 = 1 row, uses up 40 and keeps 10 for the next event, so the small
// steps of a touchpad add up.
void MultiLineTextBox::wheelEvent(QWheelEvent *event)
{
    m_wheelAngle += event->angleDelta().y();
    // At least one, as a setting of 0 would lead to a division by zero below.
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
        // True keeps the event from the bar, which would otherwise scroll as well.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Builds the menu from a table in which a null caption stands for a separator. Which entries are
// enabled is settled once, from the selection, history and clipboard of the moment, so a menu kept
// for later would not follow changes.
QMenu *MultiLineTextBox::createStandardContextMenu()
{
    // Qt's editors' own entries in their words, which qtbase's translations know under this
    // context: the menu is in the user's language wherever Qt's own menus are.
    struct Entry {
        const char *caption;
        const char *name;
        QKeySequence::StandardKey key;
        bool enabled;
        void (MultiLineTextBox::*command)();
    };
    const bool selected = selectionStart() < selectionEnd();
    const Entry entries[] = {
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "&Undo"), "edit-undo", QKeySequence::Undo, m_history.canUndo(), &MultiLineTextBox::undo},
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "&Redo"), "edit-redo", QKeySequence::Redo, m_history.canRedo(), &MultiLineTextBox::redo},
        {nullptr, nullptr, QKeySequence::UnknownKey, false, nullptr},
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "Cu&t"), "edit-cut", QKeySequence::Cut, selected, &MultiLineTextBox::cut},
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "&Copy"), "edit-copy", QKeySequence::Copy, selected, &MultiLineTextBox::copy},
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "&Paste"), "edit-paste", QKeySequence::Paste,
         !QGuiApplication::clipboard()->text().isEmpty(), &MultiLineTextBox::paste},
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "Delete"), "edit-delete", QKeySequence::UnknownKey, selected,
         &MultiLineTextBox::deleteSelection},
        {nullptr, nullptr, QKeySequence::UnknownKey, false, nullptr},
        {QT_TRANSLATE_NOOP("QWidgetTextControl", "Select All"), "select-all", QKeySequence::SelectAll, m_buffer.size() > 0,
         &MultiLineTextBox::selectAll},
    };
    const bool showKeys = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    auto *menu = new QMenu(this);
    for (const Entry &entry : entries) {
        if (!entry.caption) {
            menu->addSeparator();
            continue;
        }
        QString caption = QCoreApplication::translate("QWidgetTextControl", entry.caption);
        // A menu shows what follows a tab in its shortcut column. It is text alone: the action
        // gets no shortcut that could compete with the box's own key handling.
        if (showKeys && entry.key != QKeySequence::UnknownKey)
            caption += u'\t' + QKeySequence(entry.key).toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(entry.name));
        // Qt's editors take their icons from the desktop's theme, all but Select All's.
        if (const QIcon icon = QIcon::fromTheme(action->objectName()); entry.key != QKeySequence::SelectAll && !icon.isNull())
            action->setIcon(icon);
        action->setEnabled(entry.enabled);
        connect(action, &QAction::triggered, this, entry.command);
    }
    return menu;
}

void MultiLineTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // popup() returns at once with the menu still open, so it can't be deleted here and deletes
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace toolkit
