// Start-up of the tester program against a minimal Qt Widgets window of the same size with
// one text label (bench/minimalwindow.cpp), on an Xvfb server of the benchmark's own with no
// window manager. Target: within 1.1 times the minimal window, both in time to the first
// painted frame and in peak resident memory.
//
//   bench_startup [pairs]      (15 pairs unless told; run it from a Release build)
//
// The two programs run as pairs, one after the other, the order swapped from pair to pair so
// that a change in the machine's load falls on both alike; the figures are medians. The time
// runs from just before the program is started to the first pixels the X server receives
// for one of its windows, seen as a DAMAGE event on a connection of the benchmark's own, so
// the program is not asked to measure itself. At that moment the program is stopped and its
// peak resident size read from /proc.

#include "tests/e2e/xvfbserver.h"
#include "xdamage.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr double TargetRatio = 1.10;
// A program that has shown nothing by then is taken to be stuck.
constexpr int FirstFrameTimeoutMs = 60000;

int64_t monotonicMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Sample {
    double millis;
    long peakKiB;
};

// The benchmark's own view of the X server: it sees every top-level window that is created
// and the first drawing into any of them.
class DamageWatch {
public:
    bool open(const std::string &display, std::string &error)
    {
        bench::DamageConnection x;
        const bool opened = bench::connectForDamage(display, x, error);
        m_connection = x.connection;
        m_root = x.root;
        m_damageEvent = x.damageEvent;
        return opened;
    }

    ~DamageWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Waits for the first drawing into a window created after the last call, and returns
    // the monotonic time it was seen; nothing when the child ends or stalls first.
    std::optional<int64_t> waitForFirstDrawing(pid_t child)
    {
        const int64_t deadline = monotonicMicros() + int64_t(FirstFrameTimeoutMs) * 1000;
        std::optional<int64_t> seen;
        while (!seen) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY)
                    watch(reinterpret_cast<xcb_create_notify_event_t *>(event)->window);
                else if (type == m_damageEvent && !seen)
                    seen = monotonicMicros();
                std::free(event);
            }
            if (seen)
                break;
            if (xcb_connection_has_error(m_connection) || waitpid(child, nullptr, WNOHANG) == child)
                return std::nullopt;
            const int64_t left = deadline - monotonicMicros();
            if (left <= 0)
                return std::nullopt;
            pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&ready, 1, int(std::min<int64_t>(left / 1000 + 1, 100)));
        }
        forgetWatched();
        return seen;
    }

private:
    void watch(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
        m_watched.push_back(damage);
    }

    // The windows of a program that has been stopped: no event of theirs may count for the next.
    void forgetWatched()
    {
        for (xcb_damage_damage_t damage : m_watched)
            xcb_damage_destroy(m_connection, damage);
        m_watched.clear();
        bench::dropPendingEvents(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
    std::vector<xcb_damage_damage_t> m_watched;
};

long peakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The environment of both programs: the benchmark's X server, Qt's own style without a
// desktop's platform theme, and a home of their own.
std::vector<std::string> childEnvironment(const std::string &display, const std::string &home)
{
    std::vector<std::string> settings;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" && name != "QT_QPA_PLATFORMTHEME"
            && name != "HOME" && name != "XDG_CONFIG_HOME")
            settings.push_back(text);
    }
    settings.push_back("DISPLAY=" + display);
    settings.push_back("QT_QPA_PLATFORM=xcb");
    settings.push_back("QT_QPA_PLATFORMTHEME=");
    settings.push_back("HOME=" + home);
    settings.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    return settings;
}

class Runner {
public:
    Runner(DamageWatch &watch, std::vector<std::string> environment)
        : m_watch(watch), m_environment(std::move(environment))
    {
        for (std::string &setting : m_environment)
            m_envp.push_back(setting.data());
        m_envp.push_back(nullptr);
    }

    std::optional<Sample> run(const char *program)
    {
        char *argv[] = {const_cast<char *>(program), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int64_t start = monotonicMicros();
        const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, m_envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", program, std::strerror(spawned));
            return std::nullopt;
        }
        const std::optional<int64_t> painted = m_watch.waitForFirstDrawing(child);
        kill(child, SIGSTOP);
        const long peak = peakResidentKiB(child);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (!painted || peak < 0) {
            std::fprintf(stderr, "bench_startup: %s showed nothing\n", program);
            return std::nullopt;
        }
        return Sample{double(*painted - start) / 1000.0, peak};
    }

private:
    DamageWatch &m_watch;
    std::vector<std::string> m_environment;
    std::vector<char *> m_envp;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The figures of one program, in the order of the pairs.
struct Series {
    std::vector<double> tester, minimal;
};

// Each figure beside its peer, their ratio beside the target, and the median of the ratios
// pair by pair, which a change of the machine's load during the run moves less.
void report(const char *what, const char *unit, const Series &series, double scale)
{
    std::vector<double> pairRatios;
    for (size_t i = 0; i < series.tester.size(); ++i)
        pairRatios.push_back(series.tester[i] / series.minimal[i]);
    const double tester = median(series.tester) / scale, minimal = median(series.minimal) / scale;
    const double ratio = tester / minimal;
    std::printf("%s: tester %.1f %s, minimal window with one label %.1f %s: %.3fx (target %.2fx: %s); "
                "pair by pair %.3fx\n",
                what, tester, unit, minimal, unit, ratio, TargetRatio, ratio <= TargetRatio ? "met" : "missed",
                median(pairRatios));
}

int measure(Runner &runner, int pairs, const std::string &display)
{
    // One unmeasured pair first, so that both start with their files in the page cache.
    const char *const programs[] = {VELMORA_TESTER_PROGRAM, VELMORA_MINIMAL_PROGRAM};
    for (const char *program : programs) {
        if (!runner.run(program))
            return 1;
    }
    Series millis, peakKiB;
    for (int pair = 0; pair < pairs; ++pair) {
        for (int i = 0; i < 2; ++i) {
            const int which = pair % 2 ? 1 - i : i;
            const std::optional<Sample> sample = runner.run(programs[which]);
            if (!sample)
                return 1;
            (which == 0 ? millis.tester : millis.minimal).push_back(sample->millis);
            (which == 0 ? peakKiB.tester : peakKiB.minimal).push_back(double(sample->peakKiB));
        }
    }

    std::printf("bench_startup: %d pairs on Xvfb %s, medians (%s build)\n", pairs, display.c_str(), VELMORA_BUILD_TYPE);
    report("first painted frame", "ms", millis, 1.0);
    report("peak resident memory", "MiB", peakKiB, 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    char homeTemplate[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(homeTemplate)) {
        std::perror("bench_startup: cannot make a home for the programs");
        return 1;
    }
    const std::string home = homeTemplate;
    e2e::XvfbServer server;
    std::string error;
    if (!server.start(home + "/xvfb.log", error)) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
    }
    DamageWatch watch;
    if (!watch.open(server.display(), error)) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
    }
    Runner runner(watch, childEnvironment(server.display(), home));
    const int status = measure(runner, pairs, server.display());
    server.stop();
    std::filesystem::remove_all(home);
    return status;
}
