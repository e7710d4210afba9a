#pragma once

// Measuring helpers shared by the benchmarks.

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

// The file's bytes with one read() into a fresh buffer; one of them goes to the sink so that
// the read is not left out.
inline qsizetype plainRead(const QByteArray &path, volatile char &sink)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    ::fstat(fd, &status);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(status.st_size));
    qsizetype done = 0;
    while (done < status.st_size) {
        const ssize_t got = ::read(fd, buffer.get() + done, size_t(status.st_size - done));
        if (got <= 0)
            break;
        done += got;
    }
    ::close(fd);
    sink = buffer[size_t(done / 2)];
    return done;
}

} // namespace bench
