// Ends a program just after it has sent its first frame to the X server, so that a profiler
// counts the start-up to the first frame and nothing after it:
//
//   LD_PRELOAD=build-release/bench/libbench_firstframe_exit.so valgrind --tool=callgrind PROGRAM
//
// Qt's xcb backing store sends a frame with xcb_shm_put_image, or with xcb_put_image where the
// server has no shared memory; both are taken over here, handed on, flushed, and the process
// ends with _exit, which runs no destructors. bench_startup itself needs none of this: it
// watches the frame arrive from a connection of its own.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// libxcb-shm comes with Qt's platform plugin, into the plugin's own scope, where RTLD_NEXT
// does not look.
void *libraryFunction(const char *library, const char *name)
{
    void *handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    return handle ? dlsym(handle, name) : nullptr;
}

[[noreturn]] void endAfter(xcb_connection_t *connection)
{
    xcb_flush(connection);
    _exit(0);
}

} // namespace

extern "C" {

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t total_width, uint16_t total_height, uint16_t src_x, uint16_t src_y,
                                    uint16_t src_width, uint16_t src_height, int16_t dst_x, int16_t dst_y,
                                    uint8_t depth, uint8_t format, uint8_t send_event, xcb_shm_seg_t shmseg,
                                    uint32_t offset)
{
    using Function = decltype(&xcb_shm_put_image);
    const auto send = reinterpret_cast<Function>(libraryFunction("libxcb-shm.so.0", "xcb_shm_put_image"));
    if (send)
        send(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height, dst_x, dst_y, depth,
             format, send_event, shmseg, offset);
    endAfter(c);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t *c, uint8_t format, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                uint16_t width, uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad,
                                uint8_t depth, uint32_t data_len, const uint8_t *data)
{
    using Function = decltype(&xcb_put_image);
    const auto send = reinterpret_cast<Function>(libraryFunction("libxcb.so.1", "xcb_put_image"));
    if (send)
        send(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
    endAfter(c);
}

} // extern "C"
