#include "quillet/windowframe.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace quillet {

namespace {

// How long a window manager may take to say what frame a window will get.
constexpr int FrameAnswerMs = 500;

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

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    auto geometry = reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The window a running window manager names on the root and on itself; none when no window
// manager runs, even if a gone one left its properties on the root.
bool windowManagerRuns(xcb_connection_t *connection, xcb_window_t root)
{
    auto named = property(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    if (!named || xcb_get_property_value_length(named.get()) != 4)
        return false;
    const xcb_window_t check = *static_cast<const xcb_window_t *>(xcb_get_property_value(named.get()));
    auto itself = property(connection, check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    return itself && xcb_get_property_value_length(itself.get()) == 4
           && *static_cast<const xcb_window_t *>(xcb_get_property_value(itself.get())) == check;
}

// Whether the running window manager answers _NET_REQUEST_FRAME_EXTENTS.
bool answersFrameRequests(xcb_connection_t *connection, xcb_window_t root)
{
    if (!windowManagerRuns(connection, root))
        return false;
    auto supported = property(connection, root, "_NET_SUPPORTED", XCB_ATOM_ATOM, 1024);
    if (!supported)
        return false;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

// Asks the window manager to set _NET_FRAME_EXTENTS on a window it does not manage yet, and
// waits a moment for the answer.
std::optional<QMargins> requestFrameExtents(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = rootOf(connection, window);
    if (root == XCB_WINDOW_NONE || !answersFrameRequests(connection, root))
        return std::nullopt;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    // Each look is a round trip to the server; the window manager usually answers before the first.
    const QDeadlineTimer deadline(FrameAnswerMs);
    do {
        if (const auto extents = frameExtents(connection, window))
            return extents;
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    return std::nullopt;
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

} // namespace

QMargins windowManagerFrame(QWidget *window)
{
    window = window->window();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    }
    xcb_connection_t *connection = x11->connection();
    const auto native = xcb_window_t(window->winId());
    if (const auto extents = frameExtents(connection, native))
        return *extents;
    if (isMapped(connection, native))
        return frameOfParent(connection, native);
    return requestFrameExtents(connection, native).value_or(QMargins());
}

} // namespace quillet
