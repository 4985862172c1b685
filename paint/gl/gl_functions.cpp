/*
 * Looks up the GL functions by name and reads what the current context says about itself.
 * load_gl_context goes through both entry point lists first, and calls GL only once the required
 * ones are there. The parsed version then decides how the extension names are read, and GL's
 * errors are emptied last.
 */
#include "paint/gl/gl_functions.h"

#include <cctype>
#include <cstring>

namespace quorvane::paint::gl {

namespace {

// Leaves i at the first character that is not a digit; no digit gives 0. The cap at 1000 keeps a
// long run of digits from overflowing.
int read_number(std::string_view text, std::size_t& i) {
    int value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000) value = 1000;
        ++i;
    }
    return value;
}

std::string text_of(const GLubyte* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

}  // namespace

void parse_gl_version(std::string_view text, int& major, int& minor) {
    major = 0;
    minor = 0;
    std::size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // With "OpenGL ES 3.2" the scan above stops at the 3, so major is 3 and, past the dot, minor
    // is 2.
    major = read_number(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        minor = read_number(text, i);
    }
}

std::shared_ptr<GlContext> load_gl_context(const GlLoader& loader, std::string& error) {
    auto gl = std::make_shared<GlContext>();
    std::string missing;
#define QUORVANE_GL_LOAD(name, ret, params)                                             \
    gl->fn.name = reinterpret_cast<ret (*) params>(loader(#name));                      \
    if (!gl->fn.name) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    QUORVANE_GL_REQUIRED(QUORVANE_GL_LOAD)
#undef QUORVANE_GL_LOAD
#define QUORVANE_GL_LOAD_OPTIONAL(name, ret, params) \
    gl->fn.name = reinterpret_cast<ret (*) params>(loader(#name));
    QUORVANE_GL_OPTIONAL(QUORVANE_GL_LOAD_OPTIONAL)
#undef QUORVANE_GL_LOAD_OPTIONAL
    if (!missing.empty()) {
        // The whole list was tried first, so the text names all that are missing. Returning here
        // keeps a null pointer from being called below.
        error = "the OpenGL driver lacks " + missing;
        return nullptr;
    }
    gl->version_text = text_of(gl->fn.glGetString(kVersion));
    parse_gl_version(gl->version_text, gl->major, gl->minor);
    // Contexts from 3.0 list their extensions one by one; the single string is gone in core ones.
    GLint count = 0;
    if (gl->major >= 3 && gl->fn.glGetStringi) {
        gl->fn.glGetIntegerv(kNumExtensions, &count);
        for (GLint i = 0; i < count; ++i)
            gl->extensions.insert(text_of(gl->fn.glGetStringi(kExtensions, static_cast<GLuint>(i))));
    }
    if (count == 0) {
        std::string all = text_of(gl->fn.glGetString(kExtensions));
        std::size_t at = 0;
        while (at < all.size()) {
            std::size_t end = all.find(' ', at);
            if (end == std::string::npos) end = all.size();
            if (end > at) gl->extensions.insert(all.substr(at, end - at));
            at = end + 1;
        }
    }
    // Asking a core context for the single extension string raises an error, which a later check
    // would otherwise take for its own.
    take_gl_errors(gl->fn);
    return gl;
}

bool take_gl_errors(const GlFunctions& fn) {
    bool any = false;
    for (int i = 0; i < 8 && fn.glGetError() != kNoError; ++i) any = true;
    return any;
}

}  // namespace quorvane::paint::gl
