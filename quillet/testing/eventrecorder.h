#pragma once

// A window's stand-in for the hook events: records them in order and answers DialogOK
// as told, so tests can check which events a hooked dialog raises and that a refusal holds.

#include "dialogs/commondialog.h"

#include <QStringList>

#include <optional>

namespace quillet::testing {

class EventRecorder : public dialogs::DialogEvents {
public:
    QStringList events;
    // The hDlg that InitDIalog handed over.
    dialogs::WindowHandle initHandle = 0;
    // DialogOK refuses this many OKs before it lets one through.
    int refuseOks = 0;
    // DialogOK raises this error instead of answering.
    std::optional<int32_t> failOnOk;

    void DialogClose() override { events << QStringLiteral("DialogClose"); }
    void DialogOK(bool &bCancel) override
    {
        events << QStringLiteral("DialogOK");
        if (failOnOk)
            throw toolkit::NumberedError(*failOnOk);
        if (refuseOks > 0) {
            --refuseOks;
            bCancel = true;
        }
    }
    void FileChange(dialogs::WindowHandle) override { events << QStringLiteral("FileChange"); }
    void FolderChange(dialogs::WindowHandle) override { events << QStringLiteral("FolderChange"); }
    void InitDIalog(dialogs::WindowHandle hDlg) override
    {
        events << QStringLiteral("InitDIalog");
        initHandle = hDlg;
    }
    void TypeChange(dialogs::WindowHandle) override { events << QStringLiteral("TypeChange"); }
};

} // namespace quillet::testing
