// Opening a 64 MiB file through the window, as a user does it: the tester program on an Xvfb
// server of the benchmark's own (no window manager), its "cCommonDialog call - Open" clicked,
// the file's path typed into the dialog, and Enter. Timed from the Enter to the first frame
// the X server receives that shows the text in the Contents box; then a click into the box
// and the first and the tenth key typed there, each to the frame that shows it. For the four
// shapes of bench_textbox, against a bare QPlainTextEdit program laid out the same way
// (bench/bareeditor.cpp: readAll, fromUtf8, setPlainText) and against `cat` of the same file
// into a pipe. Each run is a fresh process, the three in turn in a new order every round.
//
//   bench_open [rounds]      (3 unless told; run it from a Release build)
//
// Targets: the first key and the tenth answer within a frame (16 ms).
//
// The benchmark watches the windows from an X connection of its own: a frame is a DAMAGE
// event on the program's window, and the frame that shows the text is the first after which
// the box looks as it does once the program has gone quiet (the box has no keyboard focus
// then, so no cursor blinks in it). Keys and clicks go through the XTEST extension, the path
// is typed by xdotool.

#include "benchshapes.h"
#include "benchsupport.h"
#include "tests/e2e/e2eworld.h"
#include "tests/e2e/xvfbserver.h"
#include "xdamage.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

using bench::median;

constexpr double FrameMs = 16.0;
// A program that has not shown the text by then is stopped (a bare QPlainTextEdit lays out a
// long line in time that grows with the square of its length).
constexpr int OpenTimeoutMs = 20000;
// How long a window must stay unchanged to count as settled.
constexpr int QuietMs = 400;
constexpr uint32_t ReturnKeysym = 0xff0d;
constexpr uint32_t XKeysym = 'x';

double millisecondsSince(bench::Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
}

// The processor time the process has used so far, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stol(field);
        if (i == 15)
            system = std::stol(field);
    }
    return user + system;
}

// Where the programs' controls are, in pixels of the window: taken from the tester's own
// window, built offscreen.
struct Places {
    QRect window;
    QRect button;
    QRect box;
    // Inside the box's frame, left of its scroll bar: where the text shows.
    QRect text;
};

Places placesOfTheTester()
{
    e2e::World world;
    world.window.show();
    QWidget *button = world.get<QWidget>("cmdClassOpen");
    auto *box = world.get<QAbstractScrollArea>("txtContents");
    const QRect viewport(box->viewport()->mapTo(&world.window, QPoint(0, 0)), box->viewport()->size());
    return {world.window.geometry(), QRect(button->mapTo(&world.window, QPoint(0, 0)), button->size()),
            QRect(box->mapTo(&world.window, QPoint(0, 0)), box->size()), viewport};
}

