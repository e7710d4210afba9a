#pragma once

// Hears the bells an X server rings. The server's keyboard extension reports every bell
// request to the clients that ask for its bell notifications, so a connection of the test's
// own counts the program's beeps, whether or not the server has a speaker.

#include <xcb/xcb.h>
// The header names a field "explicit", which C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <string>

namespace e2e {

class XkbBells {
public:
    explicit XkbBells(const std::string &display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            m_error = "cannot connect to " + display;
            return;
        }
        const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id);
        if (!xkb || !xkb->present) {
            m_error = "the X server has no keyboard extension (XKB)";
            return;
        }
        m_firstEvent = xkb->first_event;
        xcb_xkb_use_extension_reply_t *use = xcb_xkb_use_extension_reply(
            m_connection, xcb_xkb_use_extension(m_connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
            nullptr);
        const bool supported = use && use->supported;
        std::free(use);
        if (!supported) {
            m_error = "the X server's keyboard extension refuses this client's version";
            return;
        }
        const uint16_t bells = XCB_XKB_EVENT_TYPE_BELL_NOTIFY;
        xcb_generic_error_t *refused = xcb_request_check(
            m_connection, xcb_xkb_select_events_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, bells, 0, bells, 0, 0,
                                                        nullptr));
        if (refused) {
            m_error = "the X server refuses to report its bells (error " + std::to_string(refused->error_code) + ")";
            std::free(refused);
            return;
        }
        m_listening = true;
    }
    ~XkbBells() { xcb_disconnect(m_connection); }
    XkbBells(const XkbBells &) = delete;
    XkbBells &operator=(const XkbBells &) = delete;

    bool isListening() const { return m_listening; }
    // Why the server's bells cannot be heard.
    const std::string &error() const { return m_error; }

    // The bells rung since the last call. `ringer` is the connection that rings them: once
    // the server has answered a request sent after them on each connection, every bell's
    // notification has arrived, so no waiting is needed.
    int take(xcb_connection_t *ringer)
    {
        roundTrip(ringer);
        roundTrip(m_connection);
        int rung = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
            const auto *xkb = reinterpret_cast<const xcb_xkb_bell_notify_event_t *>(event);
            if ((event->response_type & 0x7f) == m_firstEvent && xkb->xkbType == XCB_XKB_BELL_NOTIFY)
                ++rung;
            std::free(event);
        }
        return rung;
    }

private:
    static void roundTrip(xcb_connection_t *connection)
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    uint8_t m_firstEvent = 0;
    bool m_listening = false;
    std::string m_error;
};

} // namespace e2e
