#pragma once

#include <quillet/export.h>

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace quillet {

// Every layer reports failures as one numbered-error type. The numbers follow the
// classic BASIC runtime where it has one, so that people who know it recognise them;
// the dialog component's own errors sit in the 20000 range.
namespace err {
enum Number : int32_t {
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceIo = 57,
    DiskFull = 61,
    TooManyFiles = 67,
    PermissionDenied = 70, // also a sharing violation: another opener holds the lock
    PathFileAccess = 75,
    PathNotFound = 76,
    FileTooLarge = 31001,

    Cancelled = 20001,
    FontSizeRange = 20002,
    CustomColorIndex = 20003,
    UnknownWindowHandle = 20004,
    NotAvailable = 20005,
    BadArgument = 20006,
};
} // namespace err

// The description that belongs to a number of the catalogue above.
QUILLET_EXPORT QString errorDescription(int32_t number);

class QUILLET_EXPORT NumberedError : public std::exception {
public:
    NumberedError(int32_t number, QString description);
    // An error of the catalogue, with its own description.
    explicit NumberedError(int32_t number);

    int32_t number() const { return m_number; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int32_t m_number;
    QString m_description;
    std::string m_what;
};

} // namespace quillet
