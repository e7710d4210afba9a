#include "toolkit/textbox.h"

#include <QKeyEvent>
#include <QTextDocument>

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

// Every `from` in the text as `to`, in one pass. QString::replace takes quadratic time over
// many matches: seconds for a file of some megabytes of short lines, minutes for larger.
QString replacedInOnePass(QStringView text, QStringView from, QStringView to)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, start)) {
        result += text.sliced(start, at - start);
        result += to;
        start = at + from.size();
    }
    result += text.sliced(start);
    return result;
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

MultiLineTextBox::MultiLineTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in the classic multi-line box.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_edited = true;
    });
}

void MultiLineTextBox::keyPressEvent(QKeyEvent *event)
{
    if (isUnusedAccessKey(event)) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString MultiLineTextBox::text() const
{
    if (!m_edited)
        return m_text;
    // The raw text: toPlainText() would also turn no-break spaces into spaces and line
    // separators into line ends. Lines are separated by U+2029 in the document; they get
    // back the line end the text came with.
    const QChar lineSeparator = QChar::ParagraphSeparator;
    return replacedInOnePass(document()->toRawText(), QStringView(&lineSeparator, 1), m_lineEnd);
}

void MultiLineTextBox::setText(const QString &text)
{
    m_text = text;
    m_edited = false;
    // A text with LF line ends only (a file from this system) keeps them after an edit.
    m_lineEnd = !text.contains(QLatin1String("\r\n")) && text.contains(QLatin1Char('\n')) ? QStringLiteral("\n")
                                                                                         : QStringLiteral("\r\n");
    m_settingText = true;
    setPlainText(replacedInOnePass(text, u"\r\n", u"\n"));
    m_settingText = false;
}

} // namespace toolkit
