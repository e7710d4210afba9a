// A folder of a few thousand files in the component's open dialogs, plain and hooked, against
// a bare QFileDialog on the same folder: the same rows in the same order, each with the same
// icon and type name. The component looks icons and types up its own way (a cache per kind of
// file), so files that Qt types by their contents, links, folders and names that several of
// the MIME database's patterns match are among them. With VELMORA_BIGFOLDER_GTK set it runs on
// an X server of its own under GTK's platform theme, as on a GNOME desktop, where Qt's dialog
// draws each MIME type's own icon (and the plain dialog is GTK's, not Qt's).

#include "../e2e/xvfbserver.h"
#include "filetestsupport.h"

#include <quillet/commondialog.h>
#include "quillet/filechooser.h"
#include <quillet/flags.h>
#include <quillet/testing/filedriver.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTreeView>

using namespace quillet;
using namespace quillet::testing;

namespace {

const QString kFilters = QStringLiteral("Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");

// What the dialog shows in one row of its list.
struct Row {
    QString name;
    QString type;
    QString iconName;
    QImage icon;
    bool operator==(const Row &) const = default;
};

QString describe(const Row &row, const Row &other)
{
    return QStringLiteral("%1 (%2, icon \"%3\"%4)")
        .arg(row.name, row.type, row.iconName, row.icon == other.icon ? QString() : QStringLiteral(", drawn otherwise"));
}

// Numbers in names (a natural sort puts 9 before 10), cases, accents, and kinds of file.
QStringList generatedNames()
{
    const QStringList stems{QStringLiteral("IMG_"), QStringLiteral("report "), QStringLiteral("Report-"),
                            QStringLiteral("Übersicht "), QStringLiteral("école"), QStringLiteral("zeta")};
    const QStringList suffixes{QStringLiteral(".jpg"), QStringLiteral(".JPG"), QStringLiteral(".txt"),
                               QStringLiteral(".tar.gz"), QStringLiteral(".pdf"), QStringLiteral(".c"),
                               QStringLiteral(".C"), QStringLiteral(".htm"), QString()};
    QStringList names;
    for (int i = 1; i <= 3000; ++i)
        names << stems.at(i % stems.size()) + QString::number(i) + suffixes.at(i / 5 % suffixes.size());
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("folder %1/").arg(i);
    // Names the C locale and a natural sort put in different orders, and one folder that
    // sorts among the files by name.
    names << QStringLiteral("file2") << QStringLiteral("file10") << QStringLiteral("File1")
          << QStringLiteral("FILE3.txt") << QStringLiteral("a9b") << QStringLiteral("a10b")
          << QStringLiteral("Report/");
    return names;
}

// A folder of the generated names (empty files), and files whose type needs more than their
// name's suffix: contents without a name that says anything, names that whole-name patterns
// match, links.
class BigFolder : public filetest::FileFolder {
public:
    BigFolder() : FileFolder(generatedNames())
    {
        write(QStringLiteral("picture"), "\x89PNG\r\n\x1a\n");
        write(QStringLiteral("picture.txt"), "\x89PNG\r\n\x1a\n");
        write(QStringLiteral("notes"), "some plain text\n");
        write(QStringLiteral("Makefile"), "all:\n");
        write(QStringLiteral("README.txt"), "read me\n");
        write(QStringLiteral("core"), "");
        write(QStringLiteral("libx.so.1"), "");
        write(QStringLiteral("draft.txt~"), "");
        QFile::link(path(QStringLiteral("notes")), path(QStringLiteral("link to notes")));
        QFile::link(path(QStringLiteral("IMG_6.jpg")), path(QStringLiteral("link.jpg")));
        QFile::link(path(QStringLiteral("folder 1")), path(QStringLiteral("link to folder")));
        // Sizes that differ, and some that are the same, for the size column.
        for (int i = 1; i <= 30; ++i)
            write(QStringLiteral("sized %1.dat").arg(i), QByteArray(i * 37 % 11, 'x'));
    }

    // Every entry the dialog lists.
    int entries() const { return int(QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path(name)));
    }
};

QList<Row> rowsShown(const QFileDialog &dialog)
{
    const auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
    const QAbstractItemModel *model = view->model();
    QList<Row> rows;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex name = model->index(row, 0, view->rootIndex());
        const QIcon icon = name.data(Qt::DecorationRole).value<QIcon>();
        rows.append({name.data(QFileSystemModel::FileNameRole).toString(),
                     name.siblingAtColumn(2).data(Qt::DisplayRole).toString(), icon.name(),
                     icon.pixmap(16, 16).toImage()});
    }
    return rows;
}

