#pragma once

// What a test asks the X server about a window, on a connection of the test's own.

#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>

namespace e2e {

// Whether the window is on the screen: mapped, and every window it sits in mapped too. False
// for a window that is gone.
inline bool isViewable(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Where the X server has an X window, on the root, border included.
inline QRect onRoot(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return {};
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
    QRect rect;
    if (origin) {
        const int border = geometry->border_width;
        rect = QRect(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                     geometry->height + 2 * border);
    }
    std::free(origin);
    std::free(geometry);
    return rect;
}

// The X window that holds a widget's top-level window on the root: the window manager's frame,
// or the window itself where nothing frames it.
inline xcb_window_t outermost(xcb_connection_t *connection, xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const bool top = !tree || tree->parent == tree->root;
        const xcb_window_t parent = tree ? tree->parent : window;
        std::free(tree);
        if (top)
            return window;
        window = parent;
    }
}

} // namespace e2e
