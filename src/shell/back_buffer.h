#pragma once
// Whether the window's back buffer still holds the last frame's pixels when a frame begins, so that
// the frame may be painted into it only where it changed. Known only for an X11 window with a
// software renderer: GLX or EGL, whichever made the context, tells the buffer's age; without ages,
// a GLX swap copies the back buffer out (it keeps its pixels) and an EGL surface is asked to keep
// them.
#include <cstdint>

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
    void find_glx_age();
    void find_egl_age();

    using GlxCurrentDisplay = void* (*)();
    using GlxCurrentDrawable = unsigned long (*)();
    using GlxQueryDrawable = void (*)(void*, unsigned long, int, unsigned int*);
    using EglCurrentDisplay = void* (*)();
    using EglCurrentSurface = void* (*)(std::int32_t);
    using EglQuerySurface = unsigned (*)(void*, void*, std::int32_t, std::int32_t*);
    bool usable_ = false;
    // Set when GLX reports buffer ages.
    GlxCurrentDisplay glx_display_ = nullptr;
    GlxCurrentDrawable glx_drawable_ = nullptr;
    GlxQueryDrawable glx_query_ = nullptr;
    // Set when EGL reports them.
    EglCurrentDisplay egl_display_ = nullptr;
    EglCurrentSurface egl_surface_ = nullptr;
    EglQuerySurface egl_query_ = nullptr;
};

}  // namespace quorvane::shell
