#include "paint/gl/painter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gl_fixture.h"

namespace quorvane::paint::gl {
namespace {

using testing::GlWindow;

constexpr int kSize = 64;
const TextureSampling kNearest{FilterMode::Nearest, FilterMode::Nearest, WrapMode::ClampToEdge, std::nullopt};

// An 8 × 8 stand-in for the glyph atlas: (0, 0) fully covered, (2, 0) red-only subpixel coverage,
// (4, 0) half grey coverage.
TextureUpdate atlas_update() {
    CoverageImage image(8, 8);
    image.at(0, 0) = 1.0f;
    image.at(2, 0) = pack_subpixel_texel(255, 0, 0);
    image.at(4, 0) = 0.5f;
    return TextureUpdate{image, kNearest, std::nullopt};
}

Rect texel_uv(int x, int y, int side) {
    float s = static_cast<float>(side);
    return {{x / s, y / s}, {(x + 1) / s, (y + 1) / s}};
}

Mesh rect_mesh(Rect rect, Srgba8 colour, TextureId texture = TextureId::managed(0), Rect uv = Rect{}) {
    Mesh mesh;
    mesh.texture = texture;
    mesh.add_textured_rect(rect, uv, colour);
    return mesh;
}

ClippedMesh clipped(Mesh mesh, Rect clip = Rect::everything()) { return ClippedMesh{clip, std::move(mesh)}; }

struct Painted {
    std::unique_ptr<Painter> painter;
    RgbaImage image;
};

Srgba8 pixel(const RgbaImage& image, int x, int y) { return image.pixels[y * image.width() + x]; }

void expect_near(Srgba8 got, Srgba8 want, int tolerance, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

std::unique_ptr<Painter> make_painter(const GlWindow& window) {
    auto made = Painter::create(window.gl(), "", std::nullopt, true);
    if (auto* error = std::get_if<std::string>(&made)) {
        ADD_FAILURE() << *error;
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<Painter>>(made));
}

// Clears to white and paints one frame with the atlas stand-in plus `changes`.
RgbaImage paint_white_frame(Painter& painter, ScreenSize size, float ppp, std::span<const ClippedMesh> meshes,
                            TextureChanges changes = {}) {
    changes.updates.insert(changes.updates.begin(), {TextureId::managed(0), atlas_update()});
    painter.clear_screen(size, {1, 1, 1, 1});
    painter.paint_frame(size, ppp, meshes, changes);
    return painter.read_screen_image(size);
}

TEST(Painter, DrawsFilledTexturedAndClippedMeshes) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    EXPECT_TRUE(painter->lcd()) << window.gl()->version_text;
    EXPECT_TRUE(painter->vertex_array().has_vao());

    auto texture = std::make_shared<RgbaImage>();
    texture->size = {2, 2};
    texture->pixels = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    TextureChanges changes;
    changes.updates.push_back({TextureId::managed(1), TextureUpdate{texture, kNearest, std::nullopt}});

    std::vector<ClippedMesh> meshes;
    // Opaque red square at the top left, at 2 pixels per point: points (0, 0)-(8, 8).
    meshes.push_back(clipped(rect_mesh({{0, 0}, {8, 8}}, {255, 0, 0, 255})));
    // Half-transparent premultiplied blue over white, top right.
    meshes.push_back(clipped(rect_mesh({{16, 0}, {24, 8}}, {0, 0, 128, 128})));
    // The 2 × 2 texture over points (0, 16)-(16, 32).
    meshes.push_back(clipped(rect_mesh({{0, 16}, {16, 32}}, Srgba8::white(), TextureId::managed(1),
                                       Rect{{0, 0}, {1, 1}})));
    // Black over the whole screen, clipped to the right half of the bottom band.
    meshes.push_back(clipped(rect_mesh({{0, 0}, {32, 32}}, Srgba8::black()), Rect{{24, 16}, {32, 32}}));
    // A mesh on a texture nobody set draws nothing and the next mesh still draws.
    meshes.push_back(clipped(rect_mesh({{16, 16}, {24, 24}}, Srgba8::black(), TextureId::user(77))));
    meshes.push_back(clipped(rect_mesh({{16, 24}, {20, 28}}, {0, 255, 0, 255})));

    RgbaImage image = paint_white_frame(*painter, window.size(), 2.0f, meshes, std::move(changes));
    ASSERT_EQ(image.width(), static_cast<std::size_t>(kSize));
    struct Probe {
        int x, y;
        Srgba8 want;
        const char* what;
    };
    const Probe probes[] = {
        {4, 4, {255, 0, 0, 255}, "red square"},
        {20, 4, {255, 255, 255, 255}, "white beside it"},
        {40, 8, {127, 127, 255, 255}, "blue blended over white"},
        {8, 40, {255, 0, 0, 255}, "texture top left"},
        {24, 40, {0, 255, 0, 255}, "texture top right"},
        {8, 56, {0, 0, 255, 255}, "texture bottom left"},
        {24, 56, {255, 255, 0, 255}, "texture bottom right"},
        {52, 40, {0, 0, 0, 255}, "inside the clip rect"},
        {44, 8, {127, 127, 255, 255}, "outside the clip rect"},
        {36, 36, {255, 255, 255, 255}, "the mesh without texture"},
        {36, 52, {0, 255, 0, 255}, "the mesh after it"},
    };
    for (const Probe& p : probes) expect_near(pixel(image, p.x, p.y), p.want, 1, p.what);
    // Rows come top first.
    expect_near(pixel(image, 0, 0), {255, 0, 0, 255}, 1, "top-left pixel");
    EXPECT_EQ(painter->last_frame_stats().buffer_uploads, 2u);
    painter->destroy();
}

// Large opaque rectangles are drawn without blending; whatever lets the colour under it show
// through (a texel other than the white one, a vertex alpha below full) still blends.
TEST(Painter, OnlyTrianglesThatHideWhatIsUnderThemSkipBlending) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    std::vector<ClippedMesh> meshes;
    Mesh mesh = rect_mesh({{0, 0}, {64, 64}}, {255, 0, 0, 255});
    // Opaque colour over the half-covered texel.
    mesh.add_textured_rect({{0, 0}, {32, 32}}, texel_uv(4, 0, 8), Srgba8::white());
    // Half-transparent premultiplied blue over the white texel.
    mesh.add_textured_rect({{32, 0}, {64, 32}}, Rect{}, {0, 0, 128, 128});
    mesh.add_textured_rect({{0, 32}, {32, 64}}, Rect{}, {0, 255, 0, 255});
    meshes.push_back(clipped(std::move(mesh)));

