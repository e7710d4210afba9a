#pragma once

// The OFN_ flags of the open and save dialogs and what each one does in this component.

#include <quillet/export.h>

#include <QString>

#include <cstdint>
#include <span>

namespace quillet {

constexpr int32_t OFN_READONLY = 0x1;
constexpr int32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr int32_t OFN_HIDEREADONLY = 0x4;
constexpr int32_t OFN_NOCHANGEDIR = 0x8;
constexpr int32_t OFN_SHOWHELP = 0x10;
constexpr int32_t OFN_ENABLEHOOK = 0x20;
constexpr int32_t OFN_ENABLETEMPLATE = 0x40;
constexpr int32_t OFN_ENABLETEMPLATEHANDLE = 0x80;
constexpr int32_t OFN_NOVALIDATE = 0x100;
constexpr int32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr int32_t OFN_EXTENSIONDIFFERENT = 0x400;
constexpr int32_t OFN_PATHMUSTEXIST = 0x800;
constexpr int32_t OFN_FILEMUSTEXIST = 0x1000;
constexpr int32_t OFN_CREATEPROMPT = 0x2000;
constexpr int32_t OFN_SHAREAWARE = 0x4000;
constexpr int32_t OFN_NOREADONLYRETURN = 0x8000;
constexpr int32_t OFN_NOTESTFILECREATE = 0x10000;
constexpr int32_t OFN_NONETWORKBUTTON = 0x20000;
constexpr int32_t OFN_NOLONGNAMES = 0x40000;
constexpr int32_t OFN_EXPLORER = 0x80000;
constexpr int32_t OFN_NODEREFERENCELINKS = 0x100000;
constexpr int32_t OFN_LONGNAMES = 0x200000;
constexpr int32_t OFN_ENABLEINCLUDENOTIFY = 0x400000;
constexpr int32_t OFN_ENABLESIZING = 0x800000;
constexpr int32_t OFN_DONTADDTORECENT = 0x2000000;
constexpr int32_t OFN_FORCESHOWHIDDEN = 0x10000000;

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
QUILLET_EXPORT const char *nativeDialogWord(NativeDialog native);

struct FileFlag {
    int32_t value;
    const char *name;
    FileFlagEffect effect;
    NativeDialog native;
    const char *meaning; // as quillet/README.md gives it
};

// Every OFN_ flag, in the order of its value. quillet/README.md mirrors this table.
QUILLET_EXPORT std::span<const FileFlag> fileFlags();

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
QUILLET_EXPORT FileRules fileRules(int32_t flags);

} // namespace quillet
