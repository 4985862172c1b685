/*
 * Checks what is decided from the version texts and numbers of a GL context: the shader dialect,
 * the header and defines put before the shader bodies, vertex array support and error names. The
 * dialect is what the header choice takes, and the chosen header is what source assembly takes.
 * The functions get plain values, so no GL context is needed, and where there are many inputs a
 * table of cases drives one loop.
 */
#include "paint/gl/shader_version.h"

#include <gtest/gtest.h>

#include "paint/gl/gl_functions.h"
#include "paint/gl/shaders.h"
#include "paint/gl/vao.h"

namespace quorvane::paint::gl {
namespace {

TEST(ShaderVersion, ParsesDialectsFromVersionTexts) {
    struct Case {
        const char* text;
        ShaderVersion want;
    };
    // On desktop the number after the dot is compared as a whole: 1.4 means 1 and 4, which is
    // below 1.40, while 2.10 passes on its major number alone. In ES texts the number follows
    // words. A text without digits falls back to Gl120.
    const Case cases[] = {
        {"4.60 NVIDIA", ShaderVersion::Gl140},
        {"4.50", ShaderVersion::Gl140},
        {"1.30", ShaderVersion::Gl120},
        {"1.20", ShaderVersion::Gl120},
        {"1.40", ShaderVersion::Gl140},
        {"1.4", ShaderVersion::Gl120},  // minor 4, not 40
        {"2.10", ShaderVersion::Gl140},
        {"4.60.5", ShaderVersion::Gl140},
        {"+1.+40", ShaderVersion::Gl140},
        {"1.300", ShaderVersion::Gl120},  // above 255 counts as 0
        {"OpenGL ES GLSL ES 1.00", ShaderVersion::Es100},
        {"OpenGL ES GLSL ES 3.00", ShaderVersion::Es300},
        {"OpenGL ES GLSL ES 3.20", ShaderVersion::Es300},
        {"WebGL GLSL ES 1.0 (OpenGL ES GLSL ES 1.0 Chromium)", ShaderVersion::Es100},
        {"", ShaderVersion::Gl120},
        {"no digits", ShaderVersion::Gl120},
        {"4", ShaderVersion::Gl140},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_shader_version(c.text), c.want) << c.text;
}

TEST(ShaderVersion, ChoosesTheSubpixelVariantOnlyForGl140OnThreeThree) {
    struct Case {
        ShaderVersion version;
        int major, minor;
        std::string_view header;
        bool lcd, new_interface;
    };
    // Subpixel output takes both the Gl140 dialect and a context of at least 3.3, which also
    // raises the header from 140 to 330. A 4.6 context does not lift the other dialects.
    const Case cases[] = {
        {ShaderVersion::Gl140, 4, 6, "#version 330\n", true, true},
        {ShaderVersion::Gl140, 3, 3, "#version 330\n", true, true},
        {ShaderVersion::Gl140, 3, 2, "#version 140\n", false, true},
        {ShaderVersion::Gl120, 4, 6, "#version 120\n", false, false},
        {ShaderVersion::Es300, 4, 6, "#version 300 es\n", false, true},
        {ShaderVersion::Es100, 3, 0, "#version 100\n", false, false},
    };
    for (const Case& c : cases) {
        ShaderHeader h = choose_shader_header(c.version, c.major, c.minor);
        EXPECT_EQ(h.header, c.header);
        EXPECT_EQ(h.lcd, c.lcd);
        EXPECT_EQ(h.new_interface, c.new_interface);
    }
}

TEST(ShaderVersion, AssemblesSourcesWithHeaderDefinesAndPrefix) {
    ShaderHeader h = choose_shader_header(ShaderVersion::Gl140, 4, 6);
    std::string fragment = assemble_fragment_source(h, "", true, false);
    // GLSL wants #version ahead of the other code, so the header leads. The two flags become
    // DITHERING 1 and SRGB_TEXTURES 0, and the empty prefix still leaves its newline, hence the
    // blank line at the end.
    const std::string head =
        "#version 330\n\n#define LCD 1\n#define NEW_SHADER_INTERFACE 1\n#define DITHERING 1\n"
        "#define SRGB_TEXTURES 0\n\n";
    EXPECT_EQ(fragment, head + std::string(kFragmentBody));
    std::string vertex = assemble_vertex_source(choose_shader_header(ShaderVersion::Gl120, 2, 1), "// prefix");
    EXPECT_EQ(vertex, std::string("#version 120\n\n#define NEW_SHADER_INTERFACE 0\n// prefix\n") +
                          std::string(kVertexBody));
}

TEST(VertexArrays, SupportFollowsVersionTextAndExtensions) {
    using Set = std::set<std::string, std::less<>>;
    struct Case {
        const char* version;
        Set extensions;
        bool want;
    };
    // Below 3.0 the extension has to carry the name of its own family: desktop 2.1 accepts the ARB
    // name but not the OES one, and WebGL 1.0 lists its name without the GL_ prefix.
    const Case cases[] = {
        {"WebGL 1.0 (OpenGL ES 2.0 Chromium)", {}, false},
        {"WebGL 1.0 (OpenGL ES 2.0 Chromium)", {"OES_vertex_array_object"}, true},
        {"WebGL 2.0 (OpenGL ES 3.0 Chromium)", {}, true},
        {"OpenGL ES 2.0 Mesa", {}, false},
        {"OpenGL ES 2.0 Mesa", {"GL_OES_vertex_array_object"}, true},
        {"OpenGL ES 3.2", {}, true},
        {"2.1 Mesa", {"GL_ARB_vertex_array_object"}, true},
        {"2.1", {}, false},
        {"2.1", {"GL_OES_vertex_array_object"}, false},
        {"4.6.0 NVIDIA", {}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(supports_vertex_arrays(c.version, c.extensions), c.want) << c.version;
}

TEST(GlVersion, ParsesMajorAndMinor) {
    struct Case {
        const char* text;
        int major, minor;
    };
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
        {"2.1 Mesa 22.3.6", 2, 1},
        {"OpenGL ES 3.2 Mesa", 3, 2},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 proves that the parser writes both numbers: an empty text must yield 0
        // and 0, not leave the old values.
        int major = -1, minor = -1;
        parse_gl_version(c.text, major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(GlErrors, NamesTheCodes) {
    EXPECT_EQ(gl_error_name(0x0500), "GL_INVALID_ENUM");
    EXPECT_EQ(gl_error_name(0x9242), "CONTEXT_LOST_WEBGL");
    EXPECT_EQ(gl_error_name(0x1234), "<unknown>");
}

}  // namespace
}  // namespace quorvane::paint::gl
