#include "quillet/dialogsupport.h"

#include <quillet/errors.h>
#include <quillet/modal.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

namespace quillet {

// Debug messages only, so the trace is off unless the logging rules turn it on.
Q_LOGGING_CATEGORY(lcEvents, "quillet.events", QtInfoMsg)


QWidget *ownerWidget(WindowHandle owner)
{
    if (owner == 0)
        return nullptr;
    QWidget *widget = HandleTable::instance().widget(owner);
    return widget ? widget->window() : nullptr;
}

namespace {

// Closes a dialog whose owner window has gone. Called from the event loop: the owner may go
// while the dialog is being shown, before exec() has a loop to leave.
void closeOrphan(QDialog &dialog)
{
    // A box of the dialog's own (a question over a file dialog) is answered as Escape would.
    for (QDialog *box : dialog.findChildren<QDialog *>()) {
        if (box->isVisible())
            box->reject();
    }
    dialog.reject();
    // Leaving the owner hid the dialog, so reject() has nothing to hide and would leave a
    // loop started after that running; hiding again ends it.
    dialog.hide();
}

// The owner window's child, made just before the dialog, so that the owner deletes it just
// before it would delete the dialog.
class OwnerLink : public QObject {
public:
    explicit OwnerLink(QWidget *owner) : QObject(owner) {}
    ~OwnerLink() override
    {
        if (!dialog || dialog->parent() != parent())
            return;
        // Hides the dialog, which ends a running exec().
        dialog->setParent(nullptr, dialog->windowFlags());
        QDialog *orphan = dialog;
        QMetaObject::invokeMethod(orphan, [orphan] { closeOrphan(*orphan); }, Qt::QueuedConnection);
    }

    QPointer<QDialog> dialog;
};

} // namespace

OwnerSession::OwnerSession(WindowHandle owner) : m_owner(ownerWidget(owner))
{
    if (m_owner)
        m_link = new OwnerLink(m_owner);
}

OwnerSession::~OwnerSession()
{
    delete m_link.data();
}

bool OwnerSession::exec(QDialog &dialog)
{
    const bool owned = !m_link.isNull();
    if (owned) {
        Q_ASSERT(dialog.parent() == m_owner);
        Q_ASSERT(m_owner->children().indexOf(m_link) < m_owner->children().indexOf(&dialog));
        static_cast<OwnerLink *>(m_link.data())->dialog = &dialog;
    }
    dialog.setWindowModality(owned ? Qt::WindowModal : Qt::ApplicationModal);
    const bool accepted = execAndReturnFocus(dialog) == QDialog::Accepted;
    return accepted && (!owned || !m_link.isNull());
}

void requireGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        throw NumberedError(err::WrongThread);
}

void finishCancelled(const CommonDialog &dialog)
{
    if (dialog.RaiseOnCancel())
        throw NumberedError(CancelError);
}

namespace {

// The names the events have in the contract, InitDIalog's spelling included.
const char *nameOf(HookEvent event)
{
    switch (event) {
    case HookEvent::InitDialog: return "InitDIalog";
    case HookEvent::FileChange: return "FileChange";
    case HookEvent::FolderChange: return "FolderChange";
    case HookEvent::TypeChange: return "TypeChange";
    case HookEvent::DialogOK: return "DialogOK";
    case HookEvent::DialogClose: return "DialogClose";
    }
    return "?";
}

} // namespace

bool deliverEvent(cCommonDialog &object, HookEvent event, WindowHandle hDlg)
{
    DialogEvents *events = object.HookDialog() ? object.subscriber() : nullptr;
    if (!events)
        return false;
    bool cancel = false;
    switch (event) {
    case HookEvent::InitDialog: events->InitDIalog(hDlg); break;
    case HookEvent::FileChange: events->FileChange(hDlg); break;
    case HookEvent::FolderChange: events->FolderChange(hDlg); break;
    case HookEvent::TypeChange: events->TypeChange(hDlg); break;
    case HookEvent::DialogOK: events->DialogOK(cancel); break;
    case HookEvent::DialogClose: events->DialogClose(); break;
    }
    return cancel;
}

bool raiseEvent(cCommonDialog &object, HookEvent event, WindowHandle hDlg)
{
    if (!object.HookDialog() || !lcEvents().isDebugEnabled())
        return deliverEvent(object, event, hDlg);
    // One line per event once its handler has returned, so the line can say what came back.
    const char *name = nameOf(event);
    try {
        const bool refused = deliverEvent(object, event, hDlg);
        if (event == HookEvent::DialogOK)
            qCDebug(lcEvents, "%s hDlg=0x%x bCancel=%s (%s)", name, unsigned(hDlg), refused ? "true" : "false",
                    refused ? "the OK is refused, the dialog stays up" : "the OK goes through");
        else
            qCDebug(lcEvents, "%s hDlg=0x%x", name, unsigned(hDlg));
        return refused;
    } catch (const NumberedError &error) {
        qCDebug(lcEvents, "%s hDlg=0x%x raised error %d: %s", name, unsigned(hDlg), int(error.number()),
                qUtf8Printable(error.description()));
        throw;
    } catch (const std::exception &error) {
        qCDebug(lcEvents, "%s hDlg=0x%x raised an error: %s", name, unsigned(hDlg), error.what());
        throw;
    } catch (...) {
        qCDebug(lcEvents, "%s hDlg=0x%x raised an error", name, unsigned(hDlg));
        throw;
    }
}

} // namespace quillet
