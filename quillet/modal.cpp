#include <quillet/modal.h>

#include "quillet/windowframe.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace quillet {

int execAndReturnFocus(QDialog &dialog)
{
    // A dialog without an owner gives the keyboard back to the window that had it.
    QWidget *parent = dialog.parentWidget();
    const QPointer<QWidget> owner = parent ? parent->window() : QApplication::activeWindow();
    const int result = dialog.exec();
    if (owner && owner->isVisible())
        giveKeyboardTo(owner);
    return result;
}

} // namespace quillet
