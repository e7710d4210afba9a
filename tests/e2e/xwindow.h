#pragma once

// What a test asks the X server about a window, on a connection of the test's own.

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

} // namespace e2e
