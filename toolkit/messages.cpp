#include "toolkit/messages.h"

#include <quillet/modal.h>

#include <QApplication>

namespace toolkit {

namespace {

// A box belongs to the dialog the user is in, as its child; with no dialog up, to the window
// it was given.
QWidget *ownerOfBox(QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : window;
}

} // namespace

void QtMessageService::showMessage(const QString &prompt)
{
    quillet::MessageBox box(QMessageBox::NoIcon, applicationTitle(), prompt, QMessageBox::Ok, ownerOfBox(m_parent));
    quillet::execAndReturnFocus(box);
}

bool QtMessageService::askYesNo(const QString &prompt)
{
    quillet::MessageBox box(QMessageBox::Question, applicationTitle(), prompt, QMessageBox::Yes | QMessageBox::No,
                            ownerOfBox(m_parent));
    box.setDefaultButton(QMessageBox::Yes);
    return quillet::execAndReturnFocus(box) == QMessageBox::Yes;
}

void QtMessageService::beep()
{
    QApplication::beep();
}

} // namespace toolkit