QString numbers(const QRect &r) { return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// The benchmark's own connection to the X server: the top-level windows that are mapped,
// the frames drawn into them, their pixels, and input as a user gives it.
class Screen {
public:
    bool open(const std::string &display, std::string &error)
    {
        bench::DamageConnection x;
        const bool connected = bench::connectForDamage(display, x, error);
        m_connection = x.connection;
        m_root = x.root;
        m_damageEvent = x.damageEvent;
        if (!connected)
            return false;
        const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!test || !test->present) {
            error = "the X server has no XTEST extension";
            return false;
        }
        m_returnKey = keycodeOf(ReturnKeysym);
        m_xKey = keycodeOf(XKeysym);
        if (!m_returnKey || !m_xKey) {
            error = "no key for Return or x";
            return false;
        }
        xcb_flush(m_connection);
        return true;
    }

    ~Screen()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Forgets every window seen so far, and the events about them.
    void forget()
    {
        for (const auto &[window, damage] : m_watched)
            xcb_damage_destroy(m_connection, damage);
        m_watched.clear();
        m_mapped.clear();
        bench::dropPendingEvents(m_connection);
    }

    // The next top-level window mapped; 0 if none comes within the time.
    xcb_window_t waitForMappedWindow(int timeoutMs)
    {
        const auto start = bench::Clock::now();
        while (m_mapped.empty()) {
            if (!waitForEvent(start, timeoutMs))
                return 0;
        }
        const xcb_window_t window = m_mapped.front();
        m_mapped.erase(m_mapped.begin());
        return window;
    }

    // Takes the window's frames for the given time.
    void skipFrames(xcb_window_t window, int ms)
    {
        const auto start = bench::Clock::now();
        while (millisecondsSince(start) < ms)
            nextFrame(window, int(ms - millisecondsSince(start)) + 1);
    }

    // Waits for the next frame of the window, at most the time given; whether one came.
    bool nextFrame(xcb_window_t window, int timeoutMs)
    {
        const auto start = bench::Clock::now();
        for (;;) {
            if (takeFrame(window))
                return true;
            if (!waitForEvent(start, timeoutMs))
                return false;
        }
    }

    // The pixels of a rectangle of the window.
    std::vector<uint8_t> pixels(xcb_window_t window, const QRect &rect)
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            nullptr);
        std::vector<uint8_t> bytes;
        if (reply) {
            const uint8_t *data = xcb_get_image_data(reply);
            bytes.assign(data, data + xcb_get_image_data_length(reply));
            std::free(reply);
        }
        return bytes;
    }

    void click(xcb_window_t window, QPoint at)
    {
        const QPoint onScreen = rootPosition(window) + at;
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(onScreen.x()),
                            int16_t(onScreen.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    void pressReturn() { press(m_returnKey); }
    void pressX() { press(m_xKey); }

private:
    void press(xcb_keycode_t key)
    {
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    QPoint rootPosition(xcb_window_t window)
    {
        QPoint at;
        if (xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr)) {
            at = QPoint(reply->dst_x, reply->dst_y);
            std::free(reply);
        }
        return at;
    }

    xcb_keycode_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t found = 0;
        for (int key = 0; key < count && !found; ++key) {
            if (keysyms[key * reply->keysyms_per_keycode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + key);
        }
        std::free(reply);
        return found;
    }

    // Whether a frame of the window came since the last call; the damage is taken, so the
    // next frame is told again.
    bool takeFrame(xcb_window_t window)
    {
        for (auto it = m_framed.begin(); it != m_framed.end(); ++it) {
            if (*it == window) {
                m_framed.erase(it);
                return true;
            }
        }
        return false;
    }

    // Handles the next event, waiting for one at most until timeoutMs after start; false if none came.
    bool waitForEvent(bench::Clock::time_point start, int timeoutMs)
    {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                handle(event);
                std::free(event);
                return true;
            }
            const double left = timeoutMs - millisecondsSince(start);
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return false;
            pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&ready, 1, int(left) + 1);
        }
    }

    void handle(xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            if (!m_watched.count(window)) {
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                m_watched[window] = damage;
            }
            m_mapped.push_back(window);
            xcb_flush(m_connection);
        } else if (type == m_damageEvent) {
            const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            xcb_damage_subtract(m_connection, notify->damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_connection);
            if (std::find(m_framed.begin(), m_framed.end(), notify->drawable) == m_framed.end())
                m_framed.push_back(notify->drawable);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
    xcb_keycode_t m_returnKey = 0;
    xcb_keycode_t m_xKey = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> m_watched;
    std::vector<xcb_window_t> m_mapped;  // in the order they came, not yet asked for
    std::vector<xcb_window_t> m_framed;  // drawn into since last asked
};

// What one open through a program's window took; nothing for a figure that did not come.
struct Run {
    std::optional<double> open, firstKey, tenthKey;
    const char *failed = nullptr; // where a run that gave no figure stopped
};

