#include "toolkit/filereplace.h"

#include "toolkit/codeset.h"
#include "toolkit/fileaccess.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace toolkit::files {

namespace {

// ---- Leftover names ------------------------------------------------------------------

constexpr qsizetype longestName = 255; // NAME_MAX of every Linux file system
constexpr qsizetype randomLetters = 12;
constexpr char leftoverMark[] = ".quickfile-";
constexpr char leftoverEnd[] = ".tmp";
constexpr qsizetype markedLength = 1 + (sizeof leftoverMark - 1) + randomLetters + (sizeof leftoverEnd - 1);

// FNV-1a: fixed for good, so that a later run still knows the names an earlier one gave.
QByteArray hashOf(const QByteArray &bytes)
{
    quint64 hash = 0xcbf29ce484222325ull;
    for (const char byte : bytes) {
        hash ^= uchar(byte);
        hash *= 0x100000001b3ull;
    }
    return QByteArray::number(hash, 16).rightJustified(16, '0');
}

// What every leftover name of the file begins with.
QByteArray leftoverPrefix(const QByteArray &name)
{
    if (name.size() + markedLength <= longestName)
        return '.' + name + leftoverMark;
    const QByteArray hash = hashOf(name);
    return '.' + name.left(longestName - markedLength - 1 - hash.size()) + '~' + hash + leftoverMark;
}

QByteArray newLeftoverName(const QByteArray &prefix)
{
    static constexpr char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    quint64 random = QRandomGenerator::global()->generate64();
    QByteArray name = prefix;
    for (int i = 0; i < randomLetters; ++i, random /= 36)
        name += letters[random % 36];
    return name + leftoverEnd;
}

// ---- Removing leftovers --------------------------------------------------------------

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A regular file of this user's with one link: what a replace of this user's leaves.
bool mayBeOwnLeftover(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid();
}

// Removes each leftover of the file whose writer is gone. Its lock tells: a writer holds
// its new file locked from before it has a name until it is renamed. Only a help to keep
// the directory clean, so nothing here is reported.
void removeLeftovers(const QByteArray &directory, const QByteArray &name)
{
    DIR *listing = ::opendir(directory.constData());
    if (listing == nullptr)
        return;
    const int dir = ::dirfd(listing);
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray entryName(entry->d_name);
        if (!isLeftoverOf(entryName, name))
            continue;
        struct stat named {};
        if (::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !mayBeOwnLeftover(named))
            continue;
        Descriptor file(::openat(dir, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !sameFile(opened, named) || !mayBeOwnLeftover(opened))
            continue;
        if (!tryLock(file.fd, Lock::Exclusive))
            continue; // its writer is still at work
        // Still the same file under that name, now that it is held.
        if (::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

// ---- Writing -------------------------------------------------------------------------

// Writes all the bytes at the descriptor's position; written counts what went before.
void writeAll(int fd, QByteArrayView bytes, off_t &written, const QString &path)
{
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, next, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            raiseFileError(errno, path);
        if (put == 0)
            raiseFileError(EIO, path);
        next += put;
        left -= put;
    }
    // The disk starts on these bytes now, while the next ones are made, rather than on
    // all of them at the flush. Only a hint: the flush reports any failure.
    ::sync_file_range(fd, written, off_t(bytes.size()), SYNC_FILE_RANGE_WRITE);
    written += off_t(bytes.size());
}

// Writes pieces in order on a thread of its own while the caller makes the next one, so
// that making the bytes overlaps the kernel's copy of the ones before. A piece is handed
// over only once the one before it is written, so two are alive at a time: the one being
// written and the one being made. A failure is raised to the caller at its next hand-over
// or when it waits for the last piece; nothing after the failed piece is written.
class BackgroundWriter {
public:
    BackgroundWriter(int fd, off_t written, const QString &path)
        : m_fd(fd), m_written(written), m_path(path), m_thread([this] { run(); })
    {
    }
    ~BackgroundWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    // Waits until the piece before is written, then hands this one over.
    void hand(QByteArrayView piece)
    {
        std::unique_lock lock(m_mutex);
        waitForPiece(lock);
        m_piece = piece;
        m_busy = true;
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every piece handed over is written.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        waitForPiece(lock);
    }

private:
    void waitForPiece(std::unique_lock<std::mutex> &lock)
    {
        m_changed.wait(lock, [this] { return !m_busy; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_busy || m_closing; });
            if (!m_busy)
                return;
            const QByteArrayView piece = m_piece;
            lock.unlock();
            std::exception_ptr failure;
            try {
                writeAll(m_fd, piece, m_written, m_path);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            m_failure = failure;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    const int m_fd;
    off_t m_written; // the writing thread's alone
    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArrayView m_piece;
    bool m_busy = false;
    bool m_closing = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

// The first piece is written here: a text of one piece, as most are, starts no thread.
// Where no thread can be started (the process limit), the pieces are written here too.
void writePieces(int fd, const std::function<QByteArrayView()> &nextBytes, const QString &path)
{
    off_t written = 0;
    QByteArrayView piece = nextBytes();
    if (piece.isEmpty())
        return;
    writeAll(fd, piece, written, path);
    piece = nextBytes();
    if (piece.isEmpty())
        return;
    std::optional<BackgroundWriter> writer;
    try {
        writer.emplace(fd, written, path);
    } catch (const std::system_error &) {
        for (; !piece.isEmpty(); piece = nextBytes())
            writeAll(fd, piece, written, path);
        return;
    }
    for (; !piece.isEmpty(); piece = nextBytes())
        writer->hand(piece);
    writer->finish();
}

// A directory that takes no new file: one that may not be written, or is immutable.
bool takesNoNewFile(int error)
{
    return error == EACCES || error == EPERM;
}

// The new file while it is written. It is locked from the moment it exists, and has a
// name only under the leftover scheme: while it is written (Named), or from just before
// its rename. Unless it was renamed over the target it is removed, so a failed write
// leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile(const QByteArray &directory, const QByteArray &target, mode_t mode, NewFile newFile)
        : m_directory(directory), m_prefix(leftoverPrefix(fileNameOf(target)))
    {
        if (newFile == NewFile::Unnamed) {
            m_file.fd = ::open(directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            m_error = errno;
            if (m_file.fd >= 0) {
                tryLock(m_file.fd, Lock::Exclusive); // nobody else can reach it yet
                return;
            }
            // A file system or kernel without unnamed files says so in one of these ways.
            if (m_error != EOPNOTSUPP && m_error != EISDIR && m_error != EINVAL)
                return;
        }
        openNamed(mode);
    }
    ~TemporaryFile()
    {
        if (!m_path.isEmpty() && !m_renamed)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool opened() const { return m_file.fd >= 0; }
    // Why it could not be made, as an errno value.
    int error() const { return m_error; }
    int fd() const { return m_file.fd; }

    void flush(const QString &path)
    {
        if (::fsync(m_file.fd) != 0)
            raiseFileError(errno, path);
    }

    void renameOver(const QByteArray &target, const QString &path)
    {
        if (m_path.isEmpty())
            giveName(path);
        if (::rename(m_path.constData(), target.constData()) != 0)
            raiseFileError(errno, path);
        m_renamed = true;
    }

private:
    // Under a fresh leftover name. A sweep of another writer may take the file between its
    // creation and its lock, which the lock or the link count then shows: another name.
    void openNamed(mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray path = m_directory + '/' + newLeftoverName(m_prefix);
            Descriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
            m_error = errno;
            if (file.fd < 0 && m_error == EEXIST)
                continue;
            if (file.fd < 0)
                return;
            const bool locked = tryLock(file.fd, Lock::Exclusive);
            if (!locked && (errno == EAGAIN || errno == EACCES))
                continue;
            struct stat status {};
            if (::fstat(file.fd, &status) == 0 && status.st_nlink == 0)
                continue;
            m_path = path;
            std::swap(m_file.fd, file.fd);
            return;
        }
    }

    // Links the unnamed file into the directory, through /proc where it is mounted, else
    // by its descriptor (which needs CAP_DAC_READ_SEARCH).
    void giveName(const QString &path)
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = m_directory + '/' + newLeftoverName(m_prefix);
            int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT)
                linked = ::linkat(m_file.fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
            if (linked == 0) {
                m_path = name;
                return;
            }
            if (errno != EEXIST)
                raiseFileError(errno, path);
        }
        raiseFileError(EEXIST, path);
    }

    QByteArray m_directory;
    QByteArray m_prefix;
    QByteArray m_path;
    Descriptor m_file;
    int m_error = 0;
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

// ---- What protects the file ----------------------------------------------------------

// Every extended attribute, by name: the POSIX ACL (system.posix_acl_access) is one.
using Attributes = QList<std::pair<QByteArray, QByteArray>>;

// The names of the open file's extended attributes that this process may see. A file
// system that keeps none has none.
QList<QByteArray> attributeNames(int fd, const QString &path)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == ENOSYS))
            return {};
        if (size < 0)
            raiseFileError(errno, path);
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t listed = ::flistxattr(fd, names.data(), size_t(names.size()));
        if (listed < 0 && errno == ERANGE)
            continue; // one was added meanwhile
        if (listed < 0)
            raiseFileError(errno, path);
        QList<QByteArray> list = names.left(listed).split('\0');
        list.removeAll(QByteArray());
        return list;
    }
}

// How the kernel says that this writer may not read or set an attribute, or this file
// system keep it.
bool mayNot(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP;
}

// The attribute's value; nothing when it went meanwhile, or when this writer may not read
// it (a user attribute of a file it may write but not read), which readable then tells.
std::optional<QByteArray> attributeValue(int fd, const QByteArray &name, const QString &path, bool *readable = nullptr)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(size, 0), Qt::Uninitialized);
        const ssize_t got = size < 0 ? size : ::fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
        if (got < 0 && errno == ERANGE)
            continue; // it grew meanwhile
        if (got < 0 && readable && mayNot(errno))
            *readable = false;
        else if (got < 0 && errno != ENODATA)
            raiseFileError(errno, path);
        if (got < 0)
            return std::nullopt;
        value.truncate(got);
        return value;
    }
}