// The rows once the dialog has listed every entry and sorted them. Qt sorts the list again,
// from the event loop, after each batch the folder comes in: the rows are taken once they have
// stayed the same while the event loop ran for a while.
QList<Row> listedRows(const QFileDialog &dialog, int entries)
{
    QDeadlineTimer deadline(20000);
    QList<Row> rows = rowsShown(dialog);
    for (int unchanged = 0; unchanged < 3 && !deadline.hasExpired();) {
        QTest::qWait(50);
        QList<Row> now = rowsShown(dialog);
        unchanged = now.size() == entries && now == rows ? unchanged + 1 : 0;
        rows = std::move(now);
    }
    if (deadline.hasExpired())
        qWarning("the dialog's list did not settle: %lld of %d entries", qlonglong(rows.size()), entries);
    return rows;
}

// The first row where the two differ, or an empty string.
QString firstDifference(const QList<Row> &shown, const QList<Row> &bare)
{
    for (qsizetype row = 0; row < std::min(shown.size(), bare.size()); ++row) {
        if (!(shown.at(row) == bare.at(row)))
            return QStringLiteral("row %1: %2, the bare dialog shows %3")
                .arg(row)
                .arg(describe(shown.at(row), bare.at(row)), describe(bare.at(row), shown.at(row)));
    }
    if (shown.size() != bare.size())
        return QStringLiteral("%1 rows, the bare dialog shows %2").arg(shown.size()).arg(bare.size());
    return QString();
}

// How the list is sorted: by a column of the Detail view, in an order.
struct Sorting {
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// The rows once listed and then sorted as a click on a header of the Detail view sorts them
// (a click sets the header's sort indicator, which sorts the view's model).
QList<Row> sortedRows(QFileDialog &dialog, int entries, Sorting sorting)
{
    if (sorting.column == 0 && sorting.order == Qt::AscendingOrder)
        return listedRows(dialog, entries);
    listedRows(dialog, entries);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.findChild<QTreeView *>(QStringLiteral("treeView"))->header()->setSortIndicator(sorting.column, sorting.order);
    return listedRows(dialog, entries);
}

QList<Row> rowsOfComponent(const BigFolder &folder, bool hooked, Sorting sorting = {})
{
    CommonDialog dialog;
    dialog.setHookDialog(hooked);
    dialog.setFlags(OFN_FILEMUSTEXIST);
    dialog.setInitialDirectory(folder.path());
    dialog.setFilter(kFilters);
    dialog.setFilterIndex(2);
    QList<Row> rows;
    whenFileDialogAppears([&](QFileDialog *shown) {
        rows = sortedRows(*shown, folder.entries(), sorting);
        pressCancel(shown);
    });
    dialog.ShowOpenDialog();
    return rows;
}

QList<Row> rowsOfBareDialog(const BigFolder &folder, Sorting sorting = {})
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setDirectory(folder.path());
    dialog.setNameFilters({QStringLiteral("Text files (*.TXT)"), QStringLiteral("All Files (*)")});
    dialog.selectNameFilter(QStringLiteral("All Files (*)"));
    dialog.show();
    return sortedRows(dialog, folder.entries(), sorting);
}