    RgbaImage image = paint_white_frame(*painter, window.size(), 1.0f, meshes);
    const Srgba8 over_texel = pixel(image, 16, 16);
    EXPECT_GT(over_texel.r, 200) << "the red under the half-covered texel shows";
    EXPECT_GT(over_texel.g, 40) << "and the texel's white is on it";
    expect_near(pixel(image, 48, 16), {127, 0, 128, 255}, 1, "blue blended over red");
    expect_near(pixel(image, 16, 48), {0, 255, 0, 255}, 0, "opaque green");
    expect_near(pixel(image, 48, 48), {255, 0, 0, 255}, 0, "opaque red");
    EXPECT_EQ(painter->last_frame_stats().opaque_draw_calls, 2u);
    EXPECT_EQ(painter->last_frame_stats().white_draw_calls, 3u) << "the blue and the opaque ones";
    EXPECT_EQ(painter->last_frame_stats().draw_calls, 4u);
    painter->destroy();
}

// A first opaque rectangle over the whole screen takes the place of the clear; anything less is
// painted over the cleared background.
TEST(Painter, ClearsUnlessAnOpaqueRectangleCoversTheScreen) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    struct Case {
        const char* what;
        Rect rect;
        Srgba8 colour;
        bool cleared;
        Srgba8 at_bottom_right;
    };
    const Case cases[] = {
        {"covering and opaque", {{0, 0}, {64, 64}}, {0, 0, 255, 255}, false, {0, 0, 255, 255}},
        {"beyond the screen", {{-4, -4}, {70, 70}}, {0, 255, 0, 255}, false, {0, 255, 0, 255}},
        {"short of the right edge", {{0, 0}, {60, 64}}, {0, 0, 255, 255}, true, {255, 255, 255, 255}},
        {"translucent", {{0, 0}, {64, 64}}, {0, 0, 128, 128}, true, {127, 127, 255, 255}},
    };
    for (const Case& c : cases) {
        // Something else on the screen first, which a skipped clear would leave showing.
        painter->clear_screen(window.size(), {1, 0, 0, 1});
        std::vector<ClippedMesh> meshes;
        meshes.push_back(clipped(rect_mesh(c.rect, c.colour)));
        TextureChanges changes;
        changes.updates.push_back({TextureId::managed(0), atlas_update()});
        painter->set_retain_in(RetainIn::BoundFramebuffer);
        painter->paint_frame_retained(window.size(), 1.0f, meshes, changes, {1, 1, 1, 1});
        EXPECT_EQ(painter->last_frame_stats().cleared, c.cleared) << c.what;
        RgbaImage image = painter->read_screen_image(window.size());
        expect_near(pixel(image, 62, 62), c.at_bottom_right, 1, c.what);
    }
    painter->destroy();
}

