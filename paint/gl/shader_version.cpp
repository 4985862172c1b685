/*
 * Turns the text GL reports for its shading language into one of four dialects, and gives the
 * header and interface style that go with each. detect_shader_version asks the context and hands
 * the text to parse_shader_version, which needs no context itself. Text without a usable number
 * counts as version 0.0 and so ends at the older dialect of its family, desktop or ES.
 */
#include "paint/gl/shader_version.h"

#include "paint/gl/gl_functions.h"
#include "paint/log.h"

namespace quorvane::paint::gl {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An unsigned 8-bit decimal number that may begin with '+'; anything else counts as 0.
unsigned read_u8(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return 0;
    unsigned value = 0;
    for (char c : piece) {
        if (!is_digit(c)) return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after every digit, so a long run of digits returns before value can overflow.
        if (value > 255) return 0;
    }
    return value;
}

}  // namespace

std::string_view shader_header(ShaderVersion version) {
    switch (version) {
        case ShaderVersion::Gl120: return "#version 120\n";
        case ShaderVersion::Gl140: return "#version 140\n";
        case ShaderVersion::Es100: return "#version 100\n";
        case ShaderVersion::Es300: return "#version 300 es\n";
    }
    return "#version 120\n";
}

bool new_shader_interface(ShaderVersion version) {
    return version == ShaderVersion::Gl140 || version == ShaderVersion::Es300;
}

std::string_view shader_version_name(ShaderVersion version) {
    switch (version) {
        case ShaderVersion::Gl120: return "Gl120";
        case ShaderVersion::Gl140: return "Gl140";
        case ShaderVersion::Es100: return "Es100";
        case ShaderVersion::Es300: return "Es300";
    }
    return "Gl120";
}

ShaderVersion parse_shader_version(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && !is_digit(text[start])) ++start;
    // Only the part before the first digit is searched, so words after the number cannot turn a
    // desktop version into ES.
    bool es = text.substr(0, start).find(" ES ") != std::string_view::npos;
    std::string_view number = text.substr(start);
    number = number.substr(0, number.find(' '));
    unsigned parts[2] = {0, 0};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = number.find('.');
        std::string_view piece = number.substr(0, dot);
        // A third piece is split off but not kept. "1.40" gives 1 and 40, just enough for Gl140; a
        // lone "3" leaves the minor number at 0.
        if (i < 2) parts[i] = read_u8(piece);
        if (dot == std::string_view::npos) break;
        number.remove_prefix(dot + 1);
    }
    unsigned major = parts[0], minor = parts[1];
    ShaderVersion version;
    if (es)
        version = major >= 3 ? ShaderVersion::Es300 : ShaderVersion::Es100;
    else
        version = (major > 1 || (major == 1 && minor >= 40)) ? ShaderVersion::Gl140 : ShaderVersion::Gl120;
    log_message(LogLevel::Debug, "paint_gl", std::string("Shader version: ") + std::string(shader_version_name(version)) +
                                     " (" + std::string(text) + ")");
    return version;
}

ShaderVersion detect_shader_version(const GlContext& gl) {
    const GLubyte* text = gl.fn.glGetString(kShadingLanguageVersion);
    // A null answer is read as empty text, since a string_view must not be built from a null
    // pointer.
    return parse_shader_version(text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace quorvane::paint::gl
