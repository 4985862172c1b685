#pragma once
// The OpenGL driver's libraries loaded on a thread of their own while the window system starts, so
// that making the OpenGL window finds them loaded (with Mesa, most of the window's making is
// loading and relocating the driver and its compiler). Only a head start: whatever the driver
// really uses it loads itself, and what this opened is closed again when the preload is dropped.
#include <memory>

namespace quorvane::shell {

class DriverPreload {
public:
    // Starts loading where an X11 display is named and no other video driver is asked for.
    DriverPreload();
    ~DriverPreload();
    DriverPreload(const DriverPreload&) = delete;
    DriverPreload& operator=(const DriverPreload&) = delete;

    // Waits until the loading has ended: the window's own loading would only wait for it.
    void wait();

private:
    struct Loading;
    std::unique_ptr<Loading> loading_;
};

}  // namespace quorvane::shell
