#pragma once

#include <quillet/export.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace quillet {

// Window and dialog handles are 32-bit numbers issued here, never pointers or X11 ids.
// 0 means no window.
using WindowHandle = int32_t;

class QUILLET_EXPORT HandleTable {
public:
    static HandleTable &instance();

    // The widget's handle, issued on first request; the same number for as long as it lives.
    WindowHandle handleOf(QWidget *widget);
    // The widget behind a handle, or nullptr when the handle names no live widget.
    QWidget *widget(WindowHandle handle) const;

private:
    HandleTable() = default;
    QHash<WindowHandle, QPointer<QWidget>> m_widgets;
    QHash<QWidget *, WindowHandle> m_handles;
    WindowHandle m_next = 0x10000;
};

} // namespace quillet
