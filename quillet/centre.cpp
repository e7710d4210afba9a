#include "quillet/shows.h"
#include "quillet/translations.h"

#include "toolkit/runtimeobjects.h"

#include <QWidget>

namespace quillet {

namespace {

QRect targetFrame(const dialogs::CentreTarget &target)
{
    if (const auto *screen = std::get_if<const toolkit::ScreenObject *>(&target)) {
        if (!*screen)
            throw toolkit::NumberedError(toolkit::err::BadArgument, Texts::tr("CentreDialog needs a window or the screen"));
        return (*screen)->availableGeometry();
    }
    QWidget *window = std::get<QWidget *>(target);
    if (!window)
        throw toolkit::NumberedError(toolkit::err::BadArgument, Texts::tr("CentreDialog needs a window or the screen"));
    return window->window()->frameGeometry();
}

} // namespace

// Centres the dialog's frame, title bar included, on the target's frame. A dialog that is
// about to be shown has no frame yet; its frame is then taken to be its client area.
void centreDialog(dialogs::WindowHandle hDlg, const dialogs::CentreTarget &target)
{
    QWidget *dialog = toolkit::HandleTable::instance().widget(hDlg);
    if (!dialog)
        throw toolkit::NumberedError(toolkit::err::UnknownWindowHandle);
    dialog = dialog->window();
    const QRect on = targetFrame(target);
    const QSize size = dialog->frameGeometry().size();
    dialog->move(on.x() + (on.width() - size.width()) / 2, on.y() + (on.height() - size.height()) / 2);
}

} // namespace quillet
