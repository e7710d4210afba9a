#pragma once

/// @file
/// A window's stand-in for the hook events.

#include <quillet/ccommondialog.h>

#include <QStringList>

#include <optional>

namespace quillet::testing {

/// Records the hook events in order and answers DialogOK as told, so that tests can check which
/// events a hooked dialog raises and that a refusal holds.
class EventRecorder : public DialogEvents {
public:
    /// The events' names, in order, as the contract spells them.
    QStringList events;
    /// The hDlg that InitDIalog handed over.
    WindowHandle initHandle = 0;
    /// The hDlg of every event that carries one, in order.
    QList<WindowHandle> handles;
    /// DialogOK refuses this many OKs before it lets one through.
    int refuseOks = 0;
    /// DialogOK raises this error instead of answering.
    std::optional<int32_t> failOnOk;
    /// InitDIalog raises this error once it has recorded the event.
    std::optional<int32_t> failOnInit;

    void DialogClose() override { events << QStringLiteral("DialogClose"); }
    void DialogOK(bool &bCancel) override
    {
        events << QStringLiteral("DialogOK");
        if (failOnOk)
            throw NumberedError(*failOnOk);
        if (refuseOks > 0) {
            --refuseOks;
            bCancel = true;
        }
    }
    void FileChange(WindowHandle hDlg) override { note(QStringLiteral("FileChange"), hDlg); }
    void FolderChange(WindowHandle hDlg) override { note(QStringLiteral("FolderChange"), hDlg); }
    void InitDIalog(WindowHandle hDlg) override
    {
        note(QStringLiteral("InitDIalog"), hDlg);
        initHandle = hDlg;
        if (failOnInit)
            throw NumberedError(*failOnInit);
    }
    void TypeChange(WindowHandle hDlg) override { note(QStringLiteral("TypeChange"), hDlg); }

private:
    void note(const QString &event, WindowHandle hDlg)
    {
        events << event;
        handles << hDlg;
    }
};

} // namespace quillet::testing
