// Start-up of the tester against a minimal Qt Widgets window of the same size, in the
// same run: time from process start to the first painted frame, and peak memory then.
//
//   bench_startup [runs]      (under xvfb-run for a real X server; offscreen otherwise)
//
// The parent starts each child itself and takes the time before the start; each child
// prints the monotonic time of its first painted frame and its peak resident size.

#include "app/ftest.h"
#include "quillet/functions.h"
#include "toolkit/messages.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

int64_t monotonicMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reports once the window's first paint has been flushed, then quits.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("%lld %ld\n", static_cast<long long>(monotonicMicros()), peakResidentKiB());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

enum class Child { Tester, Minimal, MinimalWithText };

int runChild(int argc, char **argv, Child kind)
{
    QApplication application(argc, argv);
    FirstFrame first;
    if (kind == Child::Tester) {
        quillet::Factory component;
        toolkit::QtMessageService messages;
        app::fTest window(component, messages);
        window.installEventFilter(&first);
        window.show();
        return application.exec();
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    // One line of text makes the window load the font database, as any window with text must.
    std::optional<QLabel> label;
    if (kind == Child::MinimalWithText)
        label.emplace(QStringLiteral("Minimal"), &window);
    window.resize(toolkit::twipsToPixels(8655), toolkit::twipsToPixels(7095));
    window.installEventFilter(&first);
    window.show();
    return application.exec();
}

struct Sample {
    double millis;
    long kib;
};

bool runOnce(const QString &self, const char *mode, Sample &sample)
{
    QProcess child;
    const int64_t start = monotonicMicros();
    child.start(self, {QStringLiteral("--child"), QString::fromLatin1(mode)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return false;
    long long painted = 0;
    long kib = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %ld", &painted, &kib) != 2)
        return false;
    sample = {double(painted - start) / 1000.0, kib};
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        const Child kind = qstrcmp(argv[2], "tester") == 0 ? Child::Tester
                           : qstrcmp(argv[2], "text") == 0 ? Child::MinimalWithText
                                                             : Child::Minimal;
        return runChild(argc, argv, kind);
    }

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const QString self = QCoreApplication::applicationFilePath();

    std::vector<double> testerMs, minimalMs, textMs, testerKiB, minimalKiB;
    for (int i = 0; i < runs; ++i) {
        Sample tester{}, minimal{}, text{};
        // Alternate, so that a change in the machine's load falls on all alike.
        if (!runOnce(self, "minimal", minimal) || !runOnce(self, "tester", tester) || !runOnce(self, "text", text)) {
            std::fprintf(stderr, "bench_startup: a child failed to start or report\n");
            return 1;
        }
        testerMs.push_back(tester.millis);
        minimalMs.push_back(minimal.millis);
        textMs.push_back(text.millis);
        testerKiB.push_back(double(tester.kib));
        minimalKiB.push_back(double(minimal.kib));
    }
    const double tMs = median(testerMs), mMs = median(minimalMs);
    const double tKiB = median(testerKiB), mKiB = median(minimalKiB);
    std::printf("platform: %s, runs: %d (medians)\n",
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "xcb" : qgetenv("QT_QPA_PLATFORM").constData(), runs);
    std::printf("first frame: tester %.1f ms, minimal window %.1f ms, ratio %.2f (target 1.30)\n", tMs, mMs, tMs / mMs);
    std::printf("for reference, the minimal window with one label: %.1f ms, ratio %.2f\n", median(textMs),
                tMs / median(textMs));
    std::printf("peak memory: tester %.0f KiB, minimal window %.0f KiB, ratio %.2f (target 1.30)\n", tKiB, mKiB,
                tKiB / mKiB);
    return 0;
}
