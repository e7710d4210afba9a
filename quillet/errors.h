#pragma once

/// @file
/// The numbered errors of the component and their catalogue.

#include <quillet/export.h>

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

namespace quillet {

/// Every layer reports failures as one numbered-error type. The numbers follow the
/// classic BASIC runtime where it has one, so that people who know it recognise them;
/// the dialog component's own errors sit in the 20000 range.
namespace err {
/// The numbers of the catalogue.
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
    FileTooLarge = 31001,   // 2 GiB or more, past the 32-bit length of a file
    FileSizeLimit = 31002,  // past the process's file size limit or the file system's largest file

    Cancelled = 20001,
    FontSizeRange = 20002,
    CustomColorIndex = 20003,
    UnknownWindowHandle = 20004,
    NotAvailable = 20005,
    BadArgument = 20006,
    WrongThread = 20007, // a dialog made or shown on a thread other than the GUI thread
};
} // namespace err

/// The description that belongs to a number of the catalogue above.
QUILLET_EXPORT QString errorDescription(int32_t number);

/// The one error type of the component: a number and its description.
class QUILLET_EXPORT NumberedError : public std::exception {
public:
    /// An error with a description of its own.
    NumberedError(int32_t number, QString description);
    /// An error of the catalogue, with the catalogue's description.
    explicit NumberedError(int32_t number);
    ~NumberedError() override;

    /// The error's number.
    int32_t number() const;
    /// What went wrong, in the user's language for the component's own errors.
    QString description() const;
    /// "number: description", in UTF-8.
    const char *what() const noexcept override;

private:
    struct Private;
    /// Shared: an exception is copied as it is thrown and caught, and copying must not throw.
    std::shared_ptr<const Private> d;
};

} // namespace quillet