// Triangles over the white texel only go through a program that samples nothing; what it paints
// must be what the sampling program paints for them, blended colour gradients included.
TEST(Painter, TrianglesOverTheWhiteTexelPaintAsWhenSampled) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    // A grid of small triangles with colours and alphas that vary across it, over three bands.
    const auto gradient = [](bool through_sampling) {
        Mesh mesh;
        mesh.texture = TextureId::managed(0);
        const auto colour = [](float x, float y) {
            const auto a = static_cast<std::uint8_t>(40 + 3 * x);
            return Srgba8{static_cast<std::uint8_t>(a * y / 64), static_cast<std::uint8_t>(a * x / 64),
                          static_cast<std::uint8_t>(a / 2), a};
        };
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                const float x0 = gx * 8.0f + 0.3f, y0 = gy * 8.0f + 0.6f, x1 = x0 + 8, y1 = y0 + 8;
                const auto base = mesh.vertex_count_u32();
                mesh.add_vertex({x0, y0}, colour(x0, y0));
                mesh.add_vertex({x1, y0}, colour(x1, y0));
                mesh.add_vertex({x1, y1}, colour(x1, y1));
                mesh.add_vertex({x0, y1}, colour(x0, y1));
                mesh.add_triangle(base, base + 1, base + 2);
                mesh.add_triangle(base, base + 2, base + 3);
                if (through_sampling) {
                    // A triangle without area over another texel: each run of white triangles
                    // stays too small for the white program.
                    mesh.vertices.push_back({{x0, y0}, {0.6f, 0.1f}, Srgba8::white()});
                    const auto t = mesh.vertex_count_u32() - 1;
                    mesh.add_triangle(t, t, t);
                }
            }
        return mesh;
    };
    std::array<RgbaImage, 2> images;
    std::array<std::size_t, 2> white_draws{};
    for (int sampled = 0; sampled < 2; ++sampled) {
        std::vector<ClippedMesh> meshes;
        meshes.push_back(clipped(rect_mesh({{0, 0}, {64, 20}}, {255, 0, 0, 255})));
        meshes.push_back(clipped(rect_mesh({{0, 20}, {64, 44}}, {10, 200, 90, 255})));
        meshes.push_back(clipped(gradient(sampled == 1)));
        images[sampled] = paint_white_frame(*painter, window.size(), 1.0f, meshes);
        white_draws[sampled] = painter->last_frame_stats().white_draw_calls;
    }
    EXPECT_EQ(white_draws[0], 3u) << "the two bands and the gradient";
    EXPECT_EQ(white_draws[1], 2u) << "the two bands";
    ASSERT_EQ(images[0].pixels.size(), images[1].pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < images[0].pixels.size(); ++i) differing += images[0].pixels[i] != images[1].pixels[i];
    EXPECT_EQ(differing, 0u);
    painter->destroy();
}

TEST(Painter, SubpixelCoverageComposesPerChannel) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    std::vector<ClippedMesh> meshes;
    meshes.push_back(clipped(rect_mesh({{0, 0}, {32, 32}}, Srgba8::black(), TextureId::managed(0), texel_uv(2, 0, 8))));
    meshes.push_back(clipped(rect_mesh({{32, 0}, {64, 32}}, Srgba8::black(), TextureId::managed(0), texel_uv(4, 0, 8))));
    RgbaImage image = paint_white_frame(*painter, window.size(), 1.0f, meshes);
    if (painter->lcd()) {
        // Red coverage 1: red is taken away, green and blue stay.
        expect_near(pixel(image, 16, 16), {0, 255, 255, 255}, 1, "subpixel glyph texel");
    } else {
        // Grey fallback: the mean coverage (85 of 255) darkens all channels alike.
        expect_near(pixel(image, 16, 16), {170, 170, 170, 255}, 1, "grey glyph texel");
    }
    // Grey coverage 0.5 becomes 0.5^0.55 = 0.683 of black over white.
    expect_near(pixel(image, 48, 16), {81, 81, 81, 255}, 2, "grey coverage");
    painter->destroy();
}

