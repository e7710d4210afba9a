#include "toolkit/fileservices.h"

#include "toolkit/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <langinfo.h>
#include <limits>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit::files {

// ---- The system code page ----------------------------------------------------------

void detail::ConverterCloser::operator()(UConverter *converter) const
{
    ucnv_close(converter);
}

QByteArray systemCodeSet()
{
    return QByteArray(nl_langinfo(CODESET));
}

namespace {

using detail::Converter;

// ICU's own substitute callback writes U+001A for some single bytes of the IBM double-byte
// tables; undecodable input is always U+FFFD here.
void U_CALLCONV writeReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                                          UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

[[noreturn]] void conversionFailed()
{
    throw NumberedError(err::DeviceIo, QStringLiteral("The text cannot be converted to or from the system code page"));
}

Converter openConverter(const char *codeSet)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(codeSet, &status));
    if (U_FAILURE(status)) {
        // ICU knows every code set the C library names; should one be missing, UTF-8 is
        // what text on this platform is most likely to be in.
        status = U_ZERO_ERROR;
        converter.reset(ucnv_open("UTF-8", &status));
    }
    if (U_FAILURE(status))
        conversionFailed();
    static const UChar questionMark = u'?';
    ucnv_setSubstString(converter.get(), &questionMark, 1, &status);
    ucnv_setToUCallBack(converter.get(), writeReplacementCharacter, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        conversionFailed();
    return converter;
}

// Runs one ICU conversion into out, which starts at the size the caller expects and grows
// only when that was too little; out ends up exactly as long as the converted text.
template <class Out, class InChar, class OutChar, class Step>
void convertInto(Out &out, const InChar *source, const InChar *sourceEnd, int maxOutPerIn, Step step)
{
    qsizetype written = 0;
    for (;;) {
        auto *target = reinterpret_cast<OutChar *>(out.data()) + written;
        auto *targetEnd = reinterpret_cast<OutChar *>(out.data()) + out.size();
        UErrorCode status = U_ZERO_ERROR;
        step(&target, targetEnd, &source, sourceEnd, &status);
        written = target - reinterpret_cast<OutChar *>(out.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(written + (sourceEnd - source) * maxOutPerIn + 16);
            continue;
        }
        if (U_FAILURE(status))
            conversionFailed();
        break;
    }
    out.resize(written);
}

bool isUtf8(const Converter &converter)
{
    UErrorCode status = U_ZERO_ERROR;
    const char *name = ucnv_getName(converter.get(), &status);
    return U_SUCCESS(status) && qstrcmp(name, "UTF-8") == 0;
}

// How long the text of UTF-8 bytes is: a unit for each byte that starts a character, two
// for a four-byte one. Exact for well-formed bytes; ill-formed ones may give a few more.
qsizetype utf16LengthOf(const char *bytes, qsizetype size)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = uchar(bytes[i]);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

// How long the text of bytes in another code set is at least.
qsizetype unitsAtLeast(const Converter &converter, qsizetype size)
{
    return size / ucnv_getMaxCharSize(converter.get());
}

// How many bytes a text encoder hands out at a time.
constexpr qsizetype encodedPieceBytes = qsizetype(1) << 20;

} // namespace

void adviseFilledOnce(void *start, size_t bytes)
{
    constexpr uintptr_t hugePage = uintptr_t(2) << 20;
    if (bytes < 4 * hugePage)
        return;
    const uintptr_t first = (uintptr_t(start) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t last = (uintptr_t(start) + bytes) & ~(hugePage - 1);
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

QByteArray toCodePage(QStringView text)
{
    return toCodePage(text, systemCodeSet().constData());
}

QByteArray toCodePage(QStringView text, const char *codeSet)
{
    TextEncoder encoder(codeSet, text);
    QByteArray bytes;
    bytes.reserve(text.size()); // exact for single-byte code sets, close for mostly-ASCII text
    for (QByteArrayView piece = encoder.next(); !piece.isEmpty(); piece = encoder.next())
        bytes += piece;
    return bytes;
}

QString fromCodePage(const char *bytes, qsizetype size)
{
    return fromCodePage(bytes, size, systemCodeSet().constData());
}

QString fromCodePage(const char *bytes, qsizetype size, const char *codeSet)
{
    const Converter converter = openConverter(codeSet);
    // No code set gives more UTF-16 units than it has bytes (UTF-8 four-byte sequences give
    // two), so one allocation is enough; the pages the text does not reach are never touched.
    QString text(size, Qt::Uninitialized);
    const bool utf8 = isUtf8(converter);
    // Never past the text's own memory: ill-formed bytes can make the UTF-8 count too high.
    const qsizetype filledUnits = std::min(size, utf8 ? utf16LengthOf(bytes, size) : unitsAtLeast(converter, size));
    adviseFilledOnce(text.data(), size_t(filledUnits) * sizeof(QChar));
    if (utf8 && size <= std::numeric_limits<int32_t>::max()) {
        // ICU's own UTF-8 routine: the converter's result, U+FFFD for each maximal
        // ill-formed part included, in about half the time.
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar *>(text.data()), int32_t(text.size()), &length, bytes,
                             int32_t(size), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status))
            conversionFailed();
        text.resize(length);
        return text;
    }
    convertInto<QString, char, UChar>(
        text, bytes, bytes + size, 2,
        [&](UChar **target, const UChar *targetEnd, const char **src, const char *srcEnd, UErrorCode *status) {
            ucnv_toUnicode(converter.get(), target, targetEnd, src, srcEnd, nullptr, true, status);
        });
    return text;
}