struct Protection {
    uid_t owner;
    gid_t group;
    mode_t mode; // the permission bits, setuid, setgid and sticky among them
    Attributes attributes;
    bool allRead = true; // false where an attribute could not be read, so cannot be given
};

Protection protectionOf(int fd, const struct stat &status, const QString &path)
{
    Protection protection{status.st_uid, status.st_gid, mode_t(status.st_mode & 07777), {}};
    for (const QByteArray &name : attributeNames(fd, path)) {
        if (const std::optional<QByteArray> value = attributeValue(fd, name, path, &protection.allRead))
            protection.attributes.append({name, *value});
    }
    return protection;
}

// Gives the new file the owner, group and extended attributes of the old one, before any
// byte is written, so that the text is never under less protection than it had; the mode
// comes after the data. Only root can give a file to another user, or to a group its
// writer is not in, and only root sets attributes of the security namespaces: false where
// one cannot be given, so that the old file is written in place instead.
bool giveProtection(int fd, const Protection &protection, const QString &path)
{
    if (!protection.allRead)
        return false;
    if (::fchown(fd, protection.owner, protection.group) != 0) {
        if (errno != EPERM)
            raiseFileError(errno, path);
        return false;
    }
    // What the new file got by itself (the folder's default ACL) goes first.
    for (const QByteArray &name : attributeNames(fd, path)) {
        const bool old = std::any_of(protection.attributes.begin(), protection.attributes.end(),
                                     [&](const auto &attribute) { return attribute.first == name; });
        if (!old && ::fremovexattr(fd, name.constData()) != 0 && errno != ENODATA) {
            if (!mayNot(errno))
                raiseFileError(errno, path);
            return false;
        }
    }
    for (const auto &[name, value] : protection.attributes) {
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0) {
            if (!mayNot(errno))
                raiseFileError(errno, path);
            return false;
        }
    }
    return true;
}

