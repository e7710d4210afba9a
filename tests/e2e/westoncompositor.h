#pragma once

// A Wayland compositor of the test's own: weston on its X11 back end, its output a window on
// the test's X server, so that keys typed into that server (xdotool) reach the compositor's
// seat. (Weston 10's headless back end has no seat, and Qt 6.4 crashes there on any dialog
// with an empty text box.) It goes when this object goes, and with the test process if that
// dies first.

#include "childprocess.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace e2e {

class WestonCompositor {
public:
    // Starts weston on the X display with its sockets in runtimeDir (made, mode 0700) and waits
    // until it listens. False, with the reason in error, when it cannot be started or does not
    // listen within a minute. Its own output goes to logPath.
    bool start(const std::string &display, const std::string &runtimeDir, const std::string &logPath,
               std::string &error)
    {
        m_runtimeDir = runtimeDir;
        mkdir(runtimeDir.c_str(), 0700);
        const std::string socket = m_socket;
        if (!m_weston.start(logPath, [display, runtimeDir, socket] { run(display, runtimeDir, socket); }, error))
            return false;
        const std::string path = runtimeDir + "/" + m_socket;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (access(path.c_str(), F_OK) != 0) {
            if (!m_weston.running() || std::chrono::steady_clock::now() > deadline) {
                stop();
                error = "weston did not listen (are the weston and qt6-wayland packages installed? its output is in "
                        + logPath + ")";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Points Qt at the compositor (the wayland platform, this socket); call before the
    // application is made.
    void pointQtHere() const
    {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
        setenv("WAYLAND_DISPLAY", m_socket.c_str(), 1);
        unsetenv("DISPLAY");
    }

    void stop() { m_weston.stop(); }

private:
    static void run(const std::string &display, const std::string &runtimeDir, const std::string &socket)
    {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // The output fits the X server's 1280x1024 screen; no idle blanking during a slow run.
        execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--width=1280", "--height=1000",
               ("--socket=" + socket).c_str(), "--idle-time=0", static_cast<char *>(nullptr));
        std::fprintf(stderr, "cannot run weston: %s\n", std::strerror(errno));
    }

    ChildProcess m_weston;
    std::string m_runtimeDir;
    const std::string m_socket = "velmora-wayland-" + std::to_string(getpid());
};

} // namespace e2e
