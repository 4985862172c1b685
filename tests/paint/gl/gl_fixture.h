#pragma once
// A hidden SDL window with a current GL context and an offscreen colour target of a chosen size,
// for tests that paint and read pixels back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "paint/gl/gl_functions.h"

namespace quorvane::paint::gl::testing {

class GlWindow {
public:
    // False with a reason when the context or the target cannot be made; no_display() tells
    // whether that is because there is no display at all (the test is then skipped).
    // The colour target has the given internal format (kSrgb8Alpha8 for an sRGB-capable one).
    bool open(int width, int height, GLenum target_format = kRgba8) {
        width_ = width;
        height_ = height;
        no_display_ = true;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL_Init: ") + SDL_GetError());
        window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
        no_display_ = false;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return fail(std::string("SDL_GL_CreateContext: ") + SDL_GetError());
        std::string error;
        gl_ = load_gl_context([](const char* name) { return SDL_GL_GetProcAddress(name); }, error);
        if (!gl_) return fail(error);
        const GlFunctions& f = gl_->fn;
        if (!f.glGenFramebuffers) return fail("no framebuffer objects");
        f.glGenTextures(1, &target_);
        f.glBindTexture(kTexture2D, target_);
        f.glTexImage2D(kTexture2D, 0, static_cast<GLint>(target_format), width, height, 0, kRgba, kUnsignedByte, nullptr);
        f.glGenFramebuffers(1, &framebuffer_);
        f.glBindFramebuffer(kFramebuffer, framebuffer_);
        f.glFramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, target_, 0);
        if (f.glCheckFramebufferStatus(kFramebuffer) != kFramebufferComplete) return fail("incomplete framebuffer");
        f.glBindTexture(kTexture2D, 0);
        return true;
    }

    ~GlWindow() {
        if (gl_ && framebuffer_) {
            gl_->fn.glBindFramebuffer(kFramebuffer, 0);
            gl_->fn.glDeleteFramebuffers(1, &framebuffer_);
            gl_->fn.glDeleteTextures(1, &target_);
        }
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    const std::shared_ptr<GlContext>& gl() const { return gl_; }
    std::array<std::uint32_t, 2> size() const {
        return {static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)};
    }
    const std::string& reason() const { return reason_; }
    bool no_display() const { return no_display_; }

private:
    bool fail(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    int width_ = 0, height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::shared_ptr<GlContext> gl_;
    GLuint framebuffer_ = 0, target_ = 0;
    std::string reason_;
    bool no_display_ = false;
};

// Opens w × h or ends the test: skipped without a display, failed otherwise.
#define QUORVANE_OPEN_GL(window, w, h, ...)                                 \
    do {                                                                    \
        if (!(window).open(w, h __VA_OPT__(, ) __VA_ARGS__)) {              \
            if ((window).no_display()) GTEST_SKIP() << (window).reason();   \
            FAIL() << (window).reason();                                    \
        }                                                                   \
    } while (false)

}  // namespace quorvane::paint::gl::testing
