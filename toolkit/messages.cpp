#include "toolkit/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace toolkit {

namespace {

// A box belongs to the dialog the user is in, as its child; with no dialog up, to the window
// it was given.
QWidget *ownerOfBox(QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : window;
}

// Shows the box and, once it is answered, gives the keyboard back to its owner. Without a
// window manager nobody else would: X drops the focus when the box goes, and Qt hands it to
// the window that was active before the dialog, which the dialog blocks.
int answer(QMessageBox &box)
{
    const QPointer<QWidget> owner = box.parentWidget();
    const int button = box.exec();
    if (owner && owner->isVisible())
        owner->activateWindow();
    return button;
}

} // namespace

void QtMessageService::showMessage(const QString &prompt)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), prompt, QMessageBox::Ok, ownerOfBox(m_parent));
    answer(box);
}

bool QtMessageService::askYesNo(const QString &prompt)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), prompt, QMessageBox::Yes | QMessageBox::No,
                    ownerOfBox(m_parent));
    box.setDefaultButton(QMessageBox::Yes);
    return answer(box) == QMessageBox::Yes;
}

void QtMessageService::beep()
{
    QApplication::beep();
}

} // namespace toolkit
