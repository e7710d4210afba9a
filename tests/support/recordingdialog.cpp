/*
 * Doubles for the dialog component that record each call as a line of text and take its result
 * from a script. A factory makes one Recorder and hands it to its dialogs and to its functions
 * object, so a single log keeps the order of calls across them. A Show or global function call
 * writes its log line, takes the next Outcome from the script, runs the outcome's callback, and
 * only then applies the results, returns or throws. An outcome must therefore be queued before the
 * call that consumes it. The raise functions at the end use no script, so such a callback can send
 * events in the middle of a call.
 */
#include "recordingdialog.h"

namespace doubles {

// The type picks the form. Text is put in quotes, so an empty string shows as "" and the text "0"
// differs from the number 0. A pointer tells only whether it is null.
QString logText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QString: return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::VoidStar: return value.value<void *>() ? QStringLiteral("Object") : QStringLiteral("Nothing");
    // Numbers end here; a type that QVariant cannot turn into text gives an empty string.
    default: return value.toString();
    }
}

Outcome Recorder::next()
{
    if (script.empty())
        return Outcome::ok();
    // Moved out before the pop, because pop_front destroys the element that front() refers to.
    Outcome outcome = std::move(script.front());
    script.pop_front();
    return outcome;
}

RecordingDialog::RecordingDialog(std::shared_ptr<Recorder> recorder) : m_recorder(std::move(recorder))
{
    // The parameter was moved from in the initialiser and is null by now, so the count goes
    // through the member.
    ++m_recorder->created;
}

// Title set to Open is logged as Title="Open". While play() stores results this returns at once,
// which keeps scripted results out of the log.
void RecordingDialog::propertySet(const char *name, const QVariant &value)
{
    if (m_writingResults)
        return;
    m_recorder->log << QStringLiteral("%1=%2").arg(QLatin1String(name), logText(value));
}

// Accepts 0 to 15, the slots of customColors; -1 and 16 throw. It has to run before the array is
// indexed, since a negative index cast to size_t becomes a huge one.
static void checkIndex(int16_t index)
{
    if (index < 0 || index > 15)
        throw quillet::NumberedError(quillet::err::CustomColorIndex);
}

quillet::ColorRef RecordingDialog::CustomColor(int16_t index) const
{
    // Logged before the check, so a refused call such as CustomColor(16) still leaves its line.
    m_recorder->log << QStringLiteral("CustomColor(%1)").arg(index);
    checkIndex(index);
    return m_recorder->customColors[size_t(index)];
}

void RecordingDialog::setCustomColor(int16_t index, quillet::ColorRef color)
{
    m_recorder->log << QStringLiteral("CustomColor(%1)=%2").arg(index).arg(color);
    checkIndex(index);
    // The colours live in the Recorder: one set through this dialog is read back through the
    // factory's other dialogs.
    m_recorder->customColors[size_t(index)] = color;
}

void RecordingDialog::play(const Outcome &outcome)
{
    // Runs for Cancel and Error too, and before RaiseOnCancel is read, so the callback can still
    // change how a cancel ends.
    if (outcome.during)
        outcome.during(*this);
    switch (outcome.kind) {
    case Outcome::Kind::Cancel:
        // A cancel writes no results. With RaiseOnCancel off the caller gets a plain return and
        // finds the properties as the callback left them.
        if (RaiseOnCancel())
            throw quillet::NumberedError(quillet::CancelError);
        return;
    case Outcome::Kind::Error:
        throw quillet::NumberedError(outcome.errorNumber, outcome.errorDescription);
    case Outcome::Kind::Ok:
        break;
    }
    // Results land in the stored properties; they are the component's writes, not the caller's sets.
    m_writingResults = true;
    // An unset result leaves its property alone: an outcome with only filterIndex 2 keeps the
    // present FileName.
    if (outcome.fileName)
        setFileName(*outcome.fileName);
    if (outcome.filterIndex)
        setFilterIndex(*outcome.filterIndex);
    if (outcome.color)
        setColor(*outcome.color);
    if (outcome.fontColor)
        setFontColor(*outcome.fontColor);
    // From here on property sets are logged again.
    m_writingResults = false;
    // Without a Font object the scripted font is dropped.
    if (outcome.font && Font())
        Font()->setFont(*outcome.font);
    // Kept for SplitMultiSelection, which is called after the Show call has returned; an outcome
    // without a selection leaves the earlier one in place.
    if (outcome.selection)
        m_selection = outcome.selection;
}

// The name is logged before the outcome is played, so lines logged by its callback follow it. What
// play() throws passes on to the caller.
void RecordingDialog::show(const char *method)
{
    m_recorder->log << QLatin1String(method);
    play(m_recorder->next());
}

