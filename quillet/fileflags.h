#pragma once

// What each OFN_ flag of the open and save dialogs does in this component: the table
// quillet/README.md mirrors, and the rules a Flags value gives a file dialog.

#include <quillet/export.h>
#include <quillet/flags.h>

#include <QString>

#include <cstdint>
#include <span>

namespace quillet {

// What a flag changes in the dialog; None for a flag that is accepted and means nothing here.
enum class FileFlagEffect {
    None,
    OverwritePrompt,
    MultiSelect,
    PathMustExist,
    FileMustExist,
    CreatePrompt,
    ShowHidden,
};

// How a flag is kept when a plain dialog could be the platform's own (GTK's, say), which
// knows only some of the flags.
enum class NativeDialog {
    Platform,  // the platform's dialog keeps it, or it means nothing in any dialog
    Component, // the component checks the name the platform's dialog returns, and asks itself
    QtOwn,     // the platform's dialog cannot keep it: Qt's own widget dialog is shown instead
};

// The word quillet/README.md's "Native dialog" column gives for each kind.
QUILLET_PRIVATE_EXPORT const char *nativeDialogWord(NativeDialog native);

struct FileFlag {
    int32_t value;
    const char *name;
    FileFlagEffect effect;
    NativeDialog native;
    const char *meaning; // as quillet/README.md gives it
};

// Every OFN_ flag, in the order of its value. quillet/README.md mirrors this table.
QUILLET_PRIVATE_EXPORT std::span<const FileFlag> fileFlags();

// What a Flags value asks of a file dialog, read from the table above. Bits that are no
// OFN_ flag are ignored.
struct FileRules {
    bool overwritePrompt = false;
    bool multiSelect = false;
    bool pathMustExist = false;
    bool fileMustExist = false;
    bool createPrompt = false;
    bool showHidden = false;
    // Set by a flag whose native-dialog kind is QtOwn.
    bool needsQtDialog = false;
};
FileRules fileRules(int32_t flags);

} // namespace quillet
