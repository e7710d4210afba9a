// The Contents box (toolkit::MultiLineTextBox) opening a 64 MiB file, against a bare
// QPlainTextEdit of the same size in the same run, for the four shapes of bench/benchshapes.h.
// Each measure runs in a fresh process of its own, so that one's memory is not another's,
// offscreen (bench_open times the same through the real window on an X server).
//
//   bench_textbox [directory]     (default: the system's temporary directory)
//
// Measured: from the read of the file until the box has painted its text (the page's
// QuickFileRead and setText; for the bare widget readAll, fromUtf8 and setPlainText), then
// the first and the tenth key typed at the start of the text (and, in other boxes, at its
// end), each until painted, and the resident memory held then, over the window before the
// file was read. Beside it, read() of the file's bytes from the page cache, into a warm
// buffer and into a fresh one, and the page's QuickFileRead alone, in turn. For the box, on
// the short lines, also the peak memory after a sequence of big edits: the text copied and
// pasted four times at its end, three rounds of select all, delete and paste, and twenty
// undos.
// Targets: shown within 2x the read() into a fresh buffer; each key within a frame (16 ms);
// memory held at most the bare QPlainTextEdit's for the same text (or what it held when it
// was stopped unfinished).

#include "benchshapes.h"
#include "benchsupport.h"

#include "pages/file/quickfile.h"
#include "toolkit/multilinetextbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::millisecondsOf;

constexpr int ReadRounds = 7;
constexpr int BoxRounds = 5;
constexpr int BareRounds = 3;
// A bare QPlainTextEdit lays out a long line in time that grows with the square of its
// length: past this it is not waited for.
constexpr int BareTimeoutSeconds = 30;
constexpr double FrameMs = 16.0;
// The size of the Contents box in the window, in pixels at 96 dpi.
const QSize BoxSize(437, 293);

// --- One measure, in a process of its own ---

// Waits until the widget's viewport has painted once more.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    void waitForPaint()
    {
        const int seen = m_paints;
        while (m_paints == seen)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

// One box ("box"; "box-end" types its keys at the end of the text; "edits") or bare widget
// ("bare") in a window of its own, offscreen. Says
// the resident memory before the read at once, so that a run stopped for taking too long can
// still say what it held; then "shown first-key tenth-key held" in milliseconds and KiB, and
// for "edits" the peak and the resident memory after the sequence of big edits.
int measureOne(const QString &kind, const QString &path)
{
    QWidget window;
    window.resize(BoxSize);
    QAbstractScrollArea *widget = nullptr;
    toolkit::MultiLineTextBox *box = nullptr;
    std::function<void()> open;
    if (kind != QLatin1String("bare")) {
        box = new toolkit::MultiLineTextBox(&window);
        // The page's read is a temporary: the box is left holding the text alone.
        open = [box, path] { box->setText(pages::QuickFileRead(path)); };
        widget = box;
    } else {
        // Set up as the box was before it laid out its own rows.
        auto *edit = new QPlainTextEdit(&window);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        open = [edit, path] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                edit->setPlainText(QString::fromUtf8(file.readAll()));
        };
        widget = edit;
    }
    widget->setGeometry(QRect(QPoint(0, 0), BoxSize));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    widget->setFocus();
    PaintWatch watch(widget->viewport());
    QCoreApplication::processEvents();
    const long before = bench::statusKiB("VmRSS");
    std::printf("%ld\n", before);
    std::fflush(stdout);

    const double shown = millisecondsOf([&] {
        open();
        watch.waitForPaint();
    });
    const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return millisecondsOf([&] {
            QTest::keyClick(widget, key, modifiers);
            watch.waitForPaint();
        });
    };
    if (kind == QLatin1String("box-end"))
        key(Qt::Key_End, Qt::ControlModifier);
    const double first = key(Qt::Key_X);
    double tenth = 0;
    for (int typed = 2; typed <= 10; ++typed)
        tenth = key(Qt::Key_X);
    std::printf("%.3f %.3f %.3f %ld\n", shown, first, tenth, bench::statusKiB("VmRSS"));
    if (kind == QLatin1String("edits")) {
        const long editsBefore = bench::statusKiB("VmRSS");
        box->selectAll();
        box->copy();
        key(Qt::Key_End, Qt::ControlModifier);
        for (int paste = 0; paste < 4; ++paste)
            box->paste();
        for (int round = 0; round < 3; ++round) {
            box->selectAll();
            key(Qt::Key_Delete);
            box->paste();
        }
        for (int undo = 0; undo < 20; ++undo)
            box->undo();
        QCoreApplication::processEvents();
        std::printf("%ld %ld %ld\n", editsBefore, bench::statusKiB("VmHWM"), bench::statusKiB("VmRSS"));
    }
    return 0;
}

// --- The comparison ---

struct Measure {
    bool finished = false;
    double shown = 0, firstKey = 0, tenthKey = 0; // in ms, when finished
    double heldMiB = 0;                           // when finished, or when stopped
    // For "edits": the process's resident memory before the edits, its peak and what it held after them.
    double editsBeforeMiB = 0, editsPeakMiB = 0, editsAfterMiB = 0;
};