class Bench {
public:
    Bench(Screen &screen, const std::string &display, const std::string &home, Places places)
        : m_screen(screen), m_places(places)
    {
        for (char **entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" && name != "QT_QPA_PLATFORMTHEME"
                && name != "HOME" && name != "XDG_CONFIG_HOME" && name != "LC_ALL" && name != "LANG")
                m_environment.push_back(text);
        }
        for (const char *setting : {"QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORMTHEME=", "LC_ALL=C.UTF-8"})
            m_environment.push_back(setting);
        m_environment.push_back("DISPLAY=" + display);
        m_environment.push_back("HOME=" + home);
        m_environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    }

    Run tester(const QString &path) { return throughWindow({VELMORA_TESTER_PROGRAM}, path); }

    Run bare(const QString &path)
    {
        return throughWindow({VELMORA_BARE_EDITOR_PROGRAM, numbers(m_places.window).toStdString(),
                              numbers(m_places.button).toStdString(), numbers(m_places.box).toStdString()},
                             path);
    }

    // `cat` of the file into a pipe that the benchmark drains, from its start to its end.
    std::optional<double> cat(const QString &path)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return std::nullopt;
        const std::string file = path.toStdString();
        std::vector<std::string> arguments{"/bin/cat", file};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const auto start = bench::Clock::now();
        const pid_t child = spawn(arguments, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        static char sink[1 << 16];
        while (read(fds[0], sink, sizeof sink) > 0) {
        }
        close(fds[0]);
        int status = 0;
        if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return millisecondsSince(start);
    }

