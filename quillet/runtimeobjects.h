#pragma once

#include <quillet/export.h>

#include <QRect>

#include <memory>

class QPrinter;

namespace quillet {

// The runtime's printer object: the program's current printer. The QPrinter behind it
// is made on first use, since asking the print system can be slow.
class QUILLET_EXPORT PrinterObject {
public:
    static PrinterObject &instance();
    ~PrinterObject();

    QPrinter &printer();
    bool isCreated() const { return m_printer != nullptr; }

private:
    PrinterObject() = default;
    std::unique_ptr<QPrinter> m_printer;
};

// The runtime's screen object: the whole display.
class QUILLET_EXPORT ScreenObject {
public:
    static ScreenObject &instance();

    QRect geometry() const;
    // The part of the display that windows may use (without panels and docks).
    QRect availableGeometry() const;

private:
    ScreenObject() = default;
};

} // namespace quillet
