// The component's open dialogs, plain and hooked, on a folder of 100,000 files, against a bare
// QFileDialog set up the same way, side by side in one run. For each dialog: the time from the
// click to the first paint, and to the first paint that shows the whole folder in its final
// sorted order; the longest stall of the event loop while the dialog is up; and the longest
// stall once the user cancels it. Targets: the sorted list within 0.7 times the bare dialog's
// time, no stall longer than 100 ms, the same order as the bare dialog.
//
//   bench_filedialogs [rounds]      (5 unless told; run it from a Release build)
//
// To profile one dialog: bench_filedialogs --make FOLDER, then, with a DISPLAY,
// perf record bench_filedialogs --one bare|plain|hooked FOLDER; --trace in place of --one
// also prints every event delivery of 20 ms or more, by receiver and event type.
//
// Every dialog opens in a fresh process of its own, as a user's first dialog does (the MIME
// database, the icon theme and the collator are not loaded yet), on an Xvfb server of the
// benchmark's own; the three take turns in an order that rotates from round to round, after
// one round that is not counted. The stall is a 4 ms timer's lateness: the longest time the
// event loop did not run it. The locale is en_US.UTF-8, where Qt's order is a natural sort.

#include <quillet/ccommondialog.h>
#include <quillet/commondialog.h>
#include "tests/e2e/xvfbserver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kFiles = 100000;
constexpr int kFolders = 50;
constexpr int kTickMs = 4;
// How long the dialog stays up after the sorted list, to catch work that comes after it.
constexpr int kSettleMs = 1000;

const QString kFilter = QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*");
const QStringList kKinds{QStringLiteral("bare"), QStringLiteral("plain"), QStringLiteral("hooked")};

// Names as a big folder holds them: numbers without leading zeros (so that a natural sort
// differs from a plain one), mixed case, accents, and a few kinds of file. Each number is
// used once, so that no two names collate equal.
QStringList folderNames()
{
    const QStringList stems{QStringLiteral("IMG_"),    QStringLiteral("Report "), QStringLiteral("report-"),
                            QStringLiteral("Übersicht "), QStringLiteral("école "), QStringLiteral("Zeta"),
                            QStringLiteral("alpha"),   QStringLiteral("DSC"),     QStringLiteral("notes_"),
                            QStringLiteral("Ñandú "),  QStringLiteral("scan "),   QStringLiteral("Budget 2024-")};
    const QStringList suffixes{QStringLiteral(".jpg"), QStringLiteral(".JPG"), QStringLiteral(".txt"),
                               QStringLiteral(".pdf"), QStringLiteral(".HTM"), QStringLiteral(".png"),
                               QStringLiteral(".cpp"), QStringLiteral(".tar.gz"), QStringLiteral(".odt"),
                               QStringLiteral(".mp3"), QStringLiteral(".log"),  QString()};
    std::vector<int> numbers(kFiles);
    for (int i = 0; i < kFiles; ++i)
        numbers[size_t(i)] = i + 1;
    QRandomGenerator random(22);
    std::shuffle(numbers.begin(), numbers.end(), random);
    QStringList names;
    for (int i = 0; i < kFiles; ++i)
        names << stems.at(i % stems.size()) + QString::number(numbers[size_t(i)]) + suffixes.at(i / 7 % suffixes.size());
    return names;
}

QStringList folderDirectories()
{
    QStringList names;
    for (int i = 1; i <= kFolders; ++i)
        names << QStringLiteral("Folder %1").arg(i);
    return names;
}

// Qt's dialog lists folders first, then the names in the locale's natural order.
QStringList expectedOrder(QStringList files, QStringList folders)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto less = [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; };
    std::sort(files.begin(), files.end(), less);
    std::sort(folders.begin(), folders.end(), less);
    return folders + files;
}

void makeFolder(const QString &path)
{
    for (const QString &name : folderDirectories())
        QDir(path).mkdir(name);
    for (const QString &name : folderNames()) {
        const int fd = ::open(QFile::encodeName(path + QLatin1Char('/') + name).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            qFatal("cannot create the files");
        ::close(fd);
    }
}

// ---- One dialog, in a process of its own ----

class Quiet : public quillet::DialogEvents {
public:
    void DialogClose() override {}
    void DialogOK(bool &) override {}
    void FileChange(quillet::WindowHandle) override {}
    void FolderChange(quillet::WindowHandle) override {}
    void InitDIalog(quillet::WindowHandle) override {}
    void TypeChange(quillet::WindowHandle) override {}
};

// What one dialog measured, in milliseconds from the click.
struct Run {
    double firstPaint = -1;
    double sorted = -1;
    double openStall = 0;
    double closeStall = 0;
    QString order;
};

// Watches the event loop and the dialog's views from a timer and from the views' paints.
class Watch : public QObject {
public:
    explicit Watch(const QStringList &expected) : m_expected(expected)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(kTickMs);
        connect(&m_tick, &QTimer::timeout, this, &Watch::tick);
    }

    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_tick.start();
        qApp->installEventFilter(this);
    }
    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    bool closed() const { return m_closeAsked >= 0 && now() > m_closeEnded + 500; }
    void dialogReturned() { m_closeEnded = now(); }

    Run run;

