/*
 * Builds the painter's GLSL programs from two fixed bodies that serve old and new dialects alike.
 * choose_shader_header picks the version line and switches, the assemble functions put them before
 * a body as macros, and build_shader and then build_program turn the sources into GL objects.
 * Failures come back as text in the result, so the caller decides what to do with them.
 * check_gl_error stands apart and can follow any GL call.
 */
#include "paint/gl/shaders.h"

#include <fmt/format.h>

#include <vector>

#include "paint/log.h"

namespace quorvane::paint::gl {

const std::string_view kVertexBody = R"(#if NEW_SHADER_INTERFACE
#define I in
#define O out
#else
#define I attribute
#define O varying
#endif

#ifdef GL_ES
precision mediump float;
#endif

uniform vec2 u_screen_size;
I vec2 a_pos;
I vec4 a_srgba;  // 0-255 sRGB
I vec2 a_tc;
O vec4 v_rgba_in_gamma;
O vec2 v_tc;

void main() {
    gl_Position = vec4(2.0 * a_pos.x / u_screen_size.x - 1.0, 1.0 - 2.0 * a_pos.y / u_screen_size.y, 0.0, 1.0);
    v_rgba_in_gamma = a_srgba / 255.0;
    v_tc = a_tc;
}
)";

// Multiplies vertex colour and texture sample in gamma space. Dithering shifts a channel by at
// most 0.475/255, under half an 8-bit step, so a value that is already a whole step still rounds
// to itself. With LCD, f_blend carries a separate blend factor for each channel when the glyph
// atlas is drawn, and plain alpha in all four channels for other textures.
const std::string_view kFragmentBody = R"(#ifdef GL_ES
precision mediump float;
#endif

uniform sampler2D u_sampler;

#if NEW_SHADER_INTERFACE
in vec4 v_rgba_in_gamma;
in vec2 v_tc;
#if LCD
layout(location = 0, index = 0) out vec4 f_color;
layout(location = 0, index = 1) out vec4 f_blend;
uniform int u_glyph_atlas;
#else
out vec4 f_color;
#endif
#define gl_FragColor f_color
#define texture2D texture
#else
varying vec4 v_rgba_in_gamma;
varying vec2 v_tc;
#endif

float interleaved_gradient_noise(vec2 n) {
    float f = 0.06711056 * n.x + 0.00583715 * n.y;
    return fract(52.9829189 * fract(f));
}

vec3 dither_interleaved(vec3 rgb, float levels) {
    float noise = interleaved_gradient_noise(gl_FragCoord.xy);
    noise = (noise - 0.5) * 0.95;
    return rgb + noise / (levels - 1.0);
}

vec3 srgb_gamma_from_linear(vec3 rgb) {
    bvec3 cutoff = lessThan(rgb, vec3(0.0031308));
    vec3 lower = rgb * vec3(12.92);
    vec3 higher = vec3(1.055) * pow(rgb, vec3(1.0 / 2.4)) - vec3(0.055);
    return mix(higher, lower, vec3(cutoff));
}

vec4 srgba_gamma_from_linear(vec4 rgba) {
    return vec4(srgb_gamma_from_linear(rgba.rgb), rgba.a);
}

void main() {
#if defined(WHITE_TEXEL) && SRGB_TEXTURES
    // Drawn only over the white texel: its sample, folded to a constant.
    vec4 texture_in_gamma = srgba_gamma_from_linear(vec4(1.0));
#elif defined(WHITE_TEXEL)
    vec4 texture_in_gamma = vec4(1.0);
#elif SRGB_TEXTURES
    vec4 texture_in_gamma = srgba_gamma_from_linear(texture2D(u_sampler, v_tc));
#else
    vec4 texture_in_gamma = texture2D(u_sampler, v_tc);
#endif
    vec4 frag_color_gamma = v_rgba_in_gamma * texture_in_gamma;
#if DITHERING
    frag_color_gamma = vec4(dither_interleaved(frag_color_gamma.rgb, 256.0), frag_color_gamma.a);
#endif
    gl_FragColor = frag_color_gamma;
#if LCD
#ifdef WHITE_TEXEL
    f_blend = vec4(v_rgba_in_gamma.a * texture_in_gamma.rgb, frag_color_gamma.a);
#else
    if (u_glyph_atlas == 1) {
        f_blend = vec4(v_rgba_in_gamma.a * texture_in_gamma.rgb, frag_color_gamma.a);
    } else {
        f_blend = vec4(frag_color_gamma.a);
    }
#endif
#endif
}
)";

// Decides whether the second fragment output can be used. Gl140 on a 3.3 context gives "#version
// 330" with lcd on; on 3.2 it gives "#version 140" with lcd off, because the index qualifier in
// the fragment body needs GLSL 3.30. lcd is set only together with new_interface, and the body
// relies on this: f_blend is declared only inside the new-interface branch.
ShaderHeader choose_shader_header(ShaderVersion version, int major, int minor) {
    if (version == ShaderVersion::Gl140) {
        if (major > 3 || (major == 3 && minor >= 3)) return {"#version 330\n", true, true};
        return {"#version 140\n", false, true};
    }
    return {shader_header(version), false, new_shader_interface(version)};
}

