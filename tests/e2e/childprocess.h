#pragma once

// A process that a test starts for the length of a run (an X server, a window manager): it goes
// when this object goes, and with the test process if that dies first, so no run leaves one
// behind.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess() { stop(); }

    // Forks; the child sends its output to logPath and runs become, which must exec the
    // program (or _exit). False, with the reason in error, when no child could be made.
    bool start(const std::string &logPath, const std::function<void()> &become, std::string &error)
    {
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0) {
            error = std::string("cannot fork: ") + std::strerror(errno);
            return false;
        }
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
            }
            become();
            _exit(127);
        }
        return true;
    }

    // False once the child has ended.
    bool running()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

    // Leaves the child to end with this process (the signal it gets when its parent dies),
    // for one that must outlive every user of it here.
    void leaveToEndWithThisProcess() { m_pid = -1; }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Reads the line a child writes to the pipe once it is ready (an X server its display, a
// bus its address), without the line end. False when the child closes the pipe first or
// writes no line within a minute, which is taken to mean it is stuck.
inline bool readLineFrom(int fd, std::string &line)
{
    line.clear();
    pollfd ready{fd, POLLIN, 0};
    for (;;) {
        const int polled = poll(&ready, 1, 60000);
        if (polled < 0 && errno == EINTR)
            continue;
        char c;
        if (polled <= 0 || read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

} // namespace e2e
