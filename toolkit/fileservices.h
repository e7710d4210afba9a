#pragma once

#include "toolkit/codeset.h"
#include "toolkit/fileaccess.h"
#include "toolkit/filereplace.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The runtime's file services: the system code page (codeset.h), errors and sharing
// (fileaccess.h), replacing a file (filereplace.h), and here reading a whole file.
// Failures are raised as quillet::NumberedError.
namespace toolkit::files {

// ---- Large buffers -------------------------------------------------------------------

// For memory of many megabytes that is about to be filled once from start to end (a
// file's bytes, their text): asks the kernel for huge pages, so that filling it does not
// fault on every 4 KiB page. Only advice, and only for whole huge pages inside the given
// bytes, which must all be filled: a huge page is resident as a whole. Small buffers are
// left alone.
void adviseFilledOnce(void *start, size_t bytes);

// Memory straight from the system, given back to it when freed, for buffers of a megabyte
// or more that live only while a text is read or indexed: malloc keeps such buffers of a
// worker thread in that thread's arena once its thresholds have grown with earlier ones.
// From 2 MiB on it is given huge pages, as for adviseFilledOnce.
void *systemPages(size_t bytes);
void freeSystemPages(void *start, size_t bytes);

template <typename T> struct SystemPages {
    using value_type = T;
    SystemPages() = default;
    template <typename U> SystemPages(const SystemPages<U> &) {}
    T *allocate(size_t count) { return static_cast<T *>(systemPages(count * sizeof(T))); }
    void deallocate(T *start, size_t count) { freeSystemPages(start, count * sizeof(T)); }
    template <typename U> bool operator==(const SystemPages<U> &) const { return true; }
};

// A text of `size` units, not yet filled, with `room` units of its memory free before it and
// as many after it (QString keeps room before its text where units were dropped at its
// start). An edit that fits the room then moves the shorter side of the text into it and
// needs no new memory. Untouched room is never made resident.
QString uninitialisedTextWithRoom(qsizetype size, qsizetype room);

// ---- Whole files ---------------------------------------------------------------------

// A write past the process's file size limit (RLIMIT_FSIZE) then fails with EFBIG, which
// these services report as "File size limit exceeded", instead of raising SIGXFSZ, which
// would end the program with the new file half-written. Called once at start-up.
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
    // Reads up to size bytes from the byte at offset on; the count read (less only at the end
    // of the file). Several threads may read at once.
    qsizetype readAt(qsizetype offset, char *buffer, qsizetype size) const;
    void close();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace toolkit::files
