/*
 * Decides whether the window's back buffer can be repainted in part. The constructor looks up
 * either the GLX or the EGL functions, and holds_last_frame then asks the buffer's age before each
 * frame through whichever query was found. Where ages are not reported, the decision made at
 * construction stands for every frame. Both steps need the window's GL context to be current.
 */
#include "shell/back_buffer.h"

#include <SDL.h>

#include <cstring>

namespace quorvane::shell {

namespace {

constexpr int kGlxBackBufferAge = 0x20F4;      // GLX_BACK_BUFFER_AGE_EXT
constexpr std::int32_t kEglBufferAge = 0x313D;  // EGL_BUFFER_AGE_EXT
constexpr std::int32_t kEglExtensions = 0x3055;
constexpr std::int32_t kEglDraw = 0x3059;
constexpr std::int32_t kEglSwapBehavior = 0x3093;
constexpr std::int32_t kEglBufferPreserved = 0x3094;

template <typename Function>
Function gl_function(const char* name) {
    // Gives null when the name is not found, so each result is tested before it is called.
    return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

}  // namespace

BackBuffer::BackBuffer(bool software_renderer) {
    const char* driver = SDL_GetCurrentVideoDriver();
    // Returning here leaves `usable_` false, and holds_last_frame then answers false every time.
    if (!software_renderer || !driver || std::strcmp(driver, "x11") != 0) return;
    // SDL makes an X11 window's desktop GL context through EGL only when asked to; a GLX name
    // looked up through EGL (or the other way round) may give a stub that is not that function.
    if (SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE))
        find_egl_age();
    else
        find_glx_age();
}

void BackBuffer::find_glx_age() {
    auto display_of = gl_function<GlxCurrentDisplay>("glXGetCurrentDisplay");
    auto drawable_of = gl_function<GlxCurrentDrawable>("glXGetCurrentDrawable");
    auto extensions_of = gl_function<const char* (*)(void*, int)>("glXQueryExtensionsString");
    if (!display_of || !drawable_of || !extensions_of) return;
    void* display = display_of();
    if (!display) return;
    const char* extensions = extensions_of(display, 0);
    if (extensions && std::strstr(extensions, "GLX_EXT_buffer_age")) {
        glx_query_ = gl_function<GlxQueryDrawable>("glXQueryDrawable");
        // The display and drawable functions are stored only once the query is known, so a set
        // `glx_query_` means that all three can be called.
        if (!glx_query_) return;
        glx_display_ = display_of;
        glx_drawable_ = drawable_of;
    }
    // Also reached without the extension; `glx_query_` is then null and holds_last_frame answers
    // true without asking.
    usable_ = true;
}

void BackBuffer::find_egl_age() {
    auto display_of = gl_function<EglCurrentDisplay>("eglGetCurrentDisplay");
    auto surface_of = gl_function<EglCurrentSurface>("eglGetCurrentSurface");
    auto extensions_of = gl_function<const char* (*)(void*, std::int32_t)>("eglQueryString");
    if (!display_of || !surface_of || !extensions_of) return;
    void* display = display_of();
    if (!display || !surface_of(kEglDraw)) return;
    const char* extensions = extensions_of(display, kEglExtensions);
    if (extensions && std::strstr(extensions, "EGL_EXT_buffer_age")) {
        egl_query_ = gl_function<EglQuerySurface>("eglQuerySurface");
        if (!egl_query_) return;
        egl_display_ = display_of;
        egl_surface_ = surface_of;
        usable_ = true;
        return;
    }
    // Without ages, an EGL swap keeps the back buffer only when the surface is asked to.
    auto set_attribute = gl_function<unsigned (*)(void*, void*, std::int32_t, std::int32_t)>("eglSurfaceAttrib");
    // The request fails when the surface's configuration cannot preserve its buffer; partial
    // painting then stays off.
    usable_ = set_attribute && set_attribute(display, surface_of(kEglDraw), kEglSwapBehavior, kEglBufferPreserved);
}

bool BackBuffer::holds_last_frame() const {
    if (!usable_) return false;
    if (glx_query_) {
        // Age 1 means the buffer holds the frame just shown, 2 the one before it, and 0 that its
        // contents are undefined. Starting from 0 makes a query that writes nothing count as
        // unknown.
        unsigned int age = 0;
        glx_query_(glx_display_(), glx_drawable_(), kGlxBackBufferAge, &age);
        return age == 1;
    }
    if (egl_query_) {
        std::int32_t age = 0;
        // Display and surface are asked for anew at each call, so the age is that of the surface
        // current now.
        if (!egl_query_(egl_display_(), egl_surface_(kEglDraw), kEglBufferAge, &age)) return false;
        return age == 1;
    }
    return true;
}

}  // namespace quorvane::shell
