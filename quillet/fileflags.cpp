/*
 * Turns a Flags value into the rules a file dialog follows, using one constant table with a row
 * per flag. Each row pairs the flag's bit with an effect and with who keeps it when the platform's
 * dialog could be used. fileRules folds the matching rows into a FileRules, which chooseFiles
 * takes before it builds the dialog and which then steers the file mode, the choice of native
 * dialog and the checks on the chosen name. fileFlags exposes the same rows, so the descriptions
 * and the behaviour come from one place.
 */
#include <quillet/fileflags.h>

#include <array>

namespace quillet {

namespace {

using E = FileFlagEffect;
using N = NativeDialog;

// The size must equal the number of rows: an extra row fails to compile, but a missing one leaves
// a zeroed entry with a null name, which fileRules skips and fileFlags still hands out.
constexpr std::array<FileFlag, 26> kFileFlags{{
    {OFN_READONLY, "OFN_READONLY", E::None, N::Platform,
     "No meaning: the dialog has no read-only check box, so the flag is neither shown nor changed."},
    {OFN_OVERWRITEPROMPT, "OFN_OVERWRITEPROMPT", E::OverwritePrompt, N::Component,
     "Save dialog: asks before an existing file is replaced, for the name that is returned (the default extension "
     "added). Without it there is no question."},
    {OFN_HIDEREADONLY, "OFN_HIDEREADONLY", E::None, N::Platform,
     "Accepted; the dialog never shows a read-only check box, with or without it."},
    {OFN_NOCHANGEDIR, "OFN_NOCHANGEDIR", E::None, N::Platform,
     "Accepted; the current directory is never changed, as if it were always set."},
    {OFN_SHOWHELP, "OFN_SHOWHELP", E::None, N::Platform, "No meaning: there is no Help button."},
    {OFN_ENABLEHOOK, "OFN_ENABLEHOOK", E::None, N::Platform, "No meaning: hook events come with `HookDialog`."},
    {OFN_ENABLETEMPLATE, "OFN_ENABLETEMPLATE", E::None, N::Platform, "No meaning: there are no dialog templates."},
    {OFN_ENABLETEMPLATEHANDLE, "OFN_ENABLETEMPLATEHANDLE", E::None, N::Platform, "No meaning: there are no dialog templates."},
    {OFN_NOVALIDATE, "OFN_NOVALIDATE", E::None, N::Platform, "No meaning: names are always checked as the other flags say."},
    {OFN_ALLOWMULTISELECT, "OFN_ALLOWMULTISELECT", E::MultiSelect, N::Component,
     "Open dialog: several files can be chosen, all existing and all in one directory (files from two are "
     "refused with a message); see `SplitMultiSelection`. A save dialog ignores it."},
    {OFN_EXTENSIONDIFFERENT, "OFN_EXTENSIONDIFFERENT", E::None, N::Platform, "No meaning: never set on return."},
    {OFN_PATHMUSTEXIST, "OFN_PATHMUSTEXIST", E::PathMustExist, N::Component,
     "A typed name whose directory does not exist is refused with a message; the dialog stays open."},
    {OFN_FILEMUSTEXIST, "OFN_FILEMUSTEXIST", E::FileMustExist, N::Component,
     "Only existing files can be chosen: for a name that does not exist Qt's dialog keeps its Open button disabled, "
     "and after the platform's dialog the component refuses it with a message."},
    {OFN_CREATEPROMPT, "OFN_CREATEPROMPT", E::CreatePrompt, N::Component,
     "A name that does not exist asks whether to create it: Yes chooses it, No keeps the dialog open. "
     "Takes the place of OFN_FILEMUSTEXIST; no effect with OFN_ALLOWMULTISELECT."},
    {OFN_SHAREAWARE, "OFN_SHAREAWARE", E::None, N::Platform, "No meaning: there are no sharing checks."},
    {OFN_NOREADONLYRETURN, "OFN_NOREADONLYRETURN", E::None, N::Platform, "No meaning: read-only files can be chosen."},
    {OFN_NOTESTFILECREATE, "OFN_NOTESTFILECREATE", E::None, N::Platform, "Accepted; no test file is ever created."},
    {OFN_NONETWORKBUTTON, "OFN_NONETWORKBUTTON", E::None, N::Platform, "No meaning: there is no Network button."},
    {OFN_NOLONGNAMES, "OFN_NOLONGNAMES", E::None, N::Platform, "No meaning: names are always long."},
    {OFN_EXPLORER, "OFN_EXPLORER", E::None, N::Platform,
     "Accepted; the dialog is always the modern kind, and several files always come back in the Explorer layout (see `FileName`)."},
    {OFN_NODEREFERENCELINKS, "OFN_NODEREFERENCELINKS", E::None, N::Platform,
     "Accepted; a symbolic link always comes back as the link's own path (opening it reaches its target)."},
    {OFN_LONGNAMES, "OFN_LONGNAMES", E::None, N::Platform, "Accepted; names are always long."},
    {OFN_ENABLEINCLUDENOTIFY, "OFN_ENABLEINCLUDENOTIFY", E::None, N::Platform, "No meaning: there is no such event."},
    {OFN_ENABLESIZING, "OFN_ENABLESIZING", E::None, N::Platform, "Accepted; the dialog can always be resized."},
    {OFN_DONTADDTORECENT, "OFN_DONTADDTORECENT", E::None, N::QtOwn,
     "Keeps the chosen file off the desktop's list of recent files: Qt's dialog is shown, which adds to no such "
     "list. Without it the platform's dialog may add the file there (GTK's does)."},
    {OFN_FORCESHOWHIDDEN, "OFN_FORCESHOWHIDDEN", E::ShowHidden, N::QtOwn, "Hidden files (names starting with a dot) are listed too."},
}};

} // namespace

// Returns string literals, so the caller neither frees nor copies them.
const char *nativeDialogWord(NativeDialog native)
{
    switch (native) {
    case N::Platform: return "platform's";
    case N::Component: return "component";
    case N::QtOwn: return "Qt's own";
    }
    // Reached only by a value outside the enumerators; with no default case above, a compiler can
    // warn when a new enumerator is left out.
    return "";
}

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const FileFlag> fileFlags()
{
    return kFileFlags;
}

// Rules add up and no flag clears another's: OFN_FILEMUSTEXIST with OFN_CREATEPROMPT sets both
// fields, and fileModeFor then lets createPrompt win by choosing AnyFile.
FileRules fileRules(int32_t flags)
{
    FileRules rules;
    for (const FileFlag &flag : kFileFlags) {
        // One shared bit is enough to match, so a row's value has to be a single bit; a row
        // combining two would apply when just one of them is set.
        if ((flags & flag.value) == 0)
            continue;
        // Tested apart from the effect because the two are independent: OFN_DONTADDTORECENT has
        // effect None yet still forces Qt's dialog, while OFN_FORCESHOWHIDDEN sets both
        // needsQtDialog and showHidden.
        if (flag.native == N::QtOwn)
            rules.needsQtDialog = true;
        switch (flag.effect) {
        case E::None: break;
        case E::OverwritePrompt: rules.overwritePrompt = true; break;
        case E::MultiSelect: rules.multiSelect = true; break;
        case E::PathMustExist: rules.pathMustExist = true; break;
        case E::FileMustExist: rules.fileMustExist = true; break;
        case E::CreatePrompt: rules.createPrompt = true; break;
        case E::ShowHidden: rules.showHidden = true; break;
        }
    }
    return rules;
}

} // namespace quillet
