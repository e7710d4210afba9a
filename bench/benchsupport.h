#pragma once

// Measuring helpers shared by the benchmarks.

#include "toolkit/fileservices.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsOf(const std::function<void()> &action)
{
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the actions one after the other, starting with a different one each round, so that a
// change of the machine's load during a run falls on all of them alike.
inline void inTurn(int round, const std::vector<std::function<void()>> &actions)
{
    for (size_t i = 0; i < actions.size(); ++i)
        actions[(size_t(round) + i) % actions.size()]();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of /proc/<process>/status in KiB ("VmRSS", "VmHWM"), or -1.
inline long statusKiB(const char *field, const std::string &process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// The reference of a whole-file read: the file's bytes with one read() of the whole file,
// into a buffer the process has written to before (warm: no page faults) or into one just
// allocated (fresh), which is given huge pages as QuickFileRead's memory is, so that the two
// pay for page faults alike. One of the bytes goes to the sink so that the read is not left out.
class PlainRead {
public:
    enum Buffer { Warm, Fresh };

    qsizetype operator()(const QByteArray &path, Buffer buffer)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        ::fstat(fd, &status);
        const size_t size = size_t(status.st_size);
        char *bytes = nullptr;
        std::unique_ptr<char[]> fresh;
        if (buffer == Fresh) {
            fresh = std::make_unique_for_overwrite<char[]>(size);
            toolkit::files::adviseFilledOnce(fresh.get(), size);
            bytes = fresh.get();
        } else {
            if (m_warm.size() < size)
                m_warm.assign(size, 1); // written once, so its pages are there
            bytes = m_warm.data();
        }
        qsizetype done = 0;
        while (done < status.st_size) {
            const ssize_t got = ::read(fd, bytes + done, size - size_t(done));
            if (got <= 0)
                break;
            done += got;
        }
        ::close(fd);
        m_sink = bytes[size_t(done / 2)];
        return done;
    }

private:
    std::vector<char> m_warm;
    volatile char m_sink = 0;
};

} // namespace bench