TextEncoder::TextEncoder(const char *codeSet, QStringView text) : m_converter(openConverter(codeSet)), m_rest(text)
{
}

// The whole rest, flushed: ICU stops when the piece is full and carries on from there on
// the next call, a character cut off at the end of one piece included.
QByteArrayView TextEncoder::next()
{
    if (m_finished)
        return {};
    if (m_piece.isEmpty())
        m_piece.resize(encodedPieceBytes);
    char *begin = m_piece.data();
    auto *source = reinterpret_cast<const UChar *>(m_rest.utf16());
    const auto *sourceEnd = source + m_rest.size();
    char *target = begin;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(m_converter.get(), &target, begin + m_piece.size(), &source, sourceEnd, nullptr, true, &status);
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
        conversionFailed();
    m_finished = status != U_BUFFER_OVERFLOW_ERROR;
    m_rest = m_rest.sliced(source - reinterpret_cast<const UChar *>(m_rest.utf16()));
    return QByteArrayView(begin, target - begin);
}

// ---- Errors --------------------------------------------------------------------------

namespace {

struct ErrnoNumber {
    int errnoValue;
    int32_t number;
};

// ENOENT is decided by errorNumberFor itself; anything not listed is a device error.
constexpr ErrnoNumber errnoTable[] = {
    {EACCES, err::PermissionDenied},
    {EPERM, err::PermissionDenied},
    {EROFS, err::PermissionDenied},
    {ETXTBSY, err::PermissionDenied},
    {EAGAIN, err::PermissionDenied}, // a conflicting lock: the sharing violation
    {ENOTDIR, err::PathNotFound},
    {ELOOP, err::PathNotFound},
    {ENAMETOOLONG, err::BadFileName},
    {EINVAL, err::BadFileName},
    {EILSEQ, err::BadFileName},
    {ENOSPC, err::DiskFull},
    {EDQUOT, err::DiskFull},
    {EFBIG, err::FileTooLarge},
    {EOVERFLOW, err::FileTooLarge},
    {EISDIR, err::PathFileAccess},
    {EBUSY, err::PathFileAccess},
    {EXDEV, err::PathFileAccess},
    {EMFILE, err::TooManyFiles},
    {ENFILE, err::TooManyFiles},
    {ENOMEM, err::OutOfMemory},
    {EIO, err::DeviceIo},
};

bool isDirectory(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

int32_t errorNumberFor(int errnoValue, const QString &path)
{
    if (errnoValue == ENOENT)
        return isDirectory(QFileInfo(path).absolutePath()) ? err::FileNotFound : err::PathNotFound;
    for (const ErrnoNumber &entry : errnoTable) {
        if (entry.errnoValue == errnoValue)
            return entry.number;
    }
    return err::DeviceIo;
}

void raiseFileError(int errnoValue, const QString &path)
{
    throw NumberedError(errorNumberFor(errnoValue, path));
}

// ---- Sharing -------------------------------------------------------------------------

bool tryLock(int fd, Lock lock)
{
    struct flock request {};
    request.l_type = lock == Lock::Shared ? F_RDLCK : F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file, however long it grows
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

namespace {

[[noreturn]] void raiseSharingViolation()
{
    throw NumberedError(err::PermissionDenied);
}

// Locks the open file or raises the sharing violation. A file system that keeps no locks
// at all (some network and FUSE mounts) is worked on unlocked: the locks are advisory anyway.
void lockOrRaise(int fd, Lock lock)
{
    if (tryLock(fd, lock))
        return;
    if (errno == EAGAIN || errno == EACCES)
        raiseSharingViolation();
}

QByteArray nativePath(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        throw NumberedError(err::BadFileName);
    return native;
}

// An open descriptor that is closed when it goes out of scope; for the failure paths,
// where the first error is the one reported.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    // The checked close. Linux releases the descriptor even when close reports EINTR.
    void close(const QString &path)
    {
        const int closing = fd;
        fd = -1;
        if (::close(closing) != 0 && errno != EINTR)
            raiseFileError(errno, path);
    }
};

} // namespace

// ---- Whole files ---------------------------------------------------------------------

void reportFileSizeLimitAsError()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

ReadFile::ReadFile(const QString &path) : m_path(path)
{
    const QByteArray native = nativePath(path);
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

qsizetype ReadFile::read(char *buffer, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, buffer + done, size_t(size - done), done);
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
    m_fd = -1;
    file.close(m_path);
}

namespace {

// The file a write replaces: a symbolic link is followed so that the link stays a link.
QByteArray directoryOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : file.left(slash);
}

// The file a write replaces: a symbolic link is followed so that the link stays a link,
// also one whose file does not exist yet, which the write then creates. A loop of links
// is left to the write, which reports it.
QByteArray replacedFile(const QString &path)
{
    QByteArray native = nativePath(path);
    if (char *resolved = ::realpath(native.constData(), nullptr)) {
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode))
            native = resolved;
        std::free(resolved);
        return native;
    }
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(native.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        QByteArray target(size_t(status.st_size) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            break;
        target.truncate(length);
        native = target.startsWith('/') ? target : directoryOf(native) + '/' + target;
    }
    return native;
}

// The new file's contents while they are being written. It is removed unless it was
// renamed over the target, so a failed write leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile(const QByteArray &directory, mode_t mode, const QString &target) : m_target(target)
    {
        // A short name of its own, so that a long target name does not make it too long.
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            const QByteArray suffix = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            m_path = directory + "/.quickfile-" + suffix + ".tmp";
            m_file.fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (m_file.fd >= 0)
                return;
            error = errno;
        }
        // Includes a directory that may not be written: the old file is not touched then.
        m_path.clear();
        raiseFileError(error, target);
    }
    ~TemporaryFile()
    {
        if (!m_path.isEmpty() && !m_renamed)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_file.fd; }

    void writeAll(QByteArrayView bytes)
    {
        const char *next = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t put = ::write(m_file.fd, next, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                raiseFileError(errno, m_target);
            if (put == 0)
                raiseFileError(EIO, m_target);
            next += put;
            left -= put;
        }
        // The disk starts on these bytes now, while the next ones are made, rather than on
        // all of them at the flush. Only a hint: the flush reports any failure.
        ::sync_file_range(m_file.fd, m_written, off_t(bytes.size()), SYNC_FILE_RANGE_WRITE);
        m_written += off_t(bytes.size());
    }

    // Flushed to disk and closed, both checked: a write the disk refused shows up here.
    void finish()
    {
        if (::fsync(m_file.fd) != 0)
            raiseFileError(errno, m_target);
        m_file.close(m_target);
    }

    void renameOver(const QByteArray &target)
    {
        if (::rename(m_path.constData(), target.constData()) != 0)
            raiseFileError(errno, m_target);
        m_renamed = true;
    }

