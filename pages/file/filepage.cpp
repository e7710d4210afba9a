#include "pages/file/filepage.h"

#include "pages/file/quickfile.h"
#include "toolkit/errortrap.h"
#include "toolkit/messages.h"

namespace pages {

namespace {

const QString threeEntryFilter =
    QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");
const QString twoEntryFilter = QStringLiteral("Internet Documents (*.HTM)|*.HTM|All Files (*.*)|*.*");
const QString objectTitle = QStringLiteral("Choose Text FIle");
const QString globalTitle = QStringLiteral("Choose Text File");
const QString initialDirectory = QStringLiteral("C:\\QUORVEL");
const QString saveFileName = QStringLiteral("C:\\QUORVEL\\TEST.HTM");
const QString crLf = QStringLiteral("\r\n");

constexpr int32_t openFlags = quillet::OFN_PATHMUSTEXIST | quillet::OFN_FILEMUSTEXIST; // 6144
constexpr int32_t saveFlags = quillet::OFN_OVERWRITEPROMPT;                            // 2
constexpr int32_t multiOpenFlags = quillet::OFN_EXPLORER | quillet::OFN_FILEMUSTEXIST | quillet::OFN_PATHMUSTEXIST
                                   | quillet::OFN_ALLOWMULTISELECT; // 530944

constexpr int32_t True = -1;
constexpr int32_t False = 0;

} // namespace

void FilePage::trapped(const std::function<void()> &command)
{
    toolkit::runTrapped(m_context.messages(), toolkit::errorPrefix(), command);
}

// The set-up the open, save and multi-open commands share, in their order.
quillet::DialogRef FilePage::newObjectDialog(int32_t flags)
{
    const quillet::DialogRef dialog = m_context.dialogFactory().createDialog();
    dialog->setTitle(objectTitle);
    dialog->setRaiseOnCancel(true);
    dialog->setOwnerWindow(m_context.windowHandle());
    dialog->setFlags(flags);
    dialog->setInitialDirectory(initialDirectory);
    dialog->setFilter(threeEntryFilter);
    dialog->setFilterIndex(1);
    return dialog;
}

void FilePage::showChosenFile(const quillet::cCommonDialog &dialog)
{
    m_controls.txtFileName->setText(dialog.FileName());
    m_controls.txtFilter->setText(dialog.Filter());
    m_controls.txtContents->setText(QuickFileRead(dialog.FileName()));
}

// Traps nothing: an error raised by the component goes to the window's guard.
void FilePage::cmdGlobal_Click()
{
    WindowHandle owner = m_context.windowHandle();
    QString fileName;
    QString fileTitle;
    int32_t fileMustExist = True;
    int32_t multiSelect = False;
    int32_t readOnly = False;
    int32_t hideReadOnly = True;
    QString filter = twoEntryFilter;
    int32_t filterIndex = 1;
    QString directory = initialDirectory;
    QString title = globalTitle;
    QString defaultExtension = QStringLiteral("TXT");
    int32_t flags = 0;
    int32_t flagsEx = 0;
    quillet::DialogRef noDialog;

    quillet::DialogFunctions &functions = m_context.dialogFactory().functions();
    toolkit::MessageService &messages = m_context.messages();
    if (functions.ChooseOpenFile(fileName, fileTitle, fileMustExist, multiSelect, readOnly, hideReadOnly, filter,
                                 filterIndex, directory, title, defaultExtension, owner, flags, flagsEx, noDialog)) {
        messages.showMessage(QStringLiteral("Success"));
        return;
    }
    if (functions.IsExtendedError() != 0)
        messages.showMessage(QStringLiteral("Extended Error: ") + QString::number(functions.ExtendedErrorCode()));
    else
        messages.showMessage(QStringLiteral("Cancelled"));
}

// Each object command's dialog lives inside its trapped lambda, so it is released on
// every path, the error path included.
void FilePage::cmdClassOpen_Click()
{
    trapped([this] {
        const quillet::DialogRef dialog = newObjectDialog(openFlags);
        dialog->ShowOpenDialog();
        showChosenFile(*dialog);
    });
}

void FilePage::cmdClassSave_Click()
{
    trapped([this] {
        const quillet::DialogRef dialog = newObjectDialog(saveFlags);
        dialog->setFileName(saveFileName);
        dialog->ShowSaveDialog();
        // The boxes show the choice whether or not the write succeeded; a failure is told after.
        const int32_t written = QuickFileWrite(dialog->FileName(), m_controls.txtContents->text());
        m_controls.txtFileName->setText(dialog->FileName());
        m_controls.txtFilter->setText(dialog->Filter());
        tellFailedWrite(m_context.messages(), toolkit::errorPrefix(), written);
    });
}

void FilePage::cmdMultiOpen_Click()
{
    trapped([this] {
        const quillet::DialogRef dialog = newObjectDialog(multiOpenFlags);
        dialog->ShowOpenDialog();

        QString directory;
        quillet::StringArray names;
        int32_t count = 0;
        dialog->SplitMultiSelection(directory, names, count);
        m_controls.txtFilter->setText(dialog->Filter());
        if (count == 1) {
            showChosenFile(*dialog);
            return;
        }
        m_controls.txtFileName->setText(QStringLiteral("Multiple files"));
        QString list = QString::number(count) + QStringLiteral(" files selected") + crLf + crLf +
                       QStringLiteral("Directory: ") + directory + crLf;
        // at() checks the array and the index on every pass; a name missing from it is
        // the subscript error, and the contents box keeps its text.
        for (int32_t index = 1; index <= count; ++index)
            list += names.at(index) + crLf;
        m_controls.txtContents->setText(list);
    });
}

// Works on m_cHookDlg and leaves on it all it sets; it sets no owner window and no file
// name, so the dialog gets whatever the object already holds.
void FilePage::cmdHookOpen_Click()
{
    trapped([this] {
        const quillet::DialogRef dialog = m_context.requireHookDialog();
        dialog->setTitle(objectTitle);
        dialog->setRaiseOnCancel(true);
        dialog->setFlags(openFlags);
        dialog->setInitialDirectory(initialDirectory);
        dialog->setFilter(threeEntryFilter);
        dialog->setFilterIndex(1);
        dialog->setHookDialog(true);
        dialog->ShowOpenDialog();
        showChosenFile(*dialog);
    });
}

} // namespace pages
