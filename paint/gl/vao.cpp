/*
 * Makes a vertex buffer's layout current before drawing and takes it away afterwards. Where vertex
 * array objects are supported, the constructor records the layout once and bind only selects it;
 * otherwise bind declares each attribute again and unbind disables it. The presence of vao_
 * selects the path, so callers use the same calls for both.
 */
#include "paint/gl/vao.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "paint/log.h"

namespace quorvane::paint::gl {

namespace {

bool has_oes_vao(const std::set<std::string, std::less<>>& extensions) {
    return extensions.count("OES_vertex_array_object") || extensions.count("GL_OES_vertex_array_object");
}

// The core entry point is preferred and the OES one is the fallback; the result is null when
// neither was loaded.
auto gen_vertex_arrays(const GlContext& gl) {
    return gl.fn.glGenVertexArrays ? gl.fn.glGenVertexArrays : gl.fn.glGenVertexArraysOES;
}
auto bind_vertex_array(const GlContext& gl) {
    return gl.fn.glBindVertexArray ? gl.fn.glBindVertexArray : gl.fn.glBindVertexArrayOES;
}

}  // namespace

bool supports_vertex_arrays(std::string_view text, const std::set<std::string, std::less<>>& extensions) {
    // WebGL is tested first because its version text can also contain "OpenGL ES": "WebGL 2.0
    // (OpenGL ES 3.0)" must be judged by the part after "WebGL ".
    if (std::size_t at = text.rfind("WebGL "); at != std::string_view::npos) {
        std::string_view tail = text.substr(at + 6);
        if (tail.find("1.0") != std::string_view::npos) return has_oes_vao(extensions);
        return true;
    }
    if (text.find("OpenGL ES ") != std::string_view::npos) {
        if (text.find("2.0") != std::string_view::npos) return has_oes_vao(extensions);
        return true;
    }
    // Desktop GL has these objects in core from 3.0, so a "2.1" context needs the ARB extension.
    if (!text.empty() && text.front() == '2')
        return extensions.count("ARB_vertex_array_object") || extensions.count("GL_ARB_vertex_array_object");
    return true;
}

bool supports_vertex_arrays(const GlContext& gl) {
    log_message(LogLevel::Debug, "paint_gl", "GL version: " + gl.version_text);
    // The version text alone is not enough: both functions must also be loaded, because they are
    // later called without a null check.
    return supports_vertex_arrays(gl.version_text, gl.extensions) && gen_vertex_arrays(gl) &&
           bind_vertex_array(gl);
}

VertexArray::VertexArray(const GlContext& gl, GLuint buffer, std::vector<VertexAttribute> attributes)
    : attributes_(std::move(attributes)), buffer_(buffer) {
    if (!supports_vertex_arrays(gl)) {
        log_message(LogLevel::Debug, "paint_gl", "VAO not supported");
        return;
    }
    GLuint name = 0;
    gen_vertex_arrays(gl)(1, &name);
    if (name == 0) {
        std::fprintf(stderr, "Unable to create VertexArray object\n");
        std::abort();
    }
    vao_ = name;
    bind_vertex_array(gl)(name);
    declare(gl);
    // Unbound again so that later attribute calls do not alter the recorded layout.
    bind_vertex_array(gl)(0);
}

void VertexArray::declare(const GlContext& gl) const {
    // Must come first, because glVertexAttribPointer takes its data from the buffer bound at that
    // moment.
    gl.fn.glBindBuffer(kArrayBuffer, buffer_);
    for (const VertexAttribute& a : attributes_) {
        gl.fn.glVertexAttribPointer(a.location, a.components, a.component_type, a.normalised ? 1 : 0,
                                    a.stride, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a.offset)));
        gl.fn.glEnableVertexAttribArray(a.location);
    }
}

void VertexArray::bind(const GlContext& gl) const {
    // Selecting the vertex array does not bind buffer_ to the array buffer target, whereas declare
    // does.
    if (vao_)
        bind_vertex_array(gl)(*vao_);
    else
        declare(gl);
}

void VertexArray::unbind(const GlContext& gl) const {
    if (vao_) {
        bind_vertex_array(gl)(0);
        return;
    }
    gl.fn.glBindBuffer(kArrayBuffer, 0);
    for (const VertexAttribute& a : attributes_) gl.fn.glDisableVertexAttribArray(a.location);
}

}  // namespace quorvane::paint::gl
