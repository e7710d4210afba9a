/*
 * Gives widgets their numbers and finds widgets by number, through two maps that are filled
 * together and emptied together when a widget is destroyed.
 */
#include <quillet/handletable.h>

#include <QHash>
#include <QPointer>

namespace quillet {

struct HandleTable::Private {
    QHash<WindowHandle, QPointer<QWidget>> widgets;
    QHash<QWidget *, WindowHandle> handles;
    WindowHandle next = 0x10000;
};

HandleTable::HandleTable() : d(std::make_unique<Private>()) {}

HandleTable::~HandleTable() = default;

HandleTable &HandleTable::instance()
{
    static HandleTable table;
    return table;
}

WindowHandle HandleTable::handleOf(QWidget *widget)
{
    if (!widget)
        return 0;
    if (auto it = d->handles.constFind(widget); it != d->handles.cend())
        return it.value();
    const WindowHandle handle = d->next;
    // No number is taken back when its widget dies: the first three widgets get 0x10000, 0x10004
    // and 0x10008.
    d->next += 4;
    d->handles.insert(widget, handle);
    d->widgets.insert(handle, widget);
    // Both entries must go with the widget; a new widget at the same address would otherwise
    // inherit the old handle.
    QObject::connect(widget, &QObject::destroyed, [d = d.get(), widget, handle] {
        d->handles.remove(widget);
        d->widgets.remove(handle);
    });
    return handle;
}

QWidget *HandleTable::widget(WindowHandle handle) const
{
    return d->widgets.value(handle).data();
}

} // namespace quillet
