/*
 * Maps and trims large anonymous memory blocks for buffers, and reads files through a descriptor
 * held under a shared lock. A reader opens and checks its file, takes the lock, and only then owns
 * the descriptor; reads take explicit offsets and leave no position behind. The memory helpers
 * share one rounding rule, which lets a block be freed from its requested size alone.
 */
#include "toolkit/fileservices.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace toolkit::files {

namespace {

constexpr size_t SmallPage = 4096;
constexpr size_t HugePage = size_t(2) << 20;

// The page must be a power of two for the mask to work. Zero counts as one byte, so a mapping is
// never empty: with 4096, 0 gives 4096 and 4097 gives 8192.
size_t roundedUp(size_t bytes, size_t page)
{
    return (std::max<size_t>(bytes, 1) + page - 1) & ~(page - 1);
}

void *mapped(size_t length)
{
    void *start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    return start;
}

} // namespace

void adviseFilledOnce(void *start, size_t bytes)
{
    // From 8 MiB on, at least three whole huge pages remain after trimming both ends, so the
    // subtraction below cannot wrap.
    if (bytes < 4 * HugePage)
        return;
    const uintptr_t first = roundedUp(uintptr_t(start), HugePage);
    const uintptr_t last = (uintptr_t(start) + bytes) & ~uintptr_t(HugePage - 1);
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

// From 2 MiB on, on a huge page's boundary and in huge pages: a 4 KiB page of fresh memory
// costs about 3.5 microseconds to fault on some machines.
void *systemPages(size_t bytes)
{
    const size_t length = roundedUp(bytes, SmallPage);
    if (length < HugePage)
        return mapped(length);
    // The extra huge page guarantees an aligned start. For 2 MiB mapped at address 5 MiB, the
    // block starts at 6 MiB, and 1 MiB is unmapped on each side.
    auto *raw = static_cast<char *>(mapped(length + HugePage));
    char *start = reinterpret_cast<char *>(roundedUp(uintptr_t(raw), HugePage));
    if (start > raw)
        ::munmap(raw, size_t(start - raw));
    if (const size_t after = size_t(raw + length + HugePage - (start + length)); after > 0)
        ::munmap(start + length, after);
    ::madvise(start, length, MADV_HUGEPAGE);
    return start;
}

void freeSystemPages(void *start, size_t bytes)
{
    ::munmap(start, roundedUp(bytes, SmallPage));
}

QString uninitialisedTextWithRoom(qsizetype size, qsizetype room)
{
    QString text(room + size + room, Qt::Uninitialized);
    text.truncate(room + size);
    text.remove(0, room);
    return text;
}

void reportFileSizeLimitAsError()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

ReadFile::ReadFile(const QString &path) : m_path(path)
{
    const QByteArray native = fileNameBytes(path);
    // O_NONBLOCK only keeps a FIFO from holding the open; it changes nothing for files.
    Descriptor file(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd < 0)
        raiseFileError(errno, path);
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        raiseFileError(errno, path);
    if (S_ISDIR(status.st_mode))
        raiseFileError(EISDIR, path);
    lockOrRaise(file.fd, Lock::Shared);
    // Ownership moves only once the lock is held: a throwing constructor never runs the
    // destructor, so until here the local descriptor is the owner.
    m_fd = file.fd;
    file.fd = -1;
}

ReadFile::~ReadFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t ReadFile::length() const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        raiseFileError(errno, m_path);
    return status.st_size;
}

qsizetype ReadFile::readAt(qsizetype offset, char *buffer, qsizetype size) const
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, buffer + done, size_t(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            raiseFileError(errno, m_path);
        if (got == 0)
            break; // the file ended early: it was shortened by someone who does not lock
        done += got;
    }
    return done;
}

void ReadFile::close()
{
    Descriptor file(m_fd);
    // Cleared before the close that may throw, so the destructor cannot close the same number
    // twice.
    m_fd = -1;
    file.close(m_path);
}

} // namespace toolkit::files