private:
    Run throughWindow(const std::vector<std::string> &arguments, const QString &path)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const pid_t child = spawn(arguments, &actions);
        posix_spawn_file_actions_destroy(&actions);
        Run run;
        if (child > 0)
            run = drive(child, path);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        m_screen.forget();
        return run;
    }

    // Waits until the window has drawn nothing and the program has done nothing for a while;
    // every frame until then goes to `frames` with what the text area showed after it.
    bool settle(pid_t program, xcb_window_t window, int timeoutMs,
                std::vector<std::pair<double, std::vector<uint8_t>>> *frames = nullptr)
    {
        const auto start = bench::Clock::now();
        auto quietSince = start;
        long ticks = cpuTicks(program);
        for (;;) {
            if (millisecondsSince(start) > timeoutMs)
                return false;
            if (m_screen.nextFrame(window, QuietMs / 4)) {
                quietSince = bench::Clock::now();
                ticks = cpuTicks(program);
                if (frames)
                    frames->emplace_back(millisecondsSince(start), m_screen.pixels(window, m_places.text));
            } else if (millisecondsSince(quietSince) >= QuietMs) {
                const long now = cpuTicks(program);
                if (now - ticks <= 1)
                    return true;
                quietSince = bench::Clock::now();
                ticks = now;
            }
        }
    }

    Run drive(pid_t program, const QString &path)
    {
        Run run;
        const xcb_window_t window = m_screen.waitForMappedWindow(30000);
        if (!window || !settle(program, window, 30000))
            return failed(run, "no window came up");
        m_screen.click(window, m_places.button.center());
        const xcb_window_t dialog = m_screen.waitForMappedWindow(30000);
        if (!dialog || !settle(program, dialog, 30000))
            return failed(run, "no dialog came up");
        if (!typeByXdotool(path))
            return failed(run, "xdotool could not type the path");
        // The dialog's completer may show a list of names meanwhile; it goes with the Enter.
        settle(program, dialog, 5000);

        const std::vector<uint8_t> before = m_screen.pixels(window, m_places.text);
        m_screen.pressReturn();
        // Every frame of the window until it is quiet, with what the box showed after it.
        std::vector<std::pair<double, std::vector<uint8_t>>> frames;
        if (!settle(program, window, OpenTimeoutMs, &frames))
            return failed(run, "the program was still busy at the time limit");
        const std::vector<uint8_t> shown = m_screen.pixels(window, m_places.text);
        if (shown == before)
            return failed(run, "the box showed nothing new after the Enter");
        for (const auto &[at, pixels] : frames) {
            if (pixels == shown) {
                run.open = at;
                break;
            }
        }
        if (!run.open)
            return failed(run, "no frame showed what the box showed at the end");

        // Into the box at its first character, then keys.
        m_screen.click(window, m_places.text.topLeft() + QPoint(2, 4));
        m_screen.nextFrame(window, 5000);
        m_screen.skipFrames(window, 100);
        for (int key = 1; key <= 10; ++key) {
            const auto pressed = bench::Clock::now();
            m_screen.pressX();
            if (!m_screen.nextFrame(window, OpenTimeoutMs))
                return failed(run, "a key drew nothing");
            const double answered = millisecondsSince(pressed);
            if (key == 1)
                run.firstKey = answered;
            if (key == 10)
                run.tenthKey = answered;
            // The key's frame may come in more than one piece.
            m_screen.skipFrames(window, 50);
        }
        return run;
    }

    static Run failed(Run run, const char *where)
    {
        run.failed = where;
        return run;
    }

    bool typeByXdotool(const QString &text)
    {
        const std::string typed = text.toStdString();
        const pid_t child = spawn({"/usr/bin/xdotool", "type", "--delay", "1", typed});
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    pid_t spawn(const std::vector<std::string> &arguments, const posix_spawn_file_actions_t *actions = nullptr)
    {
        std::vector<char *> argv, envp;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        for (std::string &setting : m_environment)
            envp.push_back(setting.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        return child;
    }

    Screen &m_screen;
    Places m_places;
    std::vector<std::string> m_environment;
};

struct Figures {
    std::vector<double> open, firstKey, tenthKey;
    int unfinished = 0;
    const char *failed = nullptr;

    void add(const Run &run)
    {
        if (run.failed)
            failed = run.failed;
        if (!run.open) {
            ++unfinished;
            return;
        }
        open.push_back(*run.open);
        if (run.firstKey)
            firstKey.push_back(*run.firstKey);
        if (run.tenthKey)
            tenthKey.push_back(*run.tenthKey);
    }
};

std::string range(const std::vector<double> &values)
{
    if (values.empty())
        return "none";
    char text[96];
    std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", median(values), *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

void report(const char *who, const Figures &figures)
{
    std::printf("  %-22s open %s; first key %s; tenth key %s", who, range(figures.open).c_str(),
                range(figures.firstKey).c_str(), range(figures.tenthKey).c_str());
    if (figures.unfinished)
        std::printf("; %d run(s) without the open's figure", figures.unfinished);
    if (figures.failed)
        std::printf(" (%s)", figures.failed);
    std::printf("\n");
}

std::string keyTarget(const std::vector<double> &values)
{
    if (values.empty())
        return "no figure";
    return median(values) <= FrameMs ? "met" : "MISSED";
}

void benchmark(Bench &bench, const bench::Shape &shape, const QString &path, int rounds)
{
    Figures tester, bare;
    std::vector<double> cat;
    for (int round = 0; round < rounds; ++round) {
        bench::inTurn(round, {
            [&] { tester.add(bench.tester(path)); },
            // A bare widget that could not show the text once is not waited for again.
            [&] {
                if (!bare.unfinished)
                    bare.add(bench.bare(path));
            },
            [&] {
                if (const auto one = bench.cat(path))
                    cat.push_back(*one);
            },
        });
    }
    std::printf("%s\n", shape.name);
    report("tester:", tester);
    report("bare QPlainTextEdit:", bare);
    std::printf("  %-22s %s\n", "cat into a pipe:", range(cat).c_str());
    if (!tester.open.empty() && !cat.empty())
        std::printf("  tester's open %.2fx cat's", median(tester.open) / median(cat));
    if (!tester.open.empty() && !bare.open.empty())
        std::printf(", %.2fx the bare QPlainTextEdit's", median(tester.open) / median(bare.open));
    std::printf("\n  first key within a frame: %s; tenth key: %s\n", keyTarget(tester.firstKey).c_str(),
                keyTarget(tester.tenthKey).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const Places places = placesOfTheTester();

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/bench_open-XXXXXX"));
    if (!home.isValid())
        return 1;
    e2e::XvfbServer server;
    std::string error;
    Screen screen;
    if (!server.start(home.filePath(QStringLiteral("xvfb.log")).toStdString(), error)
        || !screen.open(server.display(), error)) {
        std::fprintf(stderr, "bench_open: %s\n", error.c_str());
        return 1;
    }
    Bench bench(screen, server.display(), home.path().toStdString(), places);
    std::printf("bench_open: Xvfb %s, %d round(s), medians (min-max)\n", server.display().c_str(), rounds);
    const QString path = home.filePath(QStringLiteral("shape.txt"));
    for (const bench::Shape &shape : bench::Shapes) {
        if (!bench::writeShape(shape, path)) {
            std::printf("%s: cannot write %s\n", shape.name, qPrintable(path));
            return 1;
        }
        benchmark(bench, shape, path, rounds);
    }
    server.stop();
    return 0;
}
