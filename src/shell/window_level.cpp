#include "shell/window_level.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace quorvane::shell {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X library is already in the process (SDL and the GL driver load it); its functions are
// looked up there rather than linked.
template <class F>
F x11_function(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void keep_x11_window_below(Display* display, Window window) {
    auto intern = x11_function<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    auto send = x11_function<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
    auto flush = x11_function<int (*)(Display*)>("XFlush");
    if (!intern || !send || !flush) return;
    // The window manager's state message: add (1) "below" to the window's state.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = intern(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = static_cast<long>(intern(display, "_NET_WM_STATE_BELOW", False));
    event.xclient.data.l[3] = 1;
    send(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    flush(display);
}
#endif

}  // namespace

void keep_window_below(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) keep_x11_window_below(info.info.x11.display, info.info.x11.window);
#endif
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
    if (info.subsystem == SDL_SYSWM_WINDOWS)
        SetWindowPos(info.info.win.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
#endif
}

}  // namespace quorvane::shell
