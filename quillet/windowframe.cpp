#include "quillet/windowframe.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace quillet {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of a window, or nullptr when the window has none or is gone; an error is the
// caller's answer, not news for Qt's event queue.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window, const char *name,
                                         xcb_atom_t type, uint32_t length)
{
    xcb_generic_error_t *error = nullptr;
    auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, atom(connection, name), type, 0, length), &error));
    std::free(error);
    if (!answer || answer->format != 32)
        return reply<xcb_get_property_reply_t>(nullptr);
    return answer;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t *connection, xcb_window_t window)
{
    auto extents = property(connection, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
    if (!extents || xcb_get_property_value_length(extents.get()) != 16)
        return std::nullopt;
    const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(extents.get()));
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

bool isMapped(xcb_connection_t *connection, xcb_window_t window)
{
    auto attributes = reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// For a window manager that sets no _NET_FRAME_EXTENTS: the window it put the window into,
// the one just below the root, is the frame.
QMargins frameOfParent(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_window_t frame = window;
    for (;;) {
        auto tree = reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == window)
        return {};
    auto outer = reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    auto inner = reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    auto offset = reply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, frame, 0, 0), nullptr));
    if (!outer || !inner || !offset)
        return {};
    const int left = offset->dst_x + outer->border_width;
    const int top = offset->dst_y + outer->border_width;
    return QMargins(left, top, outer->width + 2 * outer->border_width - left - inner->width,
                    outer->height + 2 * outer->border_width - top - inner->height);
}

// The frame of a window that the window manager has framed already, or none.
std::optional<QMargins> frameOfMapped(xcb_connection_t *connection, QWidget *window)
{
    if (!window || !window->isVisible() || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto native = xcb_window_t(window->winId());
    if (const auto extents = frameExtents(connection, native))
        return extents;
    if (isMapped(connection, native))
        return frameOfParent(connection, native);
    return std::nullopt;
}

// A window not mapped yet has no frame to read. The window manager frames the program's
// windows much alike, so the frame of its owner, or of another window of the program that is
// up, is the one it will most likely get. (_NET_REQUEST_FRAME_EXTENTS would ask for it, but
// openbox then at times maps the window at the size it was created with.)
QMargins expectedFrame(xcb_connection_t *connection, QWidget *window)
{
    if (QWidget *owner = window->parentWidget()) {
        if (const auto frame = frameOfMapped(connection, owner->window()))
            return *frame;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *other : windows) {
        if (other == window)
            continue;
        if (const auto frame = frameOfMapped(connection, other))
            return *frame;
    }
    return {};
}

// Qt's own connection to the X server, or nullptr on another platform.
xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

WindowFrame windowManagerFrame(QWidget *window)
{
    window = window->window();
    xcb_connection_t *connection = qtConnection();
    if (!connection) {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        return {QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom())};
    }
    if (const auto frame = frameOfMapped(connection, window))
        return {*frame};
    return {expectedFrame(connection, window), false};
}

void giveKeyboardTo(QWidget *window)
{
    window->activateWindow();
    xcb_connection_t *connection = qtConnection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (property(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1))
        return; // the window manager hands the focus on Qt's request
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace quillet