private:
    QString m_target;
    QByteArray m_path;
    Descriptor m_file;
    off_t m_written = 0;
    bool m_renamed = false;
};

// Makes the rename itself durable. The new text is already in place whatever this
// reports, so a failure here is no failure of the write.
void syncDirectory(const QByteArray &directory)
{
    Descriptor dir(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

} // namespace

void replaceFile(const QString &path, QByteArrayView bytes)
{
    bool given = false;
    replaceFile(path, [&]() -> QByteArrayView {
        if (std::exchange(given, true))
            return {};
        return bytes;
    });
}

void replaceFile(const QString &path, const std::function<QByteArrayView()> &nextBytes)
{
    const QByteArray target = replacedFile(path);

    // Opening the old file for writing checks that it may be written, as replacing it in
    // place would, and carries the exclusive lock until the new file has taken its place.
    Descriptor old(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat oldStatus {};
    const bool replacing = old.fd >= 0;
    if (replacing) {
        if (::fstat(old.fd, &oldStatus) != 0)
            raiseFileError(errno, path);
        if (!S_ISREG(oldStatus.st_mode))
            raiseFileError(EISDIR, path); // a device or FIFO is never renamed over
        lockOrRaise(old.fd, Lock::Exclusive);
    } else if (errno != ENOENT) {
        raiseFileError(errno, path);
    }

    const mode_t mode = replacing ? (oldStatus.st_mode & 07777) : 0666;
    TemporaryFile temporary(directoryOf(target), mode, path);
    if (replacing) {
        // Only root can give the file back to its owner; anyone else keeps it as their own.
        if (::fchown(temporary.fd(), oldStatus.st_uid, oldStatus.st_gid) != 0) {
        }
        // The umask applied at creation; the replaced file's bits are kept whole.
        if (::fchmod(temporary.fd(), mode) != 0)
            raiseFileError(errno, path);
    }
    for (QByteArrayView piece = nextBytes(); !piece.isEmpty(); piece = nextBytes())
        temporary.writeAll(piece);
    temporary.finish();
    temporary.renameOver(target);
    syncDirectory(directoryOf(target));
}

} // namespace toolkit::files
