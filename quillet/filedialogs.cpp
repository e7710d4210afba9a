#include <quillet/commondialog.h>
#include "quillet/fileiconcache.h"
#include "quillet/filechooser.h"
#include "quillet/filesortproxy.h"
#include <quillet/functions.h>
#include "quillet/functionsprivate.h"
#include "quillet/shows.h"
#include "quillet/translations.h"
#include <quillet/modal.h>

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>

#include <algorithm>
#include <cstring>
#include <memory>

#include <link.h>

namespace quillet {

namespace {

enum class FileDialogKind { Open, Save };

// Windows common-dialog failure codes that ChooseOpenFile reports.
constexpr int32_t CDERR_INITIALIZATION = 0x0002;

QString describeBadFilter(const QString &filter)
{
    return Texts::tr("The filter \"%1\" is not a list of description|pattern pairs").arg(filter);
}

// Where the dialog opens and the name it suggests, from InitialDirectory and FileName.
struct Suggestion {
    QString directory;
    QString name;
};

Suggestion suggestionFor(const CommonDialog &dialog)
{
    Suggestion suggestion;
    const QString initial = dialog.InitialDirectory();
    // A directory that does not exist here (a Windows path, say) falls back to the current one.
    suggestion.directory = !initial.isEmpty() && QFileInfo(initial).isDir() ? initial : QDir::currentPath();

    // A Windows path suggests its last part; a path of this system also opens its directory.
    const QString name = dialog.FileName().section(QLatin1Char('\\'), -1);
    const QFileInfo info(name);
    if (name.contains(QLatin1Char('/')) && info.dir().exists())
        suggestion.directory = info.absolutePath();
    suggestion.name = info.fileName();
    return suggestion;
}

// Whether a shared object of this name is loaded in the process.
bool libraryLoaded(const char *fileName)
{
    const auto matches = [](dl_phdr_info *info, size_t, void *name) -> int {
        const char *slash = std::strrchr(info->dlpi_name, '/');
        return std::strcmp(slash ? slash + 1 : info->dlpi_name, static_cast<const char *>(name)) == 0 ? 1 : 0;
    };
    return dl_iterate_phdr(matches, const_cast<char *>(fileName)) != 0;
}

// Whether a plain dialog may be the platform's own. Only GTK's is known to keep the contract
// with the component's own checks after it: the portal's always asks its own overwrite
// question for the typed name and ignores InitialDirectory when opening, and other themes'
// dialogs are unknown. GTK's cannot list hidden files on request, and shows no name it
// cannot select in an open dialog.
bool mayBePlatformDialog(FileDialogKind kind, const FileRules &rules, const Suggestion &suggestion)
{
    if (rules.needsQtDialog || !gtkFileDialogInUse())
        return false;
    return kind == FileDialogKind::Save || suggestion.name.isEmpty()
           || QFileInfo(QDir(suggestion.directory), suggestion.name).isFile();
}

// The same filters with each letter of the patterns matching either case (*.[Hh][Tt][Mm]):
// GTK matches patterns in their own case and has no option for any case.
QStringList anyCaseFilters(const QStringList &filters)
{
    QStringList result;
    for (const QString &filter : filters) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        QString patterns;
        for (const QChar c : filter.mid(open)) {
            if (c.isLetter() && c.toLower() != c.toUpper())
                patterns += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
            else
                patterns += c;
        }
        result << filter.left(open) + patterns;
    }
    return result;
}

QString defaultTitle(FileDialogKind kind)
{
    return kind == FileDialogKind::Save ? QFileDialog::tr("Save As") : QFileDialog::tr("Open");
}

QFileDialog::FileMode fileModeFor(const FileRules &rules, FileDialogKind kind)
{
    // A save dialog saves one file, as on Windows, which ignores the flag there.
    if (rules.multiSelect && kind == FileDialogKind::Open)
        return QFileDialog::ExistingFiles;
    if (rules.fileMustExist && !rules.createPrompt)
        return QFileDialog::ExistingFile;
    return QFileDialog::AnyFile;
}

// Qt's own dialog with the icon cache in place of Qt's icon provider, before the files of the
// folder it lists come in (through the event loop). The cache is a child made after the
// dialog's model, so it goes after it.
void useIconCache(QFileDialog &chooser)
{
    class Holder : public QObject {
    public:
        explicit Holder(QFileDialog &chooser) : QObject(&chooser) { chooser.installEventFilter(this); }
        FileIconCache cache;

    private:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                FileIconCache::readNamePatterns();
            }
            return false;
        }
    };
    chooser.setIconProvider(&(new Holder(chooser))->cache);
}