TEST(Painter, OlderContextTakesTheGreyPath) {
    if (std::getenv("QUORVANE_OLD_GL_CHILD")) GTEST_SKIP() << "running inside the child";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // Mesa reads its version override once per process, so a fresh copy of this program paints
    // on a 2.1 context with GLSL 1.20 (the GL driver's own leaks are not the test's concern).
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command =
        "MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120 QUORVANE_OLD_GL_CHILD=1 "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" '" + self +
        "' --gtest_filter=Painter.OldContextChild >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(Painter, OldContextChild) {
    if (!std::getenv("QUORVANE_OLD_GL_CHILD")) GTEST_SKIP() << "runs only as the child of OlderContextTakesTheGreyPath";
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    ASSERT_EQ(window.gl()->major, 2);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    EXPECT_EQ(painter->shader_version(), ShaderVersion::Gl120);
    EXPECT_FALSE(painter->lcd());
    std::vector<ClippedMesh> meshes;
    meshes.push_back(clipped(rect_mesh({{0, 0}, {32, 32}}, Srgba8::black(), TextureId::managed(0), texel_uv(2, 0, 8))));
    meshes.push_back(clipped(rect_mesh({{32, 32}, {64, 64}}, {255, 0, 0, 255})));
    RgbaImage image = paint_white_frame(*painter, window.size(), 1.0f, meshes);
    expect_near(pixel(image, 16, 16), {170, 170, 170, 255}, 1, "grey glyph texel");
    expect_near(pixel(image, 48, 48), {255, 0, 0, 255}, 1, "red square");
    painter->destroy();
}

TEST(Painter, TexturesSetAndFreedInOneFrameDrawFirst) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    auto blue = std::make_shared<RgbaImage>();
    blue->size = {1, 1};
    blue->pixels = {{0, 0, 255, 255}};
    TextureChanges changes;
    changes.updates.push_back({TextureId::managed(5), TextureUpdate{blue, kNearest, std::nullopt}});
    changes.frees.push_back(TextureId::managed(5));
    std::vector<ClippedMesh> meshes;
    meshes.push_back(clipped(rect_mesh({{0, 0}, {64, 64}}, Srgba8::white(), TextureId::managed(5), Rect{{0, 0}, {1, 1}})));
    RgbaImage image = paint_white_frame(*painter, window.size(), 1.0f, meshes, std::move(changes));
    expect_near(pixel(image, 10, 10), {0, 0, 255, 255}, 1, "drawn before the free");
    EXPECT_FALSE(painter->texture_name(TextureId::managed(5)));
    EXPECT_TRUE(painter->texture_name(TextureId::managed(0)));

    // A partial update writes into the texture in place.
    TextureChanges partial;
    CoverageImage patch(1, 1);
    patch.at(0, 0) = 1.0f;
    partial.updates.push_back({TextureId::managed(0), TextureUpdate{patch, kNearest, std::array<std::size_t, 2>{5, 5}}});
    std::vector<ClippedMesh> patched;
    patched.push_back(clipped(rect_mesh({{0, 0}, {64, 64}}, Srgba8::black(), TextureId::managed(0), texel_uv(5, 5, 8))));
    painter->clear_screen(window.size(), {1, 1, 1, 1});
    painter->paint_frame(window.size(), 1.0f, patched, partial);
    image = painter->read_screen_image(window.size());
    expect_near(pixel(image, 32, 32), {0, 0, 0, 255}, 1, "patched texel");

    // A partial update of a texture that never had a whole image has nothing to write into: it
    // is dropped, and a mesh on that id draws nothing instead of sampling an empty texture.
    TextureChanges orphan;
    orphan.updates.push_back({TextureId::managed(9), TextureUpdate{patch, kNearest, std::array<std::size_t, 2>{0, 0}}});
    std::vector<ClippedMesh> on_orphan;
    on_orphan.push_back(clipped(rect_mesh({{0, 0}, {64, 64}}, Srgba8::white(), TextureId::managed(9), Rect{{0, 0}, {1, 1}})));
    painter->clear_screen(window.size(), {1, 1, 1, 1});
    painter->paint_frame(window.size(), 1.0f, on_orphan, orphan);
    image = painter->read_screen_image(window.size());
    EXPECT_FALSE(painter->texture_name(TextureId::managed(9)));
    expect_near(pixel(image, 32, 32), {255, 255, 255, 255}, 0, "mesh on a texture without an image");

    painter->destroy();
    painter->destroy();
    EXPECT_TRUE(painter->destroyed());
}

