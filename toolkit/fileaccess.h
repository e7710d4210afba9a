#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Open files: the numbered errors of the system's failures and the locks that model the
// Windows share modes. Failures are raised as quillet::NumberedError.
namespace toolkit::files {

// ---- Errors --------------------------------------------------------------------------

// The catalogue number for an errno value met while working on path. A missing entry is
// "file not found" when its directory exists and "path not found" when it does not.
int32_t errorNumberFor(int errnoValue, const QString &path);
int32_t errorNumberFor(int errnoValue, const QByteArray &nativePath);
[[noreturn]] void raiseFileError(int errnoValue, const QString &path);

// ---- Sharing -------------------------------------------------------------------------
// The Windows share modes are modelled with advisory open-file-description locks
// (F_OFD_SETLK). They keep out only openers that lock too: every reader and writer of
// these services does, other programs need not.

enum class Lock { Shared, Exclusive };

// Takes the lock on the whole open file without waiting. False when another open file
// holds a conflicting lock; errno tells why. Safe to call between fork() and exec().
bool tryLock(int fd, Lock lock);

// Locks the open file or raises the sharing violation. A file system that keeps no locks
// at all (some network and FUSE mounts) is worked on unlocked: the locks are advisory anyway.
void lockOrRaise(int fd, Lock lock);

// ---- Paths ---------------------------------------------------------------------------

// The directory part of a path in bytes ("." for a bare name), and its last part.
QByteArray directoryOf(const QByteArray &path);
QByteArray fileNameOf(const QByteArray &path);

// ---- Descriptors ---------------------------------------------------------------------

// An open descriptor that is closed when it goes out of scope; for the failure paths,
// where the first error is the one reported.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    // The checked close. Linux releases the descriptor even when close reports EINTR.
    void close(const QString &path);
};

} // namespace toolkit::files