// These six differ only in the logged name. They draw on the same script, so an outcome goes to
// whichever is called next, ShowHelp included.
void RecordingDialog::ShowOpenDialog() { show("ShowOpenDialog"); }
void RecordingDialog::ShowSaveDialog() { show("ShowSaveDialog"); }
void RecordingDialog::ShowColorDialog() { show("ShowColorDialog"); }
void RecordingDialog::ShowFontDialog() { show("ShowFontDialog"); }
void RecordingDialog::ShowPrintDialog() { show("ShowPrintDialog"); }
void RecordingDialog::ShowHelp() { show("ShowHelp"); }

void RecordingDialog::SplitMultiSelection(QString &directory, quillet::StringArray &names, int32_t &count)
{
    m_recorder->log << QStringLiteral("SplitMultiSelection");
    if (m_selection) {
        directory = m_selection->directory;
        names = m_selection->names;
        count = m_selection->count;
        return;
    }
    // One file chosen: the directory and the name apart, count 1.
    const QString path = FileName();
    // For /docs/a.txt the slash is at 5, giving /docs and a.txt. Without a slash the result is -1;
    // qMax makes that 0, because left(-1) would return the whole path as the directory.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    directory = path.left(qMax<qsizetype>(slash, 0));
    names.assign(1, {path.mid(slash + 1)});
    count = 1;
}

// Moves nothing. The log tells which alternative the target holds, not its value, so a null widget
// pointer still reads as Window.
void RecordingDialog::CentreDialog(quillet::WindowHandle hDlg, const quillet::CentreTarget &target)
{
    const QString on = std::holds_alternative<QWidget *>(target) ? QStringLiteral("Window") : QStringLiteral("Screen");
    m_recorder->log << QStringLiteral("CentreDialog(%1, %2)").arg(hDlg).arg(on);
}

// The common path of the global functions: true for Ok, false for Cancel. An Error throws if it
// has a number and otherwise returns false.
bool RecordingFunctions::call(const QString &entry, quillet::DialogRef &eventDialog)
{
    m_recorder->log << entry;
    Outcome outcome = m_recorder->next();
    // The callback needs a dialog to act on, so it is skipped when the caller passed none.
    if (outcome.during && eventDialog)
        outcome.during(*eventDialog);
    // Stored before the throw below, so the code can be queried after an exception as well. Ok
    // resets it to 0.
    m_extendedError = outcome.kind == Outcome::Kind::Ok ? 0 : outcome.extendedError;
    if (outcome.kind == Outcome::Kind::Error && outcome.errorNumber != 0)
        throw quillet::NumberedError(outcome.errorNumber, outcome.errorDescription);
    return outcome.kind == Outcome::Kind::Ok;
}

