// Time to first paint of a hooked open dialog on a directory of 10,000 files, against a bare
// QFileDialog on the same directory in the same run. Target: within 1.2 times the bare dialog.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_hookedopen [rounds]

#include <quillet/ccommondialog.h>
#include <quillet/commondialog.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Runs each dialog through its own modal event loop and lets an application-wide event filter end
// it. main fills a temporary directory, then passes two callables, one per kind of dialog, to
// timeToFirstPaint. That installs a new FirstPaint, starts its clock and blocks in the callable
// until the filter has seen a paint and queued a reject. The samples from alternating rounds are
// reduced to medians and printed as a ratio.
constexpr int kFiles = 10000;

// Ends the timing at the first paint of the modal dialog (its window or a widget on it)
// and closes the dialog from the event loop.
class FirstPaint : public QObject {
public:
    // Stays -1 until a paint of the dialog is seen, so it also tells eventFilter whether the
    // timing is over.
    qint64 elapsedNs = -1;
    QElapsedTimer clock;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once a time is recorded, later paints are ignored, so the dialog is rejected only once.
        if (elapsedNs >= 0 || event->type() != QEvent::Paint)
            return false;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        // The filter sits on the application and sees events for every object, so paints of other
        // windows must be ruled out.
        const bool ofDialog = watched == dialog->windowHandle()
                              || (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == dialog);
        if (ofDialog) {
            elapsedNs = clock.nsecsElapsed();
            // Queued, because the dialog is still in the middle of handling its paint; the reject
            // runs when control is back in its event loop.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        // False lets the paint go on to its receiver.
        return false;
    }
};

class Quiet : public quillet::DialogEvents {
public:
    void DialogClose() override {}
    void DialogOK(bool &) override {}
    void FileChange(quillet::WindowHandle) override {}
    void FolderChange(quillet::WindowHandle) override {}
    void InitDIalog(quillet::WindowHandle) override {}
    void TypeChange(quillet::WindowHandle) override {}
};

qint64 timeToFirstPaint(const std::function<void()> &show)
{
    FirstPaint watch;
    qApp->installEventFilter(&watch);
    // The clock starts before the callable, so building and configuring the dialog count towards
    // the time.
    watch.clock.start();
    show();
    qApp->removeEventFilter(&watch);
    return watch.elapsedNs;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: of 4 samples, index 2, the third smallest.
double median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : double(values[values.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which is when Qt reads the variable.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and is raised to 1 round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QTemporaryDir dir;
    for (int i = 0; i < kFiles; ++i) {
        // Zero-padded to five digits: file00000.txt to file09999.txt.
        QFile file(dir.filePath(QStringLiteral("file%1.txt").arg(i, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create the files");
    }

    const auto bare = [&] {
        QFileDialog dialog;
        // Keeps the dialog made of Qt widgets, whose paint events the filter can see.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(dir.path());
        dialog.exec();
    };
    Quiet quiet;
    const auto hooked = [&] {
        quillet::CommonDialog dialog;
        dialog.setHookDialog(true);
        dialog.subscribe(&quiet);
        dialog.setTitle(QStringLiteral("Choose Text FIle"));
        dialog.setFlags(0x1800);
        dialog.setInitialDirectory(dir.path());
        dialog.setFilter(QStringLiteral("Internet documents (*.HTM)|*.HTM|Text files (*.TXT)|*.TXT|All Files (*.*)|*.*"));
        dialog.setFilterIndex(3);
        dialog.ShowOpenDialog();
    };

    timeToFirstPaint(bare); // warm the file system cache and Qt's first-use costs
    timeToFirstPaint(hooked);
    std::vector<qint64> bareTimes, hookedTimes;
    for (int round = 0; round < rounds; ++round) {
        bareTimes.push_back(timeToFirstPaint(bare));
        hookedTimes.push_back(timeToFirstPaint(hooked));
    }

    const double bareMs = median(bareTimes) / 1e6, hookedMs = median(hookedTimes) / 1e6;
    QTextStream out(stdout);
    out << "files: " << kFiles << ", rounds: " << rounds << "\n"
        << "bare QFileDialog, median ms to first paint: " << bareMs << "\n"
        << "hooked open dialog, median ms to first paint: " << hookedMs << "\n"
        << "ratio hooked/bare: " << (bareMs > 0 ? hookedMs / bareMs : 0.0) << " (target <= 1.2)\n";
    // The target is only printed; a missed one does not change the exit code.
    return 0;
}