// Once the data is written: a write takes from the file what the kernel drops on one
// (setuid and setgid for a writer without CAP_FSETID, a file capability always); they are
// given back where this writer may. Where it may not (another's file, written in place),
// the kernel's rule stands, as for any writer of that file.
void restoreAfterData(int fd, const Protection &protection, const QString &path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        raiseFileError(errno, path);
    if (mode_t(status.st_mode & 07777) != protection.mode && ::fchmod(fd, protection.mode) != 0 && errno != EPERM)
        raiseFileError(errno, path);
    for (const auto &[name, value] : protection.attributes) {
        if (attributeValue(fd, name, path))
            continue;
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0 && !mayNot(errno))
            raiseFileError(errno, path);
    }
}

// ---- The file the user chose ---------------------------------------------------------

// The name of the open file with no link on the way: from /proc where it is mounted, else
// by resolving the name the file was opened by. It must still name that very file.
QByteArray realNameOf(int fd, const QByteArray &native, const QString &path)
{
    QByteArray name(PATH_MAX, Qt::Uninitialized);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(self.constData(), name.data(), size_t(name.size()));
    if (length > 0 && length < name.size() && name.startsWith('/')) {
        name.truncate(length);
    } else if (char *resolved = ::realpath(native.constData(), nullptr)) {
        name = resolved;
        std::free(resolved);
    } else {
        raiseFileError(errno, path);
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0)
        raiseFileError(errno, path);
    if (::lstat(name.constData(), &named) != 0 || !sameFile(opened, named))
        raiseFileError(EBUSY, path); // moved or removed meanwhile
    return name;
}

