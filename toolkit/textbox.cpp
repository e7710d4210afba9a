#include "toolkit/textbox.h"

#include <QKeyEvent>

namespace toolkit {

TextBox::TextBox(QWidget *parent) : QLineEdit(parent) {}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (!m_keyPress || typed.size() != 1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    int16_t keyAscii = static_cast<int16_t>(typed.at(0).unicode());
    m_keyPress(keyAscii);
    if (keyAscii == 0) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

MultiLineTextBox::MultiLineTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_edited = true;
    });
}

QString MultiLineTextBox::text() const
{
    if (!m_edited)
        return m_text;
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MultiLineTextBox::setText(const QString &text)
{
    m_text = text;
    m_edited = false;
    m_settingText = true;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
    m_settingText = false;
}

} // namespace toolkit