// Function F with "a", 2 and false gives F("a", 2, 0).
static QString joinArguments(const QString &function, const QVariantList &arguments)
{
    QStringList texts;
    for (const QVariant &a : arguments)
        texts << logText(a);
    return function + QLatin1Char('(') + texts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// The cast is needed because logText knows void *, not const void *. The pointer is only tested
// for null, so nothing is written through it.
static QVariant objectArgument(const void *object)
{
    return QVariant::fromValue(const_cast<void *>(object));
}

bool RecordingFunctions::ChooseOpenFile(QString &fileName, QString &fileTitle, int32_t &fileMustExist,
                                        int32_t &multiSelect, int32_t &readOnly, int32_t &hideReadOnly,
                                        QString &filter, int32_t &filterIndex, QString &initialDirectory,
                                        QString &title, QString &defaultExtension, quillet::WindowHandle &owner,
                                        int32_t &flags, int32_t &flagsEx, quillet::DialogRef &eventDialog)
{
    // Built before the call, so the log shows the arguments as they came in.
    const QString entry = joinArguments(
        QStringLiteral("ChooseOpenFile"),
        {fileName, fileTitle, fileMustExist, multiSelect, readOnly, hideReadOnly, filter, filterIndex,
         initialDirectory, title, defaultExtension, owner, flags, flagsEx, objectArgument(eventDialog.get())});
    // Copied now because call() takes the entry off the script; front() must not be used on an
    // empty one.
    const std::optional<QString> chosen = m_recorder->script.empty() ? std::nullopt : m_recorder->script.front().fileName;
    const bool ok = call(entry, eventDialog);
    if (ok && chosen)
        fileName = *chosen;
    return ok;
}

// This and ExtendedErrorCode only read the stored code, so they can be asked repeatedly until the
// next global call replaces it.
int32_t RecordingFunctions::IsExtendedError()
{
    m_recorder->log << QStringLiteral("IsExtendedError");
    return m_extendedError != 0 ? 1 : 0;
}

int32_t RecordingFunctions::ExtendedErrorCode()
{
    m_recorder->log << QStringLiteral("ExtendedErrorCode");
    return m_extendedError;
}

// Refers to parameters by name, so both page setup functions must spell them alike. The order here
// is the order in the log.
#define VELMORA_PAGE_SETUP_ARGUMENTS                                                                    \
    {owner, flags, paperWidth, paperHeight, marginLeft, marginTop, marginRight, marginBottom,          \
     minMarginLeft, minMarginTop, minMarginRight, minMarginBottom, orientation, paperSize, paperSource, \
     copies, reserved, objectArgument(printer), extendedError, hooked, objectArgument(eventDialog.get())}

bool RecordingFunctions::PageSetupDialog(quillet::WindowHandle &owner, int32_t &flags, int32_t &paperWidth,
                                         int32_t &paperHeight, int32_t &marginLeft, int32_t &marginTop,
                                         int32_t &marginRight, int32_t &marginBottom, int32_t &minMarginLeft,
                                         int32_t &minMarginTop, int32_t &minMarginRight,
                                         int32_t &minMarginBottom, int32_t &orientation, int32_t &paperSize,
                                         int32_t &paperSource, int32_t &copies, int32_t &reserved,
                                         quillet::PrinterObject *&printer, int32_t &extendedError,
                                         bool &hooked, quillet::DialogRef &eventDialog)
{
    // The parameters are logged but not assigned here; a scripted error code is read through
    // ExtendedErrorCode.
    return call(joinArguments(QStringLiteral("PageSetupDialog"), VELMORA_PAGE_SETUP_ARGUMENTS), eventDialog);
}

bool RecordingFunctions::HookedPageSetupDialog(quillet::WindowHandle &owner, int32_t &flags, int32_t &paperWidth,
                                               int32_t &paperHeight, int32_t &marginLeft, int32_t &marginTop,
                                               int32_t &marginRight, int32_t &marginBottom,
                                               int32_t &minMarginLeft, int32_t &minMarginTop,
                                               int32_t &minMarginRight, int32_t &minMarginBottom,
                                               int32_t &orientation, int32_t &paperSize, int32_t &paperSource,
                                               int32_t &copies, int32_t &reserved,
                                               quillet::PrinterObject *&printer, int32_t &extendedError,
                                               bool &hooked, quillet::DialogRef &eventDialog)
{
    return call(joinArguments(QStringLiteral("HookedPageSetupDialog"), VELMORA_PAGE_SETUP_ARGUMENTS), eventDialog);
}

#undef VELMORA_PAGE_SETUP_ARGUMENTS

// Shared ownership lets a dialog that outlives the factory go on logging.
RecordingFactory::RecordingFactory() : m_recorder(std::make_shared<Recorder>()) {}

quillet::DialogRef RecordingFactory::createDialog()
{
    return std::make_shared<RecordingDialog>(m_recorder);
}

// Made on first use, which is what functionsCreated() reports. The same object is returned
// afterwards, so the error code survives from a call to its query.
quillet::DialogFunctions &RecordingFactory::functions()
{
    if (!m_functions)
        m_functions = std::make_unique<RecordingFunctions>(m_recorder);
    return *m_functions;
}

namespace {
// Null means the event goes to nobody. HookDialog is read afresh for each event, so a change
// counts from the next one.
quillet::DialogEvents *hooked(const quillet::cCommonDialog &dialog)
{
    return dialog.HookDialog() ? dialog.subscriber() : nullptr;
}
} // namespace

void raiseInitDialog(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg)
{
    if (auto *events = hooked(dialog))
        events->InitDIalog(hDlg);
}

void raiseFileChange(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg)
{
    if (auto *events = hooked(dialog))
        events->FileChange(hDlg);
}

void raiseFolderChange(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg)
{
    if (auto *events = hooked(dialog))
        events->FolderChange(hDlg);
}

void raiseTypeChange(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg)
{
    if (auto *events = hooked(dialog))
        events->TypeChange(hDlg);
}

bool raiseDialogOK(quillet::cCommonDialog &dialog)
{
    // Stays false when nobody listens, so the OK is then accepted.
    bool cancel = false;
    if (auto *events = hooked(dialog))
        events->DialogOK(cancel);
    return cancel;
}

void raiseDialogClose(quillet::cCommonDialog &dialog)
{
    if (auto *events = hooked(dialog))
        events->DialogClose();
}

} // namespace doubles