private:
    QFileDialog *dialog() const { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }

    void tick()
    {
        const double at = now();
        const double late = at - m_lastTick - kTickMs;
        m_lastTick = at;
        if (m_closeAsked >= 0)
            run.closeStall = std::max(run.closeStall, late);
        else
            run.openStall = std::max(run.openStall, late);
        if (run.sorted >= 0 && m_closeAsked < 0 && at > run.sorted + kSettleMs) {
            if (QFileDialog *shown = dialog()) {
                run.order = orderShown(*shown);
                // The check above is the benchmark's own work: the closing starts after it.
                m_closeAsked = m_lastTick = now();
                shown->reject();
            }
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || run.sorted >= 0 || !watched->isWidgetType())
            return false;
        QFileDialog *shown = dialog();
        if (!shown || static_cast<QWidget *>(watched)->window() != shown)
            return false;
        if (run.firstPaint < 0)
            run.firstPaint = now();
        if (QAbstractItemView *view = viewOf(watched); view && looksSorted(*view))
            run.sorted = now();
        return false;
    }

    static QAbstractItemView *viewOf(QObject *viewport)
    {
        auto *view = qobject_cast<QAbstractItemView *>(viewport->parent());
        return view && view->viewport() == viewport ? view : nullptr;
    }

    static QString nameAt(const QAbstractItemView &view, int row)
    {
        return view.model()->index(row, 0, view.rootIndex()).data(QFileSystemModel::FileNameRole).toString();
    }

    // Every row there and a thousand of them, evenly spread, where they belong: cheap enough
    // to ask at every paint. The whole order is compared once the time is taken.
    bool looksSorted(const QAbstractItemView &view) const
    {
        const int rows = view.model()->rowCount(view.rootIndex());
        if (rows != m_expected.size())
            return false;
        for (int row = 0; row < rows; row += rows / 1000) {
            if (nameAt(view, row) != m_expected.at(row))
                return false;
        }
        return nameAt(view, rows - 1) == m_expected.last();
    }

    QString orderShown(const QFileDialog &shown) const
    {
        for (QAbstractItemView *view : shown.findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || view->model()->rowCount(view->rootIndex()) != m_expected.size())
                continue;
            for (int row = 0; row < m_expected.size(); ++row) {
                if (nameAt(*view, row) != m_expected.at(row))
                    return QStringLiteral("differs-at-row-%1").arg(row);
            }
            return QStringLiteral("same");
        }
        return QStringLiteral("no-full-view");
    }

    QStringList m_expected;
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_lastTick = 0;
    double m_closeAsked = -1;
    double m_closeEnded = 1e18;
};

std::function<void()> dialogOf(const QString &kind, const QString &folder)
{
    if (kind == QLatin1String("bare")) {
        return [folder] {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setWindowTitle(QStringLiteral("Choose Text FIle"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
            dialog.setDirectory(folder);
            const QStringList filters{QStringLiteral("Internet documents (*.HTM) (*.HTM)"),
                                      QStringLiteral("Text files (*.TXT) (*.TXT)"),
                                      QStringLiteral("All Files (*.*) (*)")};
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.last());
            dialog.exec();
        };
    }
    return [kind, folder] {
        Quiet quiet;
        quillet::CommonDialog dialog;
        if (kind == QLatin1String("hooked")) {
            dialog.setHookDialog(true);
            dialog.subscribe(&quiet);
        }
        dialog.setTitle(QStringLiteral("Choose Text FIle"));
        dialog.setFlags(0x1800);
        dialog.setInitialDirectory(folder);
        dialog.setFilter(kFilter);
        dialog.setFilterIndex(3);
        dialog.ShowOpenDialog();
    };
}

// Prints each event delivery of 20 ms or more on the GUI thread: which object and which event
// (a queued call is a MetaCall, a 0 ms timer a Timer to the QTimer that runs it), and when the
// model inserts rows, sorts (between the layout signals) and has loaded a folder.
class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_clock.isValid())
            m_clock.start();
        if (auto *model = qobject_cast<QFileSystemModel *>(receiver); model && !m_models.contains(model))
            traceSignalsOf(model);
        // Taken before: the receiver may be gone after.
        const char *className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const int type = event->type();
        const double start = now();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (now() - start >= 20 && QThread::currentThread() == thread()) {
            std::fprintf(stderr, "trace: at %8.1f ms, %7.1f ms: %s \"%s\" event %d, depth %d\n", start, now() - start,
                         className, qPrintable(name), type, m_depth);
        }
        return result;
    }