void configure(FileChooser &chooser, const CommonDialog &dialog, FileDialogKind kind, const FileRules &rules,
               const Suggestion &suggestion, const QStringList &filters)
{
    // First: Qt picks the kind of dialog as soon as it is set up. A hooked one is Qt's already.
    if (!mayBePlatformDialog(kind, rules, suggestion))
        chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    if (chooser.testOption(QFileDialog::DontUseNativeDialog)) {
        useIconCache(chooser);
        FileSortProxy::install(chooser);
    }
    // Qt gives its own dialog a title, but hands none to the platform's.
    chooser.setWindowTitle(dialog.Title().isEmpty() ? defaultTitle(kind) : dialog.Title());
    chooser.setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(fileModeFor(rules, kind));
    // The component asks the overwrite question itself, about the name it returns: the
    // platform's dialog would ask about the typed name, before the default extension is
    // added, and Qt's box is no wider than its text, which can cut its caption.
    chooser.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The descriptions already say what they match; Qt would repeat the patterns.
    chooser.setOption(QFileDialog::HideNameFilterDetails, true);
    // Windows filters are written as *.TXT and match any case.
    QDir::Filters listed = chooser.filter() & ~QDir::CaseSensitive;
    if (rules.showHidden)
        listed |= QDir::Hidden;
    chooser.setFilter(listed);

    chooser.setDirectory(suggestion.directory);
    if (!filters.isEmpty()) {
        const QStringList shown =
            chooser.testOption(QFileDialog::DontUseNativeDialog) ? filters : anyCaseFilters(filters);
        chooser.setNameFilters(shown);
        const int32_t index = dialog.FilterIndex();
        chooser.selectNameFilter(shown.at(index >= 1 && index <= shown.size() ? index - 1 : 0));
    }
    chooser.setDefaultSuffix(dialog.DefaultExtension());
    // After the filter: selecting a filter in a save dialog rewrites the suggested name's extension.
    if (!suggestion.name.isEmpty())
        chooser.selectFile(suggestion.name);
}

// Several files come back as the Windows dialog hands them over: the directory, then each
// name, separated by NUL characters.
QString fileNameFor(const QStringList &paths)
{
    if (paths.size() == 1)
        return paths.first();
    QStringList parts{QFileInfo(paths.first()).absolutePath()};
    for (const QString &path : paths)
        parts << QFileInfo(path).fileName();
    return parts.join(QChar(0));
}

// The 1-based index of the filter the user ended on. Qt's widget dialog names the filter
// by its shown text, which hides the patterns, so its type box is asked instead.
int32_t selectedFilterIndex(const QFileDialog &chooser)
{
    if (auto *types = chooser.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        return types->currentIndex() + 1;
    return int32_t(std::max<qsizetype>(chooser.nameFilters().indexOf(chooser.selectedNameFilter()), 0)) + 1;
}

// Shows the dialog the object describes. True when the user chose; then FileName,
// FilterIndex and the selection hold the choice. False on a cancel, leaving them as they were.
bool chooseFiles(CommonDialog &dialog, FileDialogKind kind)
{
    const std::optional<QStringList> filters = nameFiltersFor(dialog.Filter());
    if (!filters)
        throw NumberedError(err::BadArgument, describeBadFilter(dialog.Filter()));
    const FileRules rules = fileRules(dialog.Flags());
    OwnerSession session(dialog.OwnerWindow());

    const Suggestion suggestion = suggestionFor(dialog);
    std::unique_ptr<FileChooser> chooser;
    HookedFileChooser *hooked = nullptr;
    if (dialog.HookDialog()) {
        auto made = std::make_unique<HookedFileChooser>(dialog, session.owner(), rules, suggestion.directory);
        hooked = made.get();
        chooser = std::move(made);
    } else {
        chooser = std::make_unique<FileChooser>(session.owner(), rules, suggestion.directory);
    }
    configure(*chooser, dialog, kind, rules, suggestion, *filters);
    if (hooked)
        hooked->watch();

    QStringList paths;
    for (;;) {
        if (!session.exec(*chooser))
            return false;
        paths = chooser->selectedFiles();
        if (paths.isEmpty())
            return false;
        if (chooser->keepsChoice(paths))
            break;
        // The platform's dialog is gone by now: it comes back where the user left it, as a
        // Windows dialog stays up after a refusal.
        chooser->setDirectory(QFileInfo(paths.first()).absolutePath());
        chooser->selectFile(QFileInfo(paths.first()).fileName());
    }
    setSelectedFiles(dialog, paths);
    dialog.setFileName(fileNameFor(paths));
    if (!filters->isEmpty())
        dialog.setFilterIndex(selectedFilterIndex(*chooser));
    return true;
}

void showFileDialog(CommonDialog &dialog, FileDialogKind kind)
{
    if (!chooseFiles(dialog, kind))
        finishCancelled(dialog);
}

// Passes the events of ChooseOpenFile's own dialog object on to the caller's.
class EventForwarder : public DialogEvents {
public:
    explicit EventForwarder(cCommonDialog &target) : m_target(target) {}
    void DialogClose() override { deliverEvent(m_target, HookEvent::DialogClose, 0); }
    void DialogOK(bool &bCancel) override { bCancel = deliverEvent(m_target, HookEvent::DialogOK, 0) || bCancel; }
    void FileChange(WindowHandle hDlg) override { deliverEvent(m_target, HookEvent::FileChange, hDlg); }
    void FolderChange(WindowHandle hDlg) override { deliverEvent(m_target, HookEvent::FolderChange, hDlg); }
    void InitDIalog(WindowHandle hDlg) override { deliverEvent(m_target, HookEvent::InitDialog, hDlg); }
    void TypeChange(WindowHandle hDlg) override { deliverEvent(m_target, HookEvent::TypeChange, hDlg); }

private:
    cCommonDialog &m_target;
};

} // namespace

