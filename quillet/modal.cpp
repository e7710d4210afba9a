#include <quillet/modal.h>

#include "quillet/windowframe.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace quillet {

int execAndReturnFocus(QDialog &dialog)
{
    // A dialog without an owner gives the keyboard back to the window that had it.
    QWidget *parent = dialog.parentWidget();
    const QPointer<QWidget> owner = parent ? parent->window() : QApplication::activeWindow();
    if (!parent && owner && owner->windowHandle()) {
        dialog.winId(); // the native window, to be told its parent before it shows
        dialog.windowHandle()->setTransientParent(owner->windowHandle());
    }
    const int result = dialog.exec();
    if (owner && owner->isVisible())
        giveKeyboardTo(owner);
    return result;
}

bool MessageBox::event(QEvent *event)
{
    const bool handled = QMessageBox::event(event);
    // Qt sizes the box to its own width again on each of these.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        fitCaption();
        break;
    default:
        break;
    }
    return handled;
}

void MessageBox::fitCaption()
{
    if (!isVisible())
        return;
    // A title bar draws the caption centred between its buttons, in a font of its own: Qt's
    // Wayland decoration in 14 px with three buttons 77 px from the right edge, a window
    // manager's theme mostly in bold. Room for three buttons on either side, and the caption in
    // the box's font made bold and at least 14 px.
    constexpr int ButtonsWidth = 80;
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(std::max(QFontInfo(font).pixelSize(), 14));
    const int wanted = QFontMetrics(font).horizontalAdvance(windowTitle()) + 2 * ButtonsWidth;
    if (width() >= wanted)
        return;
    const int height = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted) : this->height();
    setFixedSize(wanted, height);
}

} // namespace quillet
