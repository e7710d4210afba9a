#pragma once

#include <QPushButton>

namespace toolkit {

// A command button whose caption wraps onto further lines when it is wider than the
// button, as the classic buttons did: the layout gives long captions tall buttons.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The face the layout's twips were measured for: 8 points, in a face of Windows' widths where there is one.
QFont defaultFont();

} // namespace toolkit