std::optional<QStringList> nameFiltersFor(const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() % 2 != 0)
        return std::nullopt;
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" means every file on Windows, names without a dot included. Qt would read it
            // as names with a dot, and in a save dialog would turn TEST.HTM into TEST.*.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            return std::nullopt;
        // Qt reads the patterns from the last parentheses and shows only what precedes them.
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

FileChooser::FileChooser(QWidget *parent, const FileRules &rules, const QString &directory)
    : QFileDialog(parent, QString(), directory), m_rules(rules)
{
}

namespace {

// Ends a modal loop when the dialog finishes or is hidden, whichever comes first.
class ModalLoop : public QObject {
public:
    explicit ModalLoop(QDialog &dialog) : m_dialog(dialog)
    {
        connect(&dialog, &QDialog::finished, this, &ModalLoop::end);
        dialog.installEventFilter(this);
    }
    ~ModalLoop() override { m_dialog.removeEventFilter(this); }

    void run()
    {
        if (!m_ended)
            m_loop.exec(QEventLoop::DialogExec);
    }

private:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            end();
        return false;
    }
    void end()
    {
        m_ended = true;
        m_loop.quit();
    }

    QDialog &m_dialog;
    QEventLoop m_loop;
    bool m_ended = false;
};

} // namespace

int FileChooser::exec()
{
    setResult(QDialog::Rejected);
    ModalLoop loop(*this);
    show();
    loop.run();
    return result();
}

bool FileChooser::isQtDialog() const
{
    return findChild<QListView *>(QStringLiteral("listView")) != nullptr;
}

void FileChooser::accept()
{
    const QStringList files = selectedFiles();
    if (isQtDialog()) {
        if (files.size() == 1 && !confirmChoice(files.first()))
            return;
        if (!inOneDirectory(files)) {
            refuseTwoFolders();
            return;
        }
    }
    QFileDialog::accept();
}

bool FileChooser::keepsChoice(const QStringList &files)
{
    if (isQtDialog())
        return true; // its accept() made the checks while it was up
    if (!inOneDirectory(files)) {
        refuseTwoFolders();
        return false;
    }
    return std::all_of(files.cbegin(), files.cend(), [this](const QString &file) { return confirmChoice(file); });
}

void FileChooser::refuseTwoFolders()
{
    // Several files come back as one directory and their names.
    tell(messageParent(), QMessageBox::Warning, tr("Choose files from one folder only."));
}

// Qt's dialog is up while its choice is checked; the platform's is gone, so the owner takes
// the message.
QWidget *FileChooser::messageParent()
{
    return isQtDialog() ? this : parentWidget();
}

