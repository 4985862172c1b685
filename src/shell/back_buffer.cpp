#include "shell/back_buffer.h"

#include <SDL.h>

#include <cstring>

namespace quorvane::shell {

namespace {

constexpr int kBackBufferAge = 0x20F4;  // GLX_BACK_BUFFER_AGE_EXT

}  // namespace

BackBuffer::BackBuffer(bool software_renderer) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!software_renderer || !driver || std::strcmp(driver, "x11") != 0) return;
    current_display_ = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    current_drawable_ = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    using QueryExtensions = const char* (*)(void*, int);
    auto query_extensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!current_display_ || !current_drawable_ || !query_extensions) return;
    void* display = current_display_();
    if (!display) return;
    const char* extensions = query_extensions(display, 0);
    if (extensions && std::strstr(extensions, "GLX_EXT_buffer_age")) {
        query_drawable_ = reinterpret_cast<QueryDrawable>(SDL_GL_GetProcAddress("glXQueryDrawable"));
        if (!query_drawable_) return;
    }
    usable_ = true;
}

bool BackBuffer::holds_last_frame() const {
    if (!usable_) return false;
    if (!query_drawable_) return true;
    unsigned int age = 0;
    query_drawable_(current_display_(), current_drawable_(), kBackBufferAge, &age);
    return age == 1;
}

}  // namespace quorvane::shell
