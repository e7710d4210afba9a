#include "toolkit/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace toolkit {

void QtMessageService::showMessage(const QString &prompt)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), prompt, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtMessageService::askYesNo(const QString &prompt)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), prompt,
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void QtMessageService::beep()
{
    QApplication::beep();
}

} // namespace toolkit