int FileChooser::tell(QWidget *parent, QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                      QMessageBox::StandardButton defaultButton)
{
    MessageBox box(icon, windowTitle(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return execAndReturnFocus(box);
}

bool FileChooser::inOneDirectory(const QStringList &files)
{
    return std::all_of(files.cbegin(), files.cend(), [&files](const QString &file) {
        return QFileInfo(file).absolutePath() == QFileInfo(files.first()).absolutePath();
    });
}

// The checks Qt's dialog does not make, and after the platform's dialog also those Qt's
// makes itself (an existing file to open, the overwrite question); false refuses the name.
bool FileChooser::confirmChoice(const QString &path)
{
    QWidget *parent = messageParent();
    const QFileInfo info(path);
    if (info.isDir())
        return true; // Qt's dialog opens it
    if (info.exists()) {
        if (acceptMode() != AcceptSave || !m_rules.overwritePrompt)
            return true;
        // Qt's own words for it, so that its translations still say them.
        const QString question =
            QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
        return tell(parent, QMessageBox::Warning, question.arg(info.fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    }
    if (m_rules.pathMustExist && !info.dir().exists()) {
        tell(parent, QMessageBox::Warning,
             tr("%1\nPath does not exist.\nCheck the path and try again.").arg(info.absolutePath()));
        return false;
    }
    if (m_rules.createPrompt && fileMode() == AnyFile) {
        return tell(parent, QMessageBox::Question,
                    tr("%1\nThis file does not exist.\nDo you want to create it?").arg(info.fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::Yes;
    }
    if (!isQtDialog() && fileMode() != AnyFile) {
        // GTK's open dialog returns any typed name.
        tell(parent, QMessageBox::Warning, tr("%1\nFile not found.\nCheck the file name and try again.").arg(info.fileName()));
        return false;
    }
    return true;
}

HookedFileChooser::HookedFileChooser(CommonDialog &events, QWidget *parent, const FileRules &rules,
                                     const QString &directory)
    : HookedDialog<FileChooser>(events, parent, rules, directory)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
}

void HookedFileChooser::watch()
{
    if (auto *model = findChild<QFileSystemModel *>()) {
        connect(model, &QFileSystemModel::rootPathChanged, this,
                [this] { raise(HookEvent::FolderChange); });
    }
    if (auto *view = findChild<QListView *>(QStringLiteral("listView"))) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { selectionMayHaveChanged(); });
    }
    connect(this, &QFileDialog::filterSelected, this,
            [this] { raise(HookEvent::TypeChange); });
}

void HookedFileChooser::showEvent(QShowEvent *event)
{
    HookedDialog<FileChooser>::showEvent(event);
    // The folder the dialog opens in counts as the first folder change, as on Windows.
    if (!m_folderAnnounced) {
        m_folderAnnounced = true;
        raise(HookEvent::FolderChange);
    }
}

// Qt re-sorts and re-filters the view without changing what is selected; only a real change counts.
void HookedFileChooser::selectionMayHaveChanged()
{
    QStringList selection;
    if (auto *view = findChild<QListView *>(QStringLiteral("listView"))) {
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            selection << index.data(QFileSystemModel::FilePathRole).toString();
    }
    if (selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    raise(HookEvent::FileChange);
}

void showOpenDialog(CommonDialog &dialog)
{
    showFileDialog(dialog, FileDialogKind::Open);
}

void showSaveDialog(CommonDialog &dialog)
{
    showFileDialog(dialog, FileDialogKind::Save);
}

bool gtkFileDialogInUse()
{
    // Qt names the theme it loaded only in its private API; its plugin in the process says
    // the same. The portal's theme hands file dialogs to the portal even over GTK's.
    return libraryLoaded("libqgtk3.so") && !libraryLoaded("libqxdgdesktopportal.so");
}

void splitMultiSelection(const CommonDialog &dialog, QString &directory, StringArray &names, int32_t &count)
{
    const QStringList &paths = dialog.selectedFiles();
    QStringList fileNames;
    for (const QString &path : paths)
        fileNames << QFileInfo(path).fileName();
    directory = paths.isEmpty() ? QString() : QFileInfo(paths.first()).absolutePath();
    names.assign(1, fileNames);
    count = int32_t(fileNames.size());
}

bool Functions::ChooseOpenFile(QString &fileName, QString &fileTitle, int32_t &fileMustExist, int32_t &multiSelect,
                               int32_t &readOnly, int32_t &hideReadOnly, QString &filter, int32_t &filterIndex,
                               QString &initialDirectory, QString &title, QString &defaultExtension,
                               WindowHandle &owner, int32_t &flags, int32_t &, DialogRef &eventDialog)
{
    requireGuiThread();
    d->extendedError = 0;
    if (!nameFiltersFor(filter)) {
        d->extendedError = CDERR_INITIALIZATION;
        return false;
    }

    CommonDialog dialog;
    dialog.setTitle(title);
    dialog.setInitialDirectory(initialDirectory);
    dialog.setDefaultExtension(defaultExtension);
    dialog.setFilter(filter);
    dialog.setFilterIndex(filterIndex);
    dialog.setFileName(fileName);
    dialog.setOwnerWindow(owner);
    dialog.setFlags(flags | (fileMustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0)
                    | (multiSelect ? OFN_ALLOWMULTISELECT | OFN_EXPLORER : 0) | (readOnly ? OFN_READONLY : 0)
                    | (hideReadOnly ? OFN_HIDEREADONLY : 0));
    // Held for the call: the caller's reference may go with the owner window.
    const DialogRef events = eventDialog;
    std::unique_ptr<EventForwarder> forwarder;
    if (events) {
        forwarder = std::make_unique<EventForwarder>(*events);
        dialog.setHookDialog(events->HookDialog());
        dialog.subscribe(forwarder.get());
    }

    if (!chooseFiles(dialog, FileDialogKind::Open))
        return false;
    fileName = dialog.FileName();
    fileTitle = dialog.selectedFiles().size() == 1 ? QFileInfo(fileName).fileName() : QString();
    filterIndex = dialog.FilterIndex();
    return true;
}

} // namespace quillet
