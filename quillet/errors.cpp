/*
 * Turns an error number into a text and carries both in an exception. The constructor that takes
 * just a number looks its text up with errorDescription(), then delegates to the one that builds
 * the shared, constant data. The accessors read that data, so copies of an error agree and no text
 * is looked up after construction.
 */
#include <quillet/errors.h>

#include <QCoreApplication>

#include <string>

namespace quillet {

// The classic runtime's texts stay as people know them. The dialog component's own are its
// texts, in the user's language once the component has loaded its translation.
QString errorDescription(int32_t number)
{
    switch (number) {
    case err::Overflow: return QStringLiteral("Overflow");
    case err::OutOfMemory: return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::BadFileName: return QStringLiteral("Bad file name or number");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::DeviceIo: return QStringLiteral("Device I/O error");
    case err::DiskFull: return QStringLiteral("Disk full");
    case err::TooManyFiles: return QStringLiteral("Too many files");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::PathFileAccess: return QStringLiteral("Path/File access error");
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::FileTooLarge: return QStringLiteral("File too large (2 GiB or more)");
    case err::FileSizeLimit: return QStringLiteral("File size limit exceeded (ulimit -f, or the largest file the disk takes)");
    // Translated on each call, so the text follows the translators installed at that moment;
    // without a match, translate() returns the English source text.
    case err::Cancelled: return QCoreApplication::translate("Quillet", "The dialog was cancelled");
    case err::FontSizeRange:
        return QCoreApplication::translate("Quillet", "The smallest font size is larger than the largest font size");
    case err::CustomColorIndex:
        return QCoreApplication::translate("Quillet", "Custom colour index out of range: it must lie from 0 to 15");
    case err::UnknownWindowHandle: return QCoreApplication::translate("Quillet", "No window has this handle");
    case err::NotAvailable: return QCoreApplication::translate("Quillet", "This dialog is not available");
    case err::BadArgument: return QCoreApplication::translate("Quillet", "Invalid argument");
    case err::WrongThread:
        return QCoreApplication::translate("Quillet", "Dialogs can be made and shown only on the GUI thread");
    }
    // A number outside the catalogue still gets a text: 5 gives "Error 5".
    return QStringLiteral("Error %1").arg(number);
}

struct NumberedError::Private {
    int32_t number;
    QString description;
    std::string what;
};

// The what() text is built here, where allocation may still throw, because what() is noexcept. For
// 20001 in English it is "20001: The dialog was cancelled". The description goes in last, so a %1
// inside it stays as it is.
NumberedError::NumberedError(int32_t number, QString description)
    : d(std::make_shared<const Private>(
          Private{number, description, QStringLiteral("%1: %2").arg(number).arg(description).toStdString()}))
{
}

NumberedError::NumberedError(int32_t number) : NumberedError(number, errorDescription(number)) {}

NumberedError::~NumberedError() = default;

int32_t NumberedError::number() const
{
    return d->number;
}

QString NumberedError::description() const
{
    return d->description;
}

const char *NumberedError::what() const noexcept
{
    // The pointer stays valid while this error or a copy of it holds the shared data.
    return d->what.c_str();
}

} // namespace quillet