std::optional<Measure> measureInChild(const char *kind, const QString &path, int timeoutSeconds)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::fromLatin1(kind), path});
    long before = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (before < 0 && Clock::now() < deadline && child.waitForReadyRead(1000)) {
        if (child.canReadLine())
            before = std::stol(child.readLine().toStdString());
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (before >= 0 && !child.waitForFinished(int(std::max<qint64>(left, 1)))) {
        const long stoppedAt = bench::statusKiB("VmRSS", std::to_string(child.processId()));
        child.kill();
        child.waitForFinished();
        return Measure{false, 0, 0, 0, (stoppedAt - before) / 1024.0};
    }
    Measure measure{true};
    long after = 0, editsBefore = 0, editsPeak = 0, editsAfter = 0;
    const QByteArray output = child.readAllStandardOutput();
    const int read = std::sscanf(output.constData(), "%lf %lf %lf %ld %ld %ld %ld", &measure.shown, &measure.firstKey,
                                 &measure.tenthKey, &after, &editsBefore, &editsPeak, &editsAfter);
    if (before < 0 || child.exitCode() != 0 || read < 4)
        return std::nullopt;
    measure.heldMiB = (after - before) / 1024.0;
    measure.editsBeforeMiB = editsBefore / 1024.0;
    measure.editsPeakMiB = editsPeak / 1024.0;
    measure.editsAfterMiB = editsAfter / 1024.0;
    return measure;
}

// The median of each figure over the rounds, or the first round that did not finish.
std::optional<Measure> measure(const char *kind, const QString &path, int rounds, int timeoutSeconds)
{
    std::vector<double> shown, first, tenth, held;
    for (int round = 0; round < rounds; ++round) {
        const auto one = measureInChild(kind, path, timeoutSeconds);
        if (!one || !one->finished)
            return one;
        shown.push_back(one->shown);
        first.push_back(one->firstKey);
        tenth.push_back(one->tenthKey);
        held.push_back(one->heldMiB);
    }
    Measure result{true, median(shown), median(first), median(tenth), median(held)};
    return result;
}

const char *withinAFrame(double ms) { return ms <= FrameMs ? "met" : "MISSED"; }

void benchmark(const bench::Shape &shape, const QString &directory, bool edits)
{
    const QString path = directory + QStringLiteral("/shape.txt");
    if (!bench::writeShape(shape, path)) {
        std::printf("%s: cannot write %s\n", shape.name, qPrintable(path));
        return;
    }
    std::vector<double> warm, fresh, quick;
    bench::PlainRead plainRead;
    const QByteArray name = QFile::encodeName(path);
    for (int round = 0; round < ReadRounds; ++round) {
        bench::inTurn(round, {
            [&] { warm.push_back(millisecondsOf([&] { plainRead(name, bench::PlainRead::Warm); })); },
            [&] { fresh.push_back(millisecondsOf([&] { plainRead(name, bench::PlainRead::Fresh); })); },
            [&] { quick.push_back(millisecondsOf([&] { (void)pages::QuickFileRead(path); })); },
        });
    }
    const double read = median(fresh);
    std::printf("%s\n  read from the page cache: read() into a warm buffer %.1f ms, into a fresh one %.1f ms; "
                "QuickFileRead %.1f ms\n",
                shape.name, median(warm), read, median(quick));

    const auto box = measure("box", path, BoxRounds, 300);
    const auto atEnd = measure("box-end", path, BoxRounds, 300);
    const auto bare = measure("bare", path, BareRounds, BareTimeoutSeconds);
    if (!box || !box->finished || !atEnd || !atEnd->finished || !bare) {
        std::printf("  FAILED to run\n");
        return;
    }
    const double ratio = box->shown / read;
    std::printf("  box : read and shown %8.1f ms, %.2fx the read() into a fresh buffer (target 2x: %s); first key "
                "%.1f ms (%s), tenth key %.1f ms (%s); held %.1f MiB\n",
                box->shown, ratio, ratio <= 2.0 ? "met" : "MISSED", box->firstKey, withinAFrame(box->firstKey),
                box->tenthKey, withinAFrame(box->tenthKey), box->heldMiB);
    std::printf("  box, keys at the end of the text: first key %.1f ms (%s), tenth key %.1f ms (%s)\n", atEnd->firstKey,
                withinAFrame(atEnd->firstKey), atEnd->tenthKey, withinAFrame(atEnd->tenthKey));
    if (bare->finished)
        std::printf("  bare QPlainTextEdit: read and shown %8.1f ms, %.2fx the read(); first key %.1f ms, tenth key "
                    "%.1f ms; held %.1f MiB\n",
                    bare->shown, bare->shown / read, bare->firstKey, bare->tenthKey, bare->heldMiB);
    else
        std::printf("  bare QPlainTextEdit: not done in %d s, holding %.1f MiB then\n", BareTimeoutSeconds, bare->heldMiB);
    std::printf("  memory: box %.1f MiB against bare %.1f MiB (target at most the bare: %s)\n", box->heldMiB, bare->heldMiB,
                box->heldMiB <= bare->heldMiB ? "met" : "MISSED");
    if (edits) {
        const auto edited = measureInChild("edits", path, 600);
        if (edited && edited->finished)
            std::printf("  box, four pastes of the whole text, three rounds of select all, delete and paste, twenty "
                        "undos: the process held %.1f MiB before, peak %.1f MiB, %.1f MiB after\n",
                        edited->editsBeforeMiB, edited->editsPeakMiB, edited->editsAfterMiB);
        else
            std::printf("  box, the sequence of big edits: FAILED to run\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text files in UTF-8, as on a desktop today.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--one"))
        return measureOne(arguments.at(2), arguments.at(3));

    const QString base = arguments.size() > 1 ? arguments.at(1) : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/bench_textbox-XXXXXX"));
    if (!dir.isValid()) {
        std::printf("cannot make a directory in %s\n", qPrintable(base));
        return 1;
    }
    std::printf("files in %s; medians of %d reads, %d boxes and %d bare widgets, each in a process of its own\n",
                qPrintable(dir.path()), ReadRounds, BoxRounds, BareRounds);
    bool edits = true; // on the first shape only
    for (const bench::Shape &shape : bench::Shapes) {
        benchmark(shape, dir.path(), edits);
        edits = false;
    }
    return 0;
}
