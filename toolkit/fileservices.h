#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>

struct UConverter;

// The runtime's file services: the system code page, whole-file binary access with
// sharing, and the table that turns the system's errors into numbered errors.
// Failures are raised as toolkit::NumberedError.
namespace toolkit::files {

// ---- The system code page ----------------------------------------------------------
// Text on disk is bytes in the code set of the current locale (LC_CTYPE), as selected by
// setlocale(LC_ALL, "") at start-up; QCoreApplication makes that call. Every conversion
// between text and those bytes goes through ICU's converters here and nowhere else.
// Characters the code set cannot represent become "?". Bytes that do not decode become
// U+FFFD; code 0 bytes become U+0000. A text holds exactly the decoded characters.

// The locale's code set as the C library names it ("UTF-8", "ANSI_X3.4-1968", ...).
QByteArray systemCodeSet();

QByteArray toCodePage(QStringView text);
QByteArray toCodePage(QStringView text, const char *codeSet);

QString fromCodePage(const char *bytes, qsizetype size);
QString fromCodePage(const char *bytes, qsizetype size, const char *codeSet);

namespace detail {
struct ConverterCloser {
    void operator()(UConverter *converter) const;
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;
} // namespace detail

// Encodes a text a piece of bytes at a time, so that a large text can be written to a file
// without all its bytes being made first.
class TextEncoder {
public:
    TextEncoder(const char *codeSet, QStringView text);

    // The next bytes, valid until the next call; empty once the whole text is encoded.
    // A character's bytes may be split between two pieces.
    QByteArrayView next();

private:
    detail::Converter m_converter;
    QStringView m_rest;
    bool m_finished = false;
    QByteArray m_piece;
};

// ---- Large buffers -------------------------------------------------------------------

// For memory of many megabytes that is about to be filled once from start to end (a
// file's bytes, their text): asks the kernel for huge pages, so that filling it does not
// fault on every 4 KiB page. Only advice, and only for whole huge pages inside the given
// bytes, which must all be filled: a huge page is resident as a whole. Small buffers are
// left alone.
void adviseFilledOnce(void *start, size_t bytes);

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

// A write past the process's file size limit (RLIMIT_FSIZE) then fails with EFBIG, which
// these services report as "File too large", instead of raising SIGXFSZ, which would end
// the program with the new file half-written. Called once at start-up.
void reportFileSizeLimitAsError();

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
// The bytes come from nextBytes, a piece per call, until it gives an empty piece.
void replaceFile(const QString &path, const std::function<QByteArrayView()> &nextBytes);
void replaceFile(const QString &path, QByteArrayView bytes);

} // namespace toolkit::files
