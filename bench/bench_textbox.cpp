// The Contents box (toolkit::MultiLineTextBox) showing a 64 MiB file, against a bare
// QPlainTextEdit of the same size in the same run, for four shapes of text: short lines,
// one line with no blanks, a mix of both with every kind of line end, and NUL bytes.
// Each measure runs in a fresh process of its own, so that one's memory is not another's.
//
//   bench_textbox [directory]     (default: the system's temporary directory)
//
// Measured: from the text handed to the box until it has painted it, taken a typed key and
// painted again (the window answers input again), and the resident memory held then, over
// the window before the file was read. Beside it, a plain read() of the file's bytes from the
// page cache and the page's own QuickFileRead of it (which also decodes the text).
// Targets: shown and answering within 2x the plain read(); memory held at most the bare
// QPlainTextEdit's for the same text (or what it held when it was stopped unfinished).

#include "benchsupport.h"

#include "pages/file/quickfile.h"
#include "toolkit/textbox.h"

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

constexpr qsizetype FileBytes = qsizetype(64) << 20;
constexpr int ReadRounds = 7;
constexpr int BoxRounds = 5;
constexpr int BareRounds = 3;
// A bare QPlainTextEdit lays out a long line in time that grows with the square of its
// length: past this it is not waited for.
constexpr int BareTimeoutSeconds = 30;
// The size of the Contents box in the window, in pixels at 96 dpi.
const QSize BoxSize(437, 293);

struct Shape {
    const char *name;
    QByteArray (*bytes)();
};

QByteArray shortLines()
{
    const QByteArray line = "The quick brown fox jumps over the lazy dog, 1234567890 times.\r\n";
    QByteArray bytes;
    bytes.reserve(FileBytes);
    while (bytes.size() + line.size() <= FileBytes)
        bytes += line;
    return bytes.leftJustified(FileBytes, '.');
}

QByteArray oneLineWithoutBlanks()
{
    QByteArray bytes(FileBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < FileBytes; ++i)
        bytes[i] = "0123456789abcdefghijklmnopqrstuvwxyz,.;:{}[]()"[i % 46];
    return bytes;
}

// Runs of short lines with LF, CR LF and lone CR, between lines of 1 MiB with and without
// blanks, and a little UTF-8.
QByteArray mixed()
{
    const QByteArray shortRun = QByteArray("caf\xC3\xA9 short line\n").repeated(300) + QByteArray("crlf line\r\n").repeated(300)
        + QByteArray("cr line\r").repeated(300);
    const QByteArray longWords = QByteArray("words in a long line ").repeated((1 << 20) / 21) + "\r\n";
    const QByteArray longBlankFree = QByteArray("minified;").repeated((1 << 20) / 9) + "\n";
    QByteArray bytes;
    bytes.reserve(FileBytes);
    for (int i = 0; bytes.size() < FileBytes; ++i)
        bytes += shortRun + (i % 2 ? longWords : longBlankFree);
    bytes.truncate(FileBytes);
    return bytes;
}

QByteArray nulBytes() { return QByteArray(FileBytes, '\0'); }

const Shape Shapes[] = {
    {"64 MiB of short lines", shortLines},
    {"one line of 64 MiB without blanks", oneLineWithoutBlanks},
    {"a mix of short lines and 1 MiB lines", mixed},
    {"64 MiB of NUL bytes", nulBytes},
};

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

int measureOne(const QString &kind, const QString &path)
{
    QWidget window;
    window.resize(BoxSize);
    QAbstractScrollArea *widget = nullptr;
    std::function<void(const QString &)> show;
    if (kind == QLatin1String("box")) {
        auto *box = new toolkit::MultiLineTextBox(&window);
        show = [box](const QString &text) { box->setText(text); };
        widget = box;
    } else {
        // Set up as the box was before it laid out its own rows.
        auto *edit = new QPlainTextEdit(&window);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        show = [edit](const QString &text) { edit->setPlainText(text); };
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
    // Told at once, so that a run stopped for taking too long can still say what it held.
    std::printf("%ld\n", before);
    std::fflush(stdout);

    QString text = pages::QuickFileRead(path);
    const double shown = millisecondsOf([&] {
        show(text);
        text = QString(); // the page's read is a temporary: the box is left holding the text alone
        watch.waitForPaint();
        QTest::keyClick(widget, Qt::Key_X);
        watch.waitForPaint();
    });
    std::printf("%.3f %ld\n", shown, bench::statusKiB("VmRSS"));
    return 0;
}

// --- The comparison ---

struct Measure {
    bool finished = false;
    double milliseconds = 0; // when finished
    double heldMiB = 0;      // when finished, or when stopped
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
        return Measure{false, 0, (stoppedAt - before) / 1024.0};
    }
    double milliseconds = 0;
    long after = 0;
    if (before < 0 || child.exitCode() != 0
        || std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld", &milliseconds, &after) != 2)
        return std::nullopt;
    return Measure{true, milliseconds, (after - before) / 1024.0};
}

// The median of the rounds, or the first that did not finish.
std::optional<Measure> measure(const char *kind, const QString &path, int rounds, int timeoutSeconds)
{
    std::vector<double> times, held;
    for (int round = 0; round < rounds; ++round) {
        const auto one = measureInChild(kind, path, timeoutSeconds);
        if (!one || !one->finished)
            return one;
        times.push_back(one->milliseconds);
        held.push_back(one->heldMiB);
    }
    return Measure{true, median(times), median(held)};
}

void benchmark(const Shape &shape, const QString &directory)
{
    const QString path = directory + QStringLiteral("/shape.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(shape.bytes()) != FileBytes) {
            std::printf("%s: cannot write %s\n", shape.name, qPrintable(path));
            return;
        }
    }
    std::vector<double> plain, quick;
    for (int round = 0; round < ReadRounds; ++round) {
        volatile char sink = 0;
        plain.push_back(millisecondsOf([&] { bench::plainRead(QFile::encodeName(path), sink); }));
        quick.push_back(millisecondsOf([&] { (void)pages::QuickFileRead(path); }));
    }
    const double read = median(plain);
    std::printf("%s\n  read from the page cache: plain read() %.1f ms, QuickFileRead %.1f ms\n", shape.name, read,
                median(quick));

    const auto box = measure("box", path, BoxRounds, 300);
    const auto bare = measure("bare", path, BareRounds, BareTimeoutSeconds);
    if (!box || !box->finished || !bare) {
        std::printf("  FAILED to run\n");
        return;
    }
    const double ratio = box->milliseconds / read;
    std::printf("  box : shown and answering %8.1f ms, %.2fx the plain read (target 2x: %s), %.2fx the QuickFileRead; "
                "held %.1f MiB\n",
                box->milliseconds, ratio, ratio <= 2.0 ? "met" : "MISSED", box->milliseconds / median(quick), box->heldMiB);
    if (bare->finished)
        std::printf("  bare QPlainTextEdit: %8.1f ms, %.2fx the plain read; held %.1f MiB\n", bare->milliseconds,
                    bare->milliseconds / read, bare->heldMiB);
    else
        std::printf("  bare QPlainTextEdit: not done in %d s, holding %.1f MiB then\n", BareTimeoutSeconds, bare->heldMiB);
    std::printf("  memory: box %.1f MiB against bare %.1f MiB (target at most the bare: %s)\n", box->heldMiB, bare->heldMiB,
                box->heldMiB <= bare->heldMiB ? "met" : "MISSED");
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
    for (const Shape &shape : Shapes)
        benchmark(shape, dir.path());
    return 0;
}
