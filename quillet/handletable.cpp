#include <quillet/handletable.h>

namespace quillet {

HandleTable &HandleTable::instance()
{
    static HandleTable table;
    return table;
}

WindowHandle HandleTable::handleOf(QWidget *widget)
{
    if (!widget)
        return 0;
    if (auto it = m_handles.constFind(widget); it != m_handles.cend())
        return it.value();
    const WindowHandle handle = m_next;
    m_next += 4;
    m_handles.insert(widget, handle);
    m_widgets.insert(handle, widget);
    QObject::connect(widget, &QObject::destroyed, [this, widget, handle] {
        m_handles.remove(widget);
        m_widgets.remove(handle);
    });
    return handle;
}

QWidget *HandleTable::widget(WindowHandle handle) const
{
    return m_widgets.value(handle).data();
}

} // namespace quillet
