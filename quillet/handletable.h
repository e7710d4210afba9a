#pragma once

/// @file
/// The 32-bit window handles.

#include <quillet/export.h>

#include <QWidget>

#include <cstdint>
#include <memory>

namespace quillet {

/// A window or dialog handle: a 32-bit number issued by the HandleTable, never a pointer or an
/// X11 id. 0 means no window.
using WindowHandle = int32_t;

/// The program's one table of window handles.
class QUILLET_EXPORT HandleTable {
public:
    /// The table.
    static HandleTable &instance();
    ~HandleTable();

    /// The widget's handle, issued on first request; the same number for as long as it lives.
    WindowHandle handleOf(QWidget *widget);
    /// The widget behind a handle, or nullptr when the handle names no live widget.
    QWidget *widget(WindowHandle handle) const;

private:
    HandleTable();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillet
