#include "toolkit/textbox.h"

#include <QKeyEvent>

namespace toolkit {

namespace {

// Keys that edit rather than type, though X11 hands some of them over with a control
// character as their text (Delete as U+007F, Ctrl+V as U+0016): a key-press handler never
// sees them, and what they paste is not filtered.
bool editsRatherThanTypes(const QKeyEvent *event)
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut,
        QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo,
    };
    if (event->key() == Qt::Key_Delete)
        return true;
    for (QKeySequence::StandardKey key : editing) {
        if (event->matches(key))
            return true;
    }
    return false;
}

// Alt with a key that is no access key on the window types nothing, as in the classic
// forms; Qt's editors would type the letter.
bool isUnusedAccessKey(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::AltModifier) && !event->text().isEmpty();
}

} // namespace

TextBox::TextBox(QWidget *parent) : QLineEdit(parent) {}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (isUnusedAccessKey(event)) {
        event->ignore();
        return;
    }
    const QString typed = event->text();
    if (!m_keyPress || typed.isEmpty() || editsRatherThanTypes(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A character outside the 16-bit range arrives as "?", as the classic runtime hands it
    // over, so that a filter still sees (and can discard) it.
    const auto original = static_cast<int16_t>(typed.size() == 1 ? typed.at(0).unicode() : u'?');
    int16_t keyAscii = original;
    m_keyPress(keyAscii);
    if (keyAscii == 0) {
        event->accept();
        return;
    }
    if (keyAscii == original) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The handler put another character in its place: that one is typed (a control
    // character, as a line edit types none, is dropped).
    const QChar replacement{static_cast<char16_t>(keyAscii)};
    QKeyEvent replaced(event->type(), 0, Qt::NoModifier, QString(replacement),
                       event->isAutoRepeat(), ushort(event->count()));
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

} // namespace toolkit
