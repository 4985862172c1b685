#pragma once
// The painter's built-in vertex and fragment programs, how their sources are put together, and
// their compilation.
#include <string>
#include <string_view>
#include <variant>

#include "paint/gl/gl_functions.h"
#include "paint/gl/shader_version.h"

namespace quorvane::paint::gl {

extern const std::string_view kVertexBody;
extern const std::string_view kFragmentBody;

// The header and switches chosen for a dialect on a context of the given version. The subpixel
// variant (a second fragment output for dual-source blending) needs Gl140 on a 3.3 context.
struct ShaderHeader {
    std::string_view header;
    bool lcd = false;
    bool new_interface = false;
};
ShaderHeader choose_shader_header(ShaderVersion version, int gl_major, int gl_minor);

std::string assemble_vertex_source(const ShaderHeader& header, std::string_view prefix);
std::string assemble_fragment_source(const ShaderHeader& header, std::string_view prefix, bool dithering,
                                     bool srgb_textures);

// A GL name, or the error text (the information log of a failed compile or link).
using GlBuildResult = std::variant<GLuint, std::string>;
GlBuildResult build_shader(const GlContext& gl, GLenum kind, std::string_view source);
GlBuildResult build_program(const GlContext& gl, GLuint vertex, GLuint fragment);

// Reads one GL error and reports it as a diagnostic; returns the text reported, empty for none.
std::string check_gl_error(const GlContext& gl, const char* file, int line, std::string_view context);
std::string gl_error_name(GLenum code);

}  // namespace quorvane::paint::gl
