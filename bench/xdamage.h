#pragma once

// The X connection of a benchmark that watches other programs draw: DAMAGE set up, and the
// root window's children (every top-level window without a window manager) watched as they
// are created and mapped.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace bench {

struct DamageConnection {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0; // the event number of a DAMAGE notification
};

// False, with the reason in error, when the server cannot be reached or lacks DAMAGE; the
// connection is then still to be closed.
inline bool connectForDamage(const std::string &display, DamageConnection &x, std::string &error)
{
    x.connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x.connection)) {
        error = "cannot connect to the X server " + display;
        return false;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x.connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        error = "the X server has no DAMAGE extension";
        return false;
    }
    x.damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    std::free(xcb_damage_query_version_reply(
        x.connection, xcb_damage_query_version(x.connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected = xcb_change_window_attributes_checked(x.connection, x.root, XCB_CW_EVENT_MASK, &events);
    if (xcb_generic_error_t *failed = xcb_request_check(x.connection, selected)) {
        std::free(failed);
        error = "cannot watch the root window";
        return false;
    }
    return true;
}

// Drops every event the server has sent so far: after a round trip, all are in.
inline void dropPendingEvents(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);
}

} // namespace bench
