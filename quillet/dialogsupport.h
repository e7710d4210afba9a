#pragma once

// What every dialog of the component shares: the owner window, the cancel rule, and
// the hook events of a hooked dialog.

#include <quillet/commondialog.h>
#include <quillet/export.h>

#include <QDialog>
#include <QPointer>
#include <QShowEvent>

#include <exception>
#include <utility>

namespace quillet {

// The widget behind an OwnerWindow handle; nullptr for 0 or a handle that names no window,
// which gives an application-modal dialog with no parent.
QWidget *ownerWidget(WindowHandle owner);

// One modal run of a dialog over its owner window. A window deletes its children with it,
// so an owner deleted while its dialog is up (from a timer, or from a hook handler) would
// delete the dialog under the Show call that runs it, and that call would free it again.
// Instead the dialog leaves the owner's children as the owner goes, closes, and the run
// ends as a cancel. Make the session before the dialog, and the dialog with owner() as its
// parent: the owner then deletes the session's link to it just before the dialog.
class OwnerSession {
public:
    explicit OwnerSession(WindowHandle owner);
    ~OwnerSession();
    OwnerSession(const OwnerSession &) = delete;
    OwnerSession &operator=(const OwnerSession &) = delete;

    // The dialog's parent: the owner window, or nullptr for an application-modal dialog.
    QWidget *owner() const { return m_owner; }

    // Shows the dialog modally: to its owner window, or to the application without one.
    // True when the user confirmed and the owner window is still there.
    bool exec(QDialog &dialog);

private:
    QPointer<QWidget> m_owner;
    QPointer<QObject> m_link;
};

// Raises WrongThread (20007) when called on a thread other than the application's GUI
// thread: a widget made or shown there would crash the program, so nothing is touched.
void requireGuiThread();

// After a cancel: raises 20001 when RaiseOnCancel is true, returns otherwise.
void finishCancelled(const CommonDialog &dialog);

// The six hook events.
enum class HookEvent { InitDialog, FileChange, FolderChange, TypeChange, DialogOK, DialogClose };

// Hands the event to the object's subscriber when HookDialog is true; nothing otherwise.
// True when a DialogOK handler refused the OK.
bool deliverEvent(cCommonDialog &object, HookEvent event, WindowHandle hDlg);

// Raises the event on the dialog object, as deliverEvent does. With HookDialog true it is traced in the logging
// category quillet.events (off by default; QT_LOGGING_RULES="quillet.events.debug=true"):
// its name as in the contract, the dialog's handle, and what came back. True when a DialogOK
// handler refused the OK.
QUILLET_PRIVATE_EXPORT bool raiseEvent(cCommonDialog &object, HookEvent event,
                                       WindowHandle hDlg);

// The events of a hooked dialog, raised on the GUI thread from inside exec():
// InitDIalog once before the first paint, DialogOK when the user confirms (a refusal keeps
// the dialog open with the user's choice intact), DialogClose once however it closes.
// An error raised by an event handler must not cross Qt's event loop: it is kept, no
// further event but DialogClose is raised, the dialog is closed from the event loop, and
// exec() rethrows it once the loop has returned.
template <class Base>
class HookedDialog : public Base {
public:
    template <class... Args>
    explicit HookedDialog(CommonDialog &events, Args &&...args) : Base(std::forward<Args>(args)...), m_events(events)
    {
    }

    WindowHandle handle() { return HandleTable::instance().handleOf(this); }

    int exec() override
    {
        const int result = Base::exec();
        // A dialog can also end without done(), by being hidden.
        closeOnce();
        if (m_pending)
            std::rethrow_exception(std::exchange(m_pending, nullptr));
        return result;
    }

    // Raises one event; an error its handler raises is kept for exec() and closes the dialog.
    // True when a DialogOK handler refused the OK.
    bool raise(HookEvent event)
    {
        if (m_pending)
            return false;
        try {
            return raiseEvent(m_events, event, handle());
        } catch (...) {
            m_pending = std::current_exception();
            // Closed from the event loop: an error raised while show() runs comes before exec()
            // has a loop to leave, and closing the dialog then would leave exec() waiting for ever.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (this->isVisible()) {
                        Base::done(QDialog::Rejected);
                        closeOnce();
                    }
                },
                Qt::QueuedConnection);
            return false;
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (!m_initialised) {
            m_initialised = true;
            raise(HookEvent::InitDialog);
        }
        Base::showEvent(event);
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted && !m_pending) {
            const bool refused = raise(HookEvent::DialogOK);
            if (refused || m_pending)
                return;
        }
        Base::done(result);
        closeOnce();
    }

private:
    // DialogClose runs even after another handler's error; the first error is the one kept.
    void closeOnce()
    {
        if (m_closed)
            return;
        m_closed = true;
        try {
            raiseEvent(m_events, HookEvent::DialogClose, handle());
        } catch (...) {
            if (!m_pending)
                m_pending = std::current_exception();
        }
    }

    CommonDialog &m_events;
    std::exception_ptr m_pending;
    bool m_initialised = false;
    bool m_closed = false;
};

} // namespace quillet
