#pragma once

// A window manager of the test's own (openbox) on the test's X server. It goes when this object
// goes, and with the test process if that dies first.

#include "childprocess.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace e2e {

class WindowManager {
public:
    // Starts openbox on the display and waits until it manages the screen. False, with the
    // reason in error, when it cannot be started or does not take the screen within a minute.
    // Its own output goes to logPath.
    bool start(const std::string &display, const std::string &logPath, std::string &error)
    {
        if (!m_openbox.start(logPath, [&display] { run(display); }, error))
            return false;
        if (!waitUntilManaging(display) || !waitUntilFraming(display)) {
            stop();
            error = "openbox did not take the screen (is the openbox package installed? its output is in " + logPath
                    + ")";
            return false;
        }
        return true;
    }

    void stop() { m_openbox.stop(); }

private:
    static void run(const std::string &display)
    {
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        std::fprintf(stderr, "cannot run openbox: %s\n", std::strerror(errno));
    }

    // A window manager that manages the screen names its check window on the root.
    bool waitUntilManaging(const std::string &display)
    {
        xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
        bool managing = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t *atom =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof name - 1, name), nullptr);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (atom && !managing && std::chrono::steady_clock::now() < deadline) {
                if (!m_openbox.running())
                    break;
                xcb_get_property_reply_t *property = xcb_get_property_reply(
                    connection, xcb_get_property(connection, false, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                managing = property && xcb_get_property_value_length(property) == 4;
                std::free(property);
                if (!managing)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::free(atom);
        }
        xcb_disconnect(connection);
        return managing;
    }

    // The check window is named early in openbox's start-up, before it takes the map requests:
    // a window mapped then is shown on the root unframed. A window of the test's own, framed
    // (reparented away from the root), shows that openbox takes them now; one that stays on
    // the root is mapped again.
    bool waitUntilFraming(const std::string &display)
    {
        xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
        bool framed = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            const xcb_window_t probe = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(connection, probe);
            xcb_flush(connection);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            for (int poll = 1; !framed && m_openbox.running() && std::chrono::steady_clock::now() < deadline; ++poll) {
                xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, probe), nullptr);
                framed = tree && tree->parent != screen->root;
                std::free(tree);
                if (framed)
                    break;
                if (poll % 25 == 0) {
                    xcb_unmap_window(connection, probe);
                    xcb_map_window(connection, probe);
                    xcb_flush(connection);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            xcb_destroy_window(connection, probe);
            xcb_flush(connection);
        }
        xcb_disconnect(connection);
        return framed;
    }

    ChildProcess m_openbox;
};

} // namespace e2e
