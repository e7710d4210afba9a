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

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>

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

QList<Row> rowsOfComponent(const BigFolder &folder, bool hooked)
{
    CommonDialog dialog;
    dialog.setHookDialog(hooked);
    dialog.setFlags(OFN_FILEMUSTEXIST);
    dialog.setInitialDirectory(folder.path());
    dialog.setFilter(kFilters);
    dialog.setFilterIndex(2);
    QList<Row> rows;
    whenFileDialogAppears([&](QFileDialog *shown) {
        rows = listedRows(*shown, folder.entries());
        pressCancel(shown);
    });
    dialog.ShowOpenDialog();
    return rows;
}

QList<Row> rowsOfBareDialog(const BigFolder &folder)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setDirectory(folder.path());
    dialog.setNameFilters({QStringLiteral("Text files (*.TXT)"), QStringLiteral("All Files (*)")});
    dialog.selectNameFilter(QStringLiteral("All Files (*)"));
    dialog.show();
    return listedRows(dialog, folder.entries());
}

} // namespace

class TestBigFolder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameRowsAsBareDialog_data();
    void sameRowsAsBareDialog();

private:
    BigFolder m_folder;
    QList<Row> m_bare;
};

void TestBigFolder::initTestCase()
{
    if (qEnvironmentVariableIsSet("VELMORA_BIGFOLDER_GTK") && !gtkFileDialogInUse())
        QSKIP("the gtk3 platform theme did not load (package qt6-gtk-platformtheme)");
    m_bare = rowsOfBareDialog(m_folder);
    QCOMPARE(m_bare.size(), m_folder.entries());
    // The component reads what its cache needs once its first dialog is up; until then it
    // hands every file to Qt. A first dialog here lets the rows below come from the cache.
    rowsOfComponent(m_folder, true);
}

void TestBigFolder::sameRowsAsBareDialog_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::newRow("plain") << false;
    QTest::newRow("hooked") << true;
}

void TestBigFolder::sameRowsAsBareDialog()
{
    QFETCH(bool, hooked);
    if (!hooked && gtkFileDialogInUse())
        QSKIP("the plain dialog is GTK's own here");
    const QList<Row> shown = rowsOfComponent(m_folder, hooked);
    const QString difference = firstDifference(shown, m_bare);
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