// The version line must come first, as GLSL allows only comments and white space before it. The
// switches are written as 0 or 1 because the bodies test them with #if.
std::string assemble_vertex_source(const ShaderHeader& h, std::string_view prefix) {
    return fmt::format("{}\n#define NEW_SHADER_INTERFACE {}\n{}\n{}", h.header, h.new_interface ? 1 : 0, prefix,
                       kVertexBody);
}

// The prefix goes between the switches and the body, so a WHITE_TEXEL defined there is seen by the
// body's tests.
std::string assemble_fragment_source(const ShaderHeader& h, std::string_view prefix, bool dithering,
                                     bool srgb_textures) {
    return fmt::format(
        "{}\n#define LCD {}\n#define NEW_SHADER_INTERFACE {}\n#define DITHERING {}\n#define SRGB_TEXTURES {}\n{}\n{}",
        h.header, h.lcd ? 1 : 0, h.new_interface ? 1 : 0, dithering ? 1 : 0, srgb_textures ? 1 : 0, prefix,
        kFragmentBody);
}

// On success the caller owns the returned shader name; on failure the shader is deleted here and
// only its log is left.
GlBuildResult build_shader(const GlContext& gl, GLenum kind, std::string_view source) {
    GLuint shader = gl.fn.glCreateShader(kind);
    if (shader == 0) return std::string("Unable to create Shader object");
    const char* text = source.data();
    // The length is passed explicitly, so source need not end in a null character.
    GLint length = static_cast<GLint>(source.size());
    gl.fn.glShaderSource(shader, 1, &text, &length);
    gl.fn.glCompileShader(shader);
    GLint status = 0;
    gl.fn.glGetShaderiv(shader, kCompileStatus, &status);
    if (status == 1) return shader;
    GLint log_length = 0;
    gl.fn.glGetShaderiv(shader, kInfoLogLength, &log_length);
    // The reported length counts the terminating null, while written does not, so the later resize
    // drops it. With no log, written stays 0 and the error text is empty.
    std::string log(static_cast<std::size_t>(log_length > 0 ? log_length : 0), '\0');
    GLsizei written = 0;
    if (log_length > 0) gl.fn.glGetShaderInfoLog(shader, log_length, &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    // Deleted only after its log has been read, since the log belongs to the object.
    gl.fn.glDeleteShader(shader);
    return log;
}

// Works like build_shader, with the link status in place of the compile status. The two shaders
// are neither detached nor deleted here, so freeing them stays with the caller.
GlBuildResult build_program(const GlContext& gl, GLuint vertex, GLuint fragment) {
    GLuint program = gl.fn.glCreateProgram();
    if (program == 0) return std::string("Unable to create Program object");
    gl.fn.glAttachShader(program, vertex);
    gl.fn.glAttachShader(program, fragment);
    gl.fn.glLinkProgram(program);
    GLint status = 0;
    gl.fn.glGetProgramiv(program, kLinkStatus, &status);
    if (status == 1) return program;
    GLint log_length = 0;
    gl.fn.glGetProgramiv(program, kInfoLogLength, &log_length);
    std::string log(static_cast<std::size_t>(log_length > 0 ? log_length : 0), '\0');
    GLsizei written = 0;
    if (log_length > 0) gl.fn.glGetProgramInfoLog(program, log_length, &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    gl.fn.glDeleteProgram(program);
    return log;
}

// A code outside the table gives "<unknown>"; check_gl_error prints the number beside the name, so
// it can still be identified.
std::string gl_error_name(GLenum code) {
    switch (code) {
        case 0x0500: return "GL_INVALID_ENUM";
        case 0x0501: return "GL_INVALID_VALUE";
        case 0x0502: return "GL_INVALID_OPERATION";
        case 0x0503: return "GL_STACK_OVERFLOW";
        case 0x0504: return "GL_STACK_UNDERFLOW";
        case 0x0505: return "GL_OUT_OF_MEMORY";
        case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case 0x0507: return "GL_CONTEXT_LOST";
        case 0x8031: return "GL_TABLE_TOO_LARGE";
        case 0x9242: return "CONTEXT_LOST_WEBGL";
        default: return "<unknown>";
    }
}

// Takes a single error per call, though GL may hold several flags at once, so an empty result is
// what shows that none is left.
std::string check_gl_error(const GlContext& gl, const char* file, int line, std::string_view context) {
    GLenum code = gl.fn.glGetError();
    if (code == kNoError) return {};
    std::string where = context.empty() ? ": " : fmt::format(" ({}): ", context);
    std::string text = fmt::format(
        "GL error, at {}:{}{}{} (0x{:X}). Please report this error with the program's issue tracker.", file, line,
        where, gl_error_name(code), code);
    log_message(LogLevel::Error, "paint_gl", text);
    return text;
}

}  // namespace quorvane::paint::gl
