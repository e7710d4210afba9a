/*
 * Maps errno values to catalogue numbers, locks whole files, splits byte paths and closes
 * descriptors. An error raised for a text path is first converted to code page bytes, which matter
 * only for ENOENT, where the parent directory is looked up. Every other value is decided by a
 * table. Locking reports through errno, so nothing may run between a failed attempt and the test
 * of its cause.
 */
#include "toolkit/fileaccess.h"

#include "toolkit/codeset.h"
#include <quillet/errors.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit::files {

// ---- Errors --------------------------------------------------------------------------

namespace {

struct ErrnoNumber {
    int errnoValue;
    int32_t number;
};

// ENOENT is decided by errorNumberFor itself; anything not listed is a device error.
constexpr ErrnoNumber errnoTable[] = {
    {EACCES, quillet::err::PermissionDenied},
    {EPERM, quillet::err::PermissionDenied},
    {EROFS, quillet::err::PermissionDenied},
    {ETXTBSY, quillet::err::PermissionDenied},
    {EAGAIN, quillet::err::PermissionDenied}, // a conflicting lock: the sharing violation
    {ENOTDIR, quillet::err::PathNotFound},
    {ELOOP, quillet::err::PathNotFound},
    {ENAMETOOLONG, quillet::err::BadFileName},
    {EINVAL, quillet::err::BadFileName},
    {EILSEQ, quillet::err::BadFileName},
    {ENOSPC, quillet::err::DiskFull},
    {EDQUOT, quillet::err::DiskFull},
    {EFBIG, quillet::err::FileSizeLimit},
    {EOVERFLOW, quillet::err::FileTooLarge},
    {EISDIR, quillet::err::PathFileAccess},
    {EBUSY, quillet::err::PathFileAccess},
    {EXDEV, quillet::err::PathFileAccess},
    {EMFILE, quillet::err::TooManyFiles},
    {ENFILE, quillet::err::TooManyFiles},
    {ENOMEM, quillet::err::OutOfMemory},
    {EIO, quillet::err::DeviceIo},
};

bool isDirectory(const QByteArray &path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

int32_t errorNumberFor(int errnoValue, const QByteArray &nativePath)
{
    // For a missing "a/b" the answer is FileNotFound if "a" is a directory, otherwise
    // PathNotFound.
    if (errnoValue == ENOENT)
        return isDirectory(directoryOf(nativePath)) ? quillet::err::FileNotFound : quillet::err::PathNotFound;
    for (const ErrnoNumber &entry : errnoTable) {
        if (entry.errnoValue == errnoValue)
            return entry.number;
    }
    return quillet::err::DeviceIo;
}

int32_t errorNumberFor(int errnoValue, const QString &path)
{
    return errorNumberFor(errnoValue, toCodePage(path));
}

void raiseFileError(int errnoValue, const QString &path)
{
    throw quillet::NumberedError(errorNumberFor(errnoValue, path));
}

// ---- Sharing -------------------------------------------------------------------------

bool tryLock(int fd, Lock lock)
{
    // Zeroing also clears l_pid, which must be 0 for open-file-description locks.
    struct flock request {};
    request.l_type = lock == Lock::Shared ? F_RDLCK : F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file, however long it grows
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

void lockOrRaise(int fd, Lock lock)
{
    if (tryLock(fd, lock))
        return;
    // Only a conflict raises; after any other errno this returns with no lock held.
    if (errno == EAGAIN || errno == EACCES)
        throw quillet::NumberedError(quillet::err::PermissionDenied);
}

// ---- Paths ---------------------------------------------------------------------------

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // For "/x" the slash is at 0 and left(0) would be empty, so the root is named outright.
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray &path)
{
    // Without a slash, -1 + 1 gives 0 and the whole path is kept; "a/" gives an empty name.
    return path.mid(path.lastIndexOf('/') + 1);
}

// ---- Descriptors ---------------------------------------------------------------------

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

void Descriptor::close(const QString &path)
{
    const int closing = fd;
    // Cleared before closing, so that if the raise below unwinds, the destructor does not close
    // the same number again, which may by then belong to another file.
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR)
        raiseFileError(errno, path);
}

} // namespace toolkit::files