TEST(Painter, RunsItsOwnCallbacksInTheirViewport) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    std::vector<CallbackInfo> calls;
    auto callback = std::make_shared<CallbackFn>([&](const CallbackInfo& info, Painter& p) {
        calls.push_back(info);
        // Clears only inside the scissor the painter set from the clip rect.
        p.gl().fn.glClearColor(0, 0, 1, 1);
        p.gl().fn.glClear(kColorBufferBit);
        // A mesh of its own goes through the painter's buffers too.
        p.paint_mesh(rect_mesh({{0, 0}, {8, 8}}, {0, 0, 255, 255}));
    });
    struct Foreign : PaintCallback {};
    std::vector<ClippedMesh> meshes;
    meshes.push_back(clipped(rect_mesh({{32, 0}, {64, 16}}, {0, 255, 0, 255})));
    meshes.push_back({Rect{{0, 0}, {16, 16}}, RenderCallback{Rect{{0, 0}, {32, 32}}, callback}});
    meshes.push_back({Rect::everything(), RenderCallback{Rect{{40, 0}, {40, 10}}, callback}});  // zero width
    meshes.push_back({Rect::everything(), RenderCallback{Rect{{0, 0}, {10, 10}}, std::make_shared<Foreign>()}});
    meshes.push_back(clipped(rect_mesh({{48, 48}, {64, 64}}, {255, 0, 0, 255})));
    RgbaImage image = paint_white_frame(*painter, window.size(), 1.0f, meshes);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].viewport, (Rect{{0, 0}, {32, 32}}));
    EXPECT_EQ(calls[0].clip, (Rect{{0, 0}, {16, 16}}));
    EXPECT_EQ(calls[0].viewport_in_pixels(), (PixelViewport{0, 0, 32, 32, 32}));
    expect_near(pixel(image, 8, 8), {0, 0, 255, 255}, 0, "inside the callback's clip");
    expect_near(pixel(image, 24, 24), {255, 255, 255, 255}, 0, "outside the clip");
    expect_near(pixel(image, 48, 8), {0, 255, 0, 255}, 1, "mesh before the callbacks");
    expect_near(pixel(image, 56, 56), {255, 0, 0, 255}, 1, "state and buffers restored after callbacks");
    painter->destroy();
}

TEST(Painter, WritesGammaColoursUnchangedToAnSrgbFramebuffer) {
    GlWindow window;
    QUORVANE_OPEN_GL(window, kSize, kSize, kSrgb8Alpha8);
    auto painter = make_painter(window);
    ASSERT_TRUE(painter);
    EXPECT_EQ(painter->has_framebuffer_srgb(), window.gl()->has_extension("GL_ARB_framebuffer_sRGB"));
    if (!painter->has_framebuffer_srgb()) GTEST_SKIP() << "the context has no sRGB framebuffers";
    // Left on by other code: the painter's output is already gamma-encoded and must not be
    // encoded a second time.
    window.gl()->fn.glEnable(kFramebufferSrgb);
    std::vector<ClippedMesh> meshes;
    meshes.push_back(clipped(rect_mesh({{0, 0}, {64, 64}}, {128, 64, 200, 255})));
    RgbaImage image = paint_white_frame(*painter, window.size(), 1.0f, meshes);
    expect_near(pixel(image, 32, 32), {128, 64, 200, 255}, 1, "gamma colour as given");
    painter->destroy();
}

TEST(Painter, ScissorBoxesRoundAndClamp) {
    struct Case {
        ScreenSize size;
        float ppp;
        Rect clip;
        std::array<GLint, 4> want;
    };
    const Case cases[] = {
        {{100, 50}, 2.0f, {{10.25f, 3.5f}, {20.5f, 7.49f}}, {21, 35, 20, 8}},
        {{100, 50}, 1.0f, {{150, 0}, {200, 10}}, {100, 40, 0, 10}},
        {{100, 50}, 1.0f, Rect::everything(), {0, 0, 100, 50}},
        {{100, 50}, 1.0f, {{30, 30}, {10, 10}}, {30, 20, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(scissor_box(c.size, c.ppp, c.clip), c.want);
}

}  // namespace
}  // namespace quorvane::paint::gl
