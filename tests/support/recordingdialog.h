#pragma once

#include <quillet/dialogfunctions.h>

#include <QFont>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace doubles {

// What one scripted Show call (or global function call) does.
struct Outcome {
    enum class Kind { Ok, Cancel, Error };
    Kind kind = Kind::Ok;
    int32_t errorNumber = 0;
    QString errorDescription;

    // Results written before the call returns (OK only).
    std::optional<QString> fileName;
    std::optional<int32_t> filterIndex;
    std::optional<quillet::ColorRef> color;
    std::optional<quillet::ColorRef> fontColor;
    std::optional<QFont> font; // written whole into the handed Font object
    struct Selection {
        QString directory;
        quillet::StringArray names;
        int32_t count = 0;
    };
    std::optional<Selection> selection;
    // For the global functions: the extended error they report after returning false.
    int32_t extendedError = 0;

    // Runs inside the call, before the outcome is applied: raise events, look at state.
    std::function<void(quillet::cCommonDialog &)> during;

    static Outcome ok() { return {}; }
    static Outcome cancel()
    {
        Outcome o;
        o.kind = Kind::Cancel;
        return o;
    }
    static Outcome error(int32_t number, QString description)
    {
        Outcome o;
        o.kind = Kind::Error;
        o.errorNumber = number;
        o.errorDescription = std::move(description);
        return o;
    }
};

// The log and the script shared by every object of one RecordingFactory.
// Log lines read like the original contract: "Title=Choose Text FIle", "RaiseOnCancel=-1",
// "ShowOpenDialog", "CustomColor(3)=255"; Booleans are -1 and 0, objects "Font"/"Printer"/"Nothing".
struct Recorder {
    QStringList log;
    std::deque<Outcome> script; // one entry per Show or global call; an empty script means OK
    std::array<quillet::ColorRef, 16> customColors{};
    int created = 0;

    Outcome next();
};

class RecordingDialog : public quillet::cCommonDialog {
public:
    explicit RecordingDialog(std::shared_ptr<Recorder> recorder);

    quillet::ColorRef CustomColor(int16_t index) const override;
    void setCustomColor(int16_t index, quillet::ColorRef color) override;

    void ShowOpenDialog() override;
    void ShowSaveDialog() override;
    void ShowColorDialog() override;
    void ShowFontDialog() override;
    void ShowPrintDialog() override;
    void ShowHelp() override;

    void SplitMultiSelection(QString &directory, quillet::StringArray &names, int32_t &count) override;
    void CentreDialog(quillet::WindowHandle hDlg, const quillet::CentreTarget &target) override;

    // Applies an outcome as the component would at the end of a Show call.
    void play(const Outcome &outcome);

protected:
    void propertySet(const char *name, const QVariant &value) override;

private:
    void show(const char *method);

    std::shared_ptr<Recorder> m_recorder;
    std::optional<Outcome::Selection> m_selection;
    bool m_writingResults = false;
};

class RecordingFunctions : public quillet::DialogFunctions {
public:
    explicit RecordingFunctions(std::shared_ptr<Recorder> recorder) : m_recorder(std::move(recorder)) {}

    bool ChooseOpenFile(QString &fileName, QString &fileTitle, int32_t &fileMustExist, int32_t &multiSelect,
                        int32_t &readOnly, int32_t &hideReadOnly, QString &filter, int32_t &filterIndex,
                        QString &initialDirectory, QString &title, QString &defaultExtension,
                        quillet::WindowHandle &owner, int32_t &flags, int32_t &flagsEx, quillet::DialogRef &eventDialog) override;
    int32_t IsExtendedError() override;
    int32_t ExtendedErrorCode() override;
    bool PageSetupDialog(quillet::WindowHandle &owner, int32_t &flags, int32_t &paperWidth, int32_t &paperHeight,
                         int32_t &marginLeft, int32_t &marginTop, int32_t &marginRight, int32_t &marginBottom,
                         int32_t &minMarginLeft, int32_t &minMarginTop, int32_t &minMarginRight,
                         int32_t &minMarginBottom, int32_t &orientation, int32_t &paperSize,
                         int32_t &paperSource, int32_t &copies, int32_t &reserved,
                         quillet::PrinterObject *&printer, int32_t &extendedError, bool &hooked,
                         quillet::DialogRef &eventDialog) override;
    bool HookedPageSetupDialog(quillet::WindowHandle &owner, int32_t &flags, int32_t &paperWidth, int32_t &paperHeight,
                               int32_t &marginLeft, int32_t &marginTop, int32_t &marginRight,
                               int32_t &marginBottom, int32_t &minMarginLeft, int32_t &minMarginTop,
                               int32_t &minMarginRight, int32_t &minMarginBottom, int32_t &orientation,
                               int32_t &paperSize, int32_t &paperSource, int32_t &copies, int32_t &reserved,
                               quillet::PrinterObject *&printer, int32_t &extendedError, bool &hooked,
                               quillet::DialogRef &eventDialog) override;

private:
    bool call(const QString &entry, quillet::DialogRef &eventDialog);

    std::shared_ptr<Recorder> m_recorder;
    int32_t m_extendedError = 0;
};

// Creates recording objects that share one Recorder.
class RecordingFactory : public quillet::DialogFactory {
public:
    RecordingFactory();

    quillet::DialogRef createDialog() override;
    quillet::DialogFunctions &functions() override;

    Recorder &recorder() { return *m_recorder; }
    QStringList &log() { return m_recorder->log; }
    void script(Outcome outcome) { m_recorder->script.push_back(std::move(outcome)); }
    bool functionsCreated() const { return m_functions != nullptr; }

private:
    std::shared_ptr<Recorder> m_recorder;
    std::unique_ptr<RecordingFunctions> m_functions;
};

// The log's text for a value: Booleans -1/0, numbers in decimal, text as it is.
QString logText(const QVariant &value);

// Hook events raised on a dialog object as the component raises them: to its subscriber, and
// only while HookDialog is true. raiseDialogOK is true when the handler refused the OK.
void raiseInitDialog(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg);
void raiseFileChange(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg);
void raiseFolderChange(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg);
void raiseTypeChange(quillet::cCommonDialog &dialog, quillet::WindowHandle hDlg);
bool raiseDialogOK(quillet::cCommonDialog &dialog);
void raiseDialogClose(quillet::cCommonDialog &dialog);

} // namespace doubles
