#pragma once

#include "toolkit/multilinetextbox.h"

#include <QLineEdit>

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

} // namespace toolkit