private:
    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    void traceSignalsOf(QFileSystemModel *model)
    {
        m_models << model;
        const auto note = [this](const char *what) {
            return [this, what] { std::fprintf(stderr, "trace: at %8.1f ms %s\n", now(), what); };
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, note("rowsInserted"));
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, note("layoutAboutToBeChanged"));
        connect(model, &QAbstractItemModel::layoutChanged, this, note("layoutChanged"));
        connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
            std::fprintf(stderr, "trace: at %8.1f ms directoryLoaded %s\n", now(), qPrintable(path));
        });
    }

    QElapsedTimer m_clock;
    int m_depth = 0;
    QList<QObject *> m_models;
};

int runOne(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    std::unique_ptr<QApplication> application(qstrcmp(argv[1], "--trace") == 0 ? new TracingApplication(argc, argv)
                                                                                 : new QApplication(argc, argv));
    QApplication &app = *application;
    const QString kind = QString::fromLocal8Bit(argv[2]), folder = QString::fromLocal8Bit(argv[3]);
    const QStringList expected = expectedOrder(folderNames(), folderDirectories());

    Watch watch(expected);
    const std::function<void()> show = dialogOf(kind, folder);
    QTimer::singleShot(100, [&] {
        watch.start();
        show();
        watch.dialogReturned();
    });
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (watch.closed() || watch.now() > 120000)
            app.quit();
    });
    done.start(50);
    app.exec();

    const Run &run = watch.run;
    std::printf("%.1f %.1f %.1f %.1f %s\n", run.firstPaint, run.sorted, run.openStall, run.closeStall,
                run.order.isEmpty() ? "unsorted" : qPrintable(run.order));
    return 0;
}

// ---- The rounds ----

std::optional<Run> runInChild(const QString &kind, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), kind, folder});
    if (!child.waitForFinished(180000) || child.exitCode() != 0)
        return std::nullopt;
    QTextStream line(child.readAllStandardOutput());
    Run run;
    line >> run.firstPaint >> run.sorted >> run.openStall >> run.closeStall >> run.order;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString range(const std::vector<double> &values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1-%2").arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    if (argc == 4 && (qstrcmp(argv[1], "--one") == 0 || qstrcmp(argv[1], "--trace") == 0))
        return runOne(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--make") == 0) {
        makeFolder(QString::fromLocal8Bit(argv[2]));
        return 0;
    }

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir home;
    e2e::XvfbServer server;
    if (!server.startForQt(home.filePath(QStringLiteral("xvfb.log")).toStdString(), "bench_filedialogs"))
        return 1;
    // Qt's dialog keeps its settings (last folder, view mode, column widths) in the user's home.
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);

    QTemporaryDir folder;
    makeFolder(folder.path());
    QTextStream out(stdout);
    out << "bench_filedialogs: " << kFiles << " files and " << kFolders << " folders, " << rounds
        << " rounds on Xvfb " << QString::fromStdString(server.display()) << ", medians in ms" << Qt::endl;

    std::map<QString, std::vector<Run>> runs;
    for (int round = -1; round < rounds; ++round) {
        for (int turn = 0; turn < kKinds.size(); ++turn) {
            const QString &kind = kKinds.at((std::max(round, 0) + turn) % kKinds.size());
            const std::optional<Run> run = runInChild(kind, folder.path());
            if (!run) {
                std::fprintf(stderr, "bench_filedialogs: the %s dialog did not finish\n", qPrintable(kind));
                return 1;
            }
            if (round >= 0)
                runs[kind].push_back(*run);
        }
    }

    const auto figures = [&runs](const QString &kind, double Run::*field) {
        std::vector<double> values;
        for (const Run &run : runs[kind])
            values.push_back(run.*field);
        return values;
    };
    const double bareSorted = median(figures(kKinds.first(), &Run::sorted));
    const auto ms = [](double value) { return QString::number(value, 'f', 0); };
    for (const QString &kind : kKinds) {
        const std::vector<double> sorted = figures(kind, &Run::sorted);
        QStringList orders;
        for (const Run &run : runs[kind])
            orders << run.order;
        orders.removeDuplicates();
        out << kind << ": first paint " << ms(median(figures(kind, &Run::firstPaint))) << ", sorted list "
            << ms(median(sorted)) << " (" << range(sorted) << "), " << QString::number(median(sorted) / bareSorted, 'f', 2)
            << "x the bare dialog (target 0.7x); longest stall while up " << ms(median(figures(kind, &Run::openStall)))
            << " (" << range(figures(kind, &Run::openStall)) << "), on closing "
            << ms(median(figures(kind, &Run::closeStall))) << " (" << range(figures(kind, &Run::closeStall))
            << ") (target 100 each); order: " << orders.join(QLatin1Char(',')) << Qt::endl;
    }
    return 0;
}
