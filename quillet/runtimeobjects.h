#pragma once

/// @file
/// The runtime's printer and screen objects.

#include <quillet/export.h>

#include <QRect>

#include <memory>

class QPrinter;

namespace quillet {

/// The runtime's printer object: the program's current printer.
///
/// The QPrinter behind it is made on first use, since asking the print system can be slow.
class QUILLET_EXPORT PrinterObject {
public:
    /// The program's printer object.
    static PrinterObject &instance();
    ~PrinterObject();

    /// The printer, made on first use.
    QPrinter &printer();
    /// Whether the printer has been made yet.
    bool isCreated() const;

private:
    PrinterObject();

    struct Private;
    std::unique_ptr<Private> d;
};

/// The runtime's screen object: the whole display.
class QUILLET_EXPORT ScreenObject {
public:
    /// The program's screen object.
    static ScreenObject &instance();

    /// The whole display.
    QRect geometry() const;
    /// The part of the display that windows may use (without panels and docks).
    QRect availableGeometry() const;

private:
    ScreenObject() = default;
};

} // namespace quillet
