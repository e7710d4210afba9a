#pragma once

// An X server of the test's own: Xvfb on a display it picks itself, with a session bus of
// the test's own (sessionbus.h). The server goes when this object goes, and with the test
// process if that dies first, so no run leaves a server behind.

#include "childprocess.h"
#include "sessionbus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace e2e {

class XvfbServer {
public:
    // Starts Xvfb and waits until it names its display, then the session bus. False, with
    // the reason in error, when either cannot be started or Xvfb dies first. Their own
    // output goes to logPath (the bus's to logPath.bus).
    bool start(const std::string &logPath, std::string &error)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        const int serverEnd = fds[1];
        if (!m_server.start(logPath, [serverEnd] { runServer(serverEnd); }, error)) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        close(fds[1]);
        const bool named = readDisplay(fds[0]);
        close(fds[0]);
        if (!named) {
            stop();
            error = "Xvfb named no display (is the xvfb package installed? its output is in " + logPath + ")";
            return false;
        }
        if (!SessionBus::start(m_display, logPath + ".bus", error)) {
            stop();
            return false;
        }
        return true;
    }

    // The DISPLAY value of the server, ":<number>".
    const std::string &display() const { return m_display; }

    // Starts the server and points Qt at it (xcb, this DISPLAY); call before the application
    // is made. False, with the reason on stderr, when the server does not start.
    bool startForQt(const std::string &logPath, const char *testName)
    {
        std::string error;
        if (!start(logPath, error)) {
            std::fprintf(stderr, "%s: %s\n", testName, error.c_str());
            return false;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", m_display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        return true;
    }

    void stop() { m_server.stop(); }

private:
    // In the child: becomes Xvfb, which writes its display number to fd once it listens.
    static void runServer(int fd)
    {
        fcntl(fd, F_SETFD, 0);
        const std::string fdText = std::to_string(fd);
        // -noreset: an X server resets when its last client goes, and refuses connections
        // meanwhile; a test that starts one program after another must find it listening.
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        std::fprintf(stderr, "cannot run Xvfb: %s\n", std::strerror(errno));
    }

    bool readDisplay(int fd)
    {
        std::string number;
        if (!readLineFrom(fd, number) || number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }

    ChildProcess m_server;
    std::string m_display;
};

} // namespace e2e