// The default locale for a test's life: Qt's file model collates names in it.
class LocaleScope {
public:
    explicit LocaleScope(const QString &name) : m_previous(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

class TestBigFolder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameRowsAsBareDialog_data();
    void sameRowsAsBareDialog();
    void clickedFilesAreChosen_data();
    void clickedFilesAreChosen();
    void newFolderIsNamedAndSorted();

private:
    BigFolder m_folder;
};

void TestBigFolder::initTestCase()
{
    if (qEnvironmentVariableIsSet("VELMORA_BIGFOLDER_GTK") && !gtkFileDialogInUse())
        QSKIP("the gtk3 platform theme did not load (package qt6-gtk-platformtheme)");
    QCOMPARE(rowsOfBareDialog(m_folder).size(), m_folder.entries());
    // The component reads what its cache needs once its first dialog is up; until then it
    // hands every file to Qt. A first dialog here lets the rows below come from the cache.
    rowsOfComponent(m_folder, true);
}

void TestBigFolder::sameRowsAsBareDialog_data()
{
    QTest::addColumn<bool>("hooked");
    // The C locale compares folded codes; a real one collates, numbers by value.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    const auto up = Qt::AscendingOrder, down = Qt::DescendingOrder;
    QTest::newRow("plain") << false << "C" << 0 << up;
    QTest::newRow("hooked") << true << "C" << 0 << up;
    QTest::newRow("plain, natural order") << false << "en_US" << 0 << up;
    QTest::newRow("hooked, natural order") << true << "en_US" << 0 << up;
    QTest::newRow("names descending") << false << "en_US" << 0 << down;
    QTest::newRow("by size") << true << "en_US" << 1 << up;
    QTest::newRow("by size descending") << false << "C" << 1 << down;
    QTest::newRow("by type") << false << "en_US" << 2 << up;
    QTest::newRow("by date descending") << true << "en_US" << 3 << down;
}

void TestBigFolder::sameRowsAsBareDialog()
{
    QFETCH(bool, hooked);
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    if (!hooked && gtkFileDialogInUse())
        QSKIP("the plain dialog is GTK's own here");
    const LocaleScope scope(locale);
    const QList<Row> shown = rowsOfComponent(m_folder, hooked, {column, order});
    const QString difference = firstDifference(shown, rowsOfBareDialog(m_folder, {column, order}));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A click picks the row it lands on, wherever the sort has put it.
void TestBigFolder::clickedFilesAreChosen_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file") << true << QStringList{QStringLiteral("file10")};
    QTest::newRow("several files") << false << QStringList{QStringLiteral("File1"), QStringLiteral("file2"), QStringLiteral("a10b")};
}

void TestBigFolder::clickedFilesAreChosen()
{
    QFETCH(bool, hooked);
    QFETCH(QStringList, names);
    if (!hooked && gtkFileDialogInUse())
        QSKIP("the plain dialog is GTK's own here");
    const LocaleScope scope(QStringLiteral("en_US"));
    CommonDialog dialog;
    dialog.setHookDialog(hooked);
    dialog.setFlags(OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_EXPLORER);
    dialog.setInitialDirectory(m_folder.path());
    selectFiles(names);
    dialog.ShowOpenDialog();
    QStringList expected;
    for (const QString &name : names)
        expected << m_folder.path(name);
    QStringList chosen = dialog.selectedFiles();
    chosen.sort();
    expected.sort();
    QCOMPARE(chosen, expected);
}

// The dialog's New Folder button makes a folder and opens its name for editing; what is typed
// renames it through the list's model. Last: it leaves the folder in the fixture's files.
void TestBigFolder::newFolderIsNamedAndSorted()
{
    const QString name = QStringLiteral("Folder 5b");
    QList<Row> shown;
    CommonDialog dialog;
    dialog.setHookDialog(true);
    dialog.setInitialDirectory(m_folder.path());
    whenFileDialogAppears([&](QFileDialog *chooser) {
        listedRows(*chooser, m_folder.entries());
        chooser->findChild<QAbstractButton *>(QStringLiteral("newFolderButton"))->click();
        // The list's editor, not the file name box, takes the keyboard.
        const auto editor = [chooser] {
            auto *edit = qobject_cast<QLineEdit *>(chooser->focusWidget());
            return edit && edit->objectName() != QLatin1String("fileNameEdit") ? edit : nullptr;
        };
        if (QTest::qWaitFor([&] { return editor() != nullptr; }, 5000)) {
            editor()->selectAll();
            QTest::keyClicks(editor(), name);
            QTest::keyClick(editor(), Qt::Key_Return);
        }
        shown = listedRows(*chooser, m_folder.entries());
        pressCancel(chooser);
    });
    dialog.ShowOpenDialog();
    QVERIFY(QFileInfo(m_folder.path(name)).isDir());
    const QString difference = firstDifference(shown, rowsOfBareDialog(m_folder));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

int main(int argc, char **argv)
{
    filetest::prepareEnvironment();
    e2e::XvfbServer server;
    if (qEnvironmentVariableIsSet("VELMORA_BIGFOLDER_GTK")) {
        if (!server.startForQt(QDir::currentPath().toStdString() + "/xvfb-bigfolder.log", "quillet_bigfolder"))
            return EXIT_FAILURE;
        qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    }
    // The application goes before the server does.
    QApplication application(argc, argv);
    TestBigFolder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bigfolder.moc"
