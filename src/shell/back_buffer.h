#pragma once
// Whether the window's back buffer still holds the last frame's pixels when a frame begins, so that
// the frame may be painted into it only where it changed. Known only for an X11 window with a
// software renderer: its swap copies the back buffer out (it keeps its pixels), or GLX tells the
// buffer's age.
namespace quorvane::shell {

class BackBuffer {
public:
    // With the window's GL context current.
    explicit BackBuffer(bool software_renderer);
    // The back buffer may be painted into only where a frame changed.
    bool usable() const { return usable_; }
    // Before painting a frame: the back buffer holds the last frame shown.
    bool holds_last_frame() const;

private:
    using CurrentDisplay = void* (*)();
    using CurrentDrawable = unsigned long (*)();
    using QueryDrawable = void (*)(void*, unsigned long, int, unsigned int*);
    bool usable_ = false;
    CurrentDisplay current_display_ = nullptr;
    CurrentDrawable current_drawable_ = nullptr;
    QueryDrawable query_drawable_ = nullptr;  // set when GLX reports buffer ages
};

}  // namespace quorvane::shell
