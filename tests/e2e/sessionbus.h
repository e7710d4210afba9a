#pragma once

// A session bus of the test's own, for a test that starts an X server. Without one, GLib
// (GTK's file dialog) and libdbus start a bus through dbus-launch --autolaunch that is tied
// to the X server, where dbus-x11 is installed; that bus goes with the server while the
// test ends, and GLib answers a lost session bus by raising SIGTERM in the process.

#include "childprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace e2e {

class SessionBus {
public:
    // Starts dbus-daemon for the session on the given X display, once a process, and points
    // DBUS_SESSION_BUS_ADDRESS at it for this process and those it starts. The bus is never
    // stopped by the test: it ends with the test process, after every user of it. False,
    // with the reason in error, when it cannot be started.
    static bool start(const std::string &display, const std::string &logPath, std::string &error)
    {
        static std::string address;
        if (address.empty()) {
            address = run(display, logPath, error);
            if (address.empty())
                return false;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        return true;
    }

private:
    // The bus's address, or empty.
    static std::string run(const std::string &display, const std::string &logPath, std::string &error)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return {};
        }
        const int daemonEnd = fds[1];
        ChildProcess daemon;
        if (!daemon.start(logPath, [&] { become(display, daemonEnd); }, error)) {
            close(fds[0]);
            close(fds[1]);
            return {};
        }
        close(fds[1]);
        std::string address;
        const bool given = readLineFrom(fds[0], address);
        close(fds[0]);
        if (!given || address.empty()) {
            error = "dbus-daemon gave no address (is the dbus package installed? its output is in " + logPath + ")";
            return {};
        }
        daemon.leaveToEndWithThisProcess();
        return address;
    }

    // In the child: becomes the bus, which writes its address to fd once it listens. What
    // it starts on request (a portal, say) shows on the test's display.
    static void become(const std::string &display, int fd)
    {
        fcntl(fd, F_SETFD, 0);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        const std::string option = "--print-address=" + std::to_string(fd);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", option.c_str(),
               static_cast<char *>(nullptr));
        std::fprintf(stderr, "cannot run dbus-daemon: %s\n", std::strerror(errno));
    }
};

} // namespace e2e
