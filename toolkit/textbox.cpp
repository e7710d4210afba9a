#include "toolkit/textbox.h"

#include <QKeyEvent>

namespace toolkit {

namespace {

// Delete only edits: it types no character, though X11 hands it over with one as its text
// (U+007F), so a key-press handler never sees it and what it deletes is not filtered.
bool editsRatherThanTypes(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Delete;
}

// The character code a key types, as the classic key-press event hands it over; 0 for a
// key that types none (the arrows, Home, End, Delete). Ctrl with a letter types its control
// code, Ctrl+A 1 to Ctrl+Z 26, which X11 gives as the text and a synthesised event may not.
// A character outside the 16-bit range arrives as "?", as the classic runtime hands it
// over, so that a filter still sees (and can discard) it.
int16_t typedCode(const QKeyEvent *event)
{
    const int key = event->key();
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<int16_t>(key - Qt::Key_A + 1);
    const QString typed = event->text();
    if (typed.isEmpty() || editsRatherThanTypes(event))
        return 0;
    return static_cast<int16_t>(typed.size() == 1 ? typed.at(0).unicode() : u'?');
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
    const int16_t original = typedCode(event);
    if (!m_keyPress || original == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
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
