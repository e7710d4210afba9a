#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <functional>

namespace toolkit {

// Called for each character typed; setting KeyAscii to 0 discards the character, and
// setting it to another character types that one instead.
using KeyPressHandler = std::function<void(int16_t &KeyAscii)>;

// A single-line text box with the classic key-press event.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    void setKeyPress(KeyPressHandler handler) { m_keyPress = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    KeyPressHandler m_keyPress;
};

// A multi-line text box with a vertical scroll bar. Lines are separated by CR LF, as in
// the classic edit control: text() gives back exactly what setText() put in until the
// user edits it, and the user's lines come back joined by CR LF.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_text;
    QString m_lineEnd;
    bool m_edited = false;
    bool m_settingText = false;
};

} // namespace toolkit
