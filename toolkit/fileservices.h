#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

// The runtime's file services: the system code page, whole-file binary access with
// sharing, and the table that turns the system's errors into numbered errors.
// Failures are raised as toolkit::NumberedError.
namespace toolkit::files {

// ---- The system code page ----------------------------------------------------------
// Text on disk is bytes in the code set of the current locale (LC_CTYPE), as selected by
// setlocale(LC_ALL, "") at start-up; QCoreApplication makes that call. Every conversion
// between text and those bytes goes through ICU's converters here and nowhere else.

// The locale's code set as the C library names it ("UTF-8", "ANSI_X3.4-1968", ...).
QByteArray systemCodeSet();

// Characters the code set cannot represent become "?".
QByteArray toCodePage(QStringView text);
QByteArray toCodePage(QStringView text, const char *codeSet);

// Bytes that do not decode become U+FFFD; code 0 bytes become U+0000. The text holds
// exactly the decoded characters.
QString fromCodePage(const char *bytes, qsizetype size);
QString fromCodePage(const char *bytes, qsizetype size, const char *codeSet);

// ---- Errors --------------------------------------------------------------------------

// The catalogue number for an errno value met while working on path. A missing entry is
// "file not found" when its directory exists and "path not found" when it does not.
int32_t errorNumberFor(int errnoValue, const QString &path);
[[noreturn]] void raiseFileError(int errnoValue, const QString &path);

// ---- Sharing -------------------------------------------------------------------------
// The Windows share modes are modelled with advisory open-file-description locks
// (F_OFD_SETLK). They keep out only openers that lock too: every reader and writer of
// these services does, other programs need not.

enum class Lock { Shared, Exclusive };

// Takes the lock on the whole open file without waiting. False when another open file
// holds a conflicting lock; errno tells why. Safe to call between fork() and exec().
bool tryLock(int fd, Lock lock);

// ---- Whole files ---------------------------------------------------------------------

// A file open for reading that holds a shared lock, so no writer of these services can
// replace it meanwhile. Closed on destruction; close() reports the close's own failure.
class ReadFile {
public:
    // Fails with the sharing violation when a writer holds the file.
    explicit ReadFile(const QString &path);
    ~ReadFile();
    ReadFile(const ReadFile &) = delete;
    ReadFile &operator=(const ReadFile &) = delete;

    // The length in bytes, as the open file reports it.
    int64_t length() const;
    // Reads up to size bytes from the first byte on; the count read (less only at the end of the file).
    qsizetype read(char *buffer, qsizetype size);
    void close();

private:
    QString m_path;
    int m_fd = -1;
};

// Replaces the file at path with exactly these bytes, or leaves it untouched on failure.
// The new bytes go to a temporary file in the same directory, are flushed to disk and the
// temporary file is renamed over the target, so a write that fails part-way (disk full,
// quota, file size limit) loses nothing. An existing target is held with an exclusive
// lock while this runs (a reader of these services makes it fail with the sharing
// violation) and keeps its permission bits; a symbolic link is followed, not replaced.
void replaceFile(const QString &path, const QByteArray &bytes);

} // namespace toolkit::files
