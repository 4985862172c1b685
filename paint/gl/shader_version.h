#pragma once
// The GLSL dialect of the painter's shaders, read from the context's shading-language version.
#include <string_view>

namespace quorvane::paint::gl {

struct GlContext;

enum class ShaderVersion { Gl120 = 0, Gl140 = 1, Es100 = 2, Es300 = 3 };

// "#version 120\n" and so on.
std::string_view shader_header(ShaderVersion version);
bool new_shader_interface(ShaderVersion version);
std::string_view shader_version_name(ShaderVersion version);

// "4.60 NVIDIA" gives Gl140, "1.30" Gl120, "OpenGL ES GLSL ES 1.00" Es100.
ShaderVersion parse_shader_version(std::string_view text);
ShaderVersion detect_shader_version(const GlContext& gl);

}  // namespace quorvane::paint::gl