bool isLink(const QByteArray &native)
{
    struct stat status {};
    return ::lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The file a replace works on. The name is opened as given, so the kernel's rules for
// links and permissions apply (a link it refuses to follow is refused here too); the
// replace then works on the file that name reaches, under its real name, so a link stays
// a link.
struct ChosenFile {
    QByteArray target;    // the real name of the file, or the name of the file to be made
    Descriptor old;       // open for writing and locked; none where there is no file yet
    struct stat status{}; // of the old file
    bool made = false;    // made through a dangling link by this replace
};

// Opening the old file for writing checks that it may be written, as replacing it in place
// would, and carries the exclusive lock until the new file has taken its place.
void openChosen(const QString &path, ChosenFile &chosen)
{
    const QByteArray native = fileNameBytes(path);
    constexpr int writing = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    chosen.old.fd = ::open(native.constData(), writing);
    if (chosen.old.fd < 0 && errno == ENOENT && isLink(native)) {
        // A dangling link: its file is made by the kernel, where it lets this user follow it.
        chosen.old.fd = ::open(native.constData(), writing | O_CREAT, 0666);
        if (chosen.old.fd < 0)
            raiseFileError(errno, path);
        chosen.made = true;
    }
    if (chosen.old.fd < 0) {
        if (errno != ENOENT)
            raiseFileError(errno, path);
        chosen.target = native;
        return;
    }
    if (::fstat(chosen.old.fd, &chosen.status) != 0)
        raiseFileError(errno, path);
    chosen.target = realNameOf(chosen.old.fd, native, path);
    if (!S_ISREG(chosen.status.st_mode))
        raiseFileError(EISDIR, path); // a device or FIFO is never renamed over
    lockOrRaise(chosen.old.fd, Lock::Exclusive);
}

// Takes away the file made through a dangling link, when the replace failed.
void removeMade(const ChosenFile &chosen)
{
    struct stat named {};
    if (chosen.made && ::lstat(chosen.target.constData(), &named) == 0 && sameFile(named, chosen.status))
        ::unlink(chosen.target.constData());
}

// Over the old file itself: what a file with other names, another's file or a file in a
// fixed directory gets. Not atomic: a failure part-way leaves the file short.
void writeInPlace(Descriptor &old, const Protection &protection, const std::function<QByteArrayView()> &nextBytes,
                  const QString &path)
{
    if (::ftruncate(old.fd, 0) != 0)
        raiseFileError(errno, path);
    writePieces(old.fd, nextBytes, path);
    restoreAfterData(old.fd, protection, path);
    if (::fsync(old.fd) != 0)
        raiseFileError(errno, path);
    old.close(path);
}

// The replace of the chosen file, which is open and locked where it exists.
void replaceChosen(ChosenFile &chosen, const std::function<QByteArrayView()> &nextBytes, NewFile newFile,
                   const QString &path)
{
    const struct stat &oldStatus = chosen.status;
    const QByteArray &target = chosen.target;
    const QByteArray directory = directoryOf(target);
    const bool replacing = chosen.old.fd >= 0;
    removeLeftovers(directory, fileNameOf(target));
    const Protection protection = replacing ? protectionOf(chosen.old.fd, oldStatus, path) : Protection{};

    // Renaming would split the file from its other names.
    if (replacing && oldStatus.st_nlink > 1)
        return writeInPlace(chosen.old, protection, nextBytes, path);

    // The setuid, setgid and sticky bits only once the data is written.
    TemporaryFile temporary(directory, target, replacing ? (protection.mode & 0777) : 0666, newFile);
    if (!temporary.opened()) {
        if (replacing && takesNoNewFile(temporary.error()))
            return writeInPlace(chosen.old, protection, nextBytes, path);
        raiseFileError(temporary.error(), path);
    }
    if (replacing && !giveProtection(temporary.fd(), protection, path))
        return writeInPlace(chosen.old, protection, nextBytes, path);
    writePieces(temporary.fd(), nextBytes, path);
    if (replacing)
        restoreAfterData(temporary.fd(), protection, path);
    temporary.flush(path);
    temporary.renameOver(target, path);
    syncDirectory(directory);
}

} // namespace

bool isLeftoverOf(const QByteArray &entry, const QByteArray &name)
{
    const QByteArray prefix = leftoverPrefix(name);
    const qsizetype endLength = sizeof leftoverEnd - 1;
    if (entry.size() != prefix.size() + randomLetters + endLength || !entry.startsWith(prefix) ||
        !entry.endsWith(leftoverEnd))
        return false;
    const QByteArrayView random = QByteArrayView(entry).sliced(prefix.size(), randomLetters);
    return std::all_of(random.begin(), random.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

void replaceFile(const QString &path, QByteArrayView bytes)
{
    bool given = false;
    replaceFile(path, [&]() -> QByteArrayView {
        if (std::exchange(given, true))
            return {};
        return bytes;
    });
}

void replaceFile(const QString &path, const std::function<QByteArrayView()> &nextBytes, NewFile newFile)
{
    ChosenFile chosen;
    try {
        openChosen(path, chosen);
        replaceChosen(chosen, nextBytes, newFile, path);
    } catch (...) {
        removeMade(chosen);
        throw;
    }
}

} // namespace toolkit::files
