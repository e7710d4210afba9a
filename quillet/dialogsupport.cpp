#include "quillet/dialogsupport.h"

#include "toolkit/errors.h"

namespace quillet {

QWidget *ownerWidget(dialogs::WindowHandle owner)
{
    if (owner == 0)
        return nullptr;
    QWidget *widget = toolkit::HandleTable::instance().widget(owner);
    return widget ? widget->window() : nullptr;
}

void applyModality(QDialog &dialog)
{
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}

void finishCancelled(const CommonDialog &dialog)
{
    if (dialog.RaiseOnCancel())
        throw toolkit::NumberedError(dialogs::CancelError);
}

} // namespace quillet
