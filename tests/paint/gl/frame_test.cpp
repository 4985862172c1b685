// A whole frame through the painting layer: shapes and interface-font text tessellated, the glyph
// atlas uploaded, painted and read back. With QUORVANE_FRAME_PNG set to a file name, each test
// also writes its frame there as PNG for a look (a test name is put before the extension).
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/screenshot.h"

#include "gl_fixture.h"
#include "paint/gl/painter.h"
#include "paint/tessellator.h"
#include "paint/text/fonts.h"
#include "paint/text/gdi.h"
#include "paint/text/text_layout_types.h"
#include "ui/kit/style.h"

namespace quorvane::paint::gl {
namespace {

// Makes fontconfig report subpixel (RGB) smoothing while it lives, as a desktop set up for it does.
class SubpixelSmoothing {
public:
    SubpixelSmoothing() {
        // Takes a reference of its own, so the old configuration outlives being replaced below and
        // can be put back.
        previous_ = FcConfigReference(nullptr);
        FcConfig* config = FcConfigCreate();
        const char* xml =
            "<?xml version=\"1.0\"?><fontconfig><match target=\"pattern\"><edit name=\"rgba\" "
            "mode=\"assign\"><const>rgb</const></edit></match></fontconfig>";
        // The new configuration is made current only when the rule parses; otherwise the old one
        // stays and ok() is false.
        ok_ = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml), FcTrue) &&
              FcConfigSetCurrent(config);
        // Making it current takes a reference inside fontconfig, so only the one from
        // FcConfigCreate is given up here.
        FcConfigDestroy(config);
    }
    ~SubpixelSmoothing() {
        // The old configuration goes back before the reference to it is given up; in the other
        // order it might be freed already.
        FcConfigSetCurrent(previous_);
        FcConfigDestroy(previous_);
    }
    bool ok() const { return ok_; }

private:
    FcConfig* previous_ = nullptr;
    bool ok_ = false;
};

void write_frame_for_a_look(const RgbaImage& image) {
    const char* target = std::getenv("QUORVANE_FRAME_PNG");
    if (!target || !*target) return;
    std::filesystem::path path(target);
    // A target of look.png becomes look-SubpixelTextComposesPerChannel.png in that test; without
    // an extension, .png is added.
    path.replace_filename(path.stem().string() + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                          (path.has_extension() ? path.extension().string() : std::string(".png")));
    shell::WindowImage frame{static_cast<int>(image.width()), static_cast<int>(image.height()), {}};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
    frame.rgba.assign(bytes, bytes + image.pixels.size() * 4);
    Result<void> written = write_png_rgb(path, frame);
    EXPECT_TRUE(written.ok()) << path;
    if (written.ok()) std::printf("frame written to %s\n", path.c_str());
}

// Paints one fixed scene, reads it back and probes it. expect_subpixel adds the check for coloured
// fringes and changes nothing else. Skips and fatal failures return from this function only, so
// the callers do nothing after it.
void paint_known_frame(bool expect_subpixel) {
    testing::GlWindow window;
    QUORVANE_OPEN_GL(window, 200, 200);
    auto made = Painter::create(window.gl(), "", std::nullopt, true);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Painter>>(made)) << std::get<std::string>(made);
    auto painter = std::move(std::get<std::unique_ptr<Painter>>(made));

    FontDefinitions definitions = ui::interface_font_definitions();
    // Looked up now because the definitions are moved into Fonts just below.
    bool interface_fonts = definitions.font_data.count("ui") && definitions.font_data.count("ui-bold") &&
                           definitions.font_data.count("code");
    Fonts fonts(1.0f, painter->max_texture_side(), std::move(definitions));
    fonts.begin_pass(1.0f, painter->max_texture_side());

    std::vector<ClippedShape> shapes;
    Shape::Rectangle box;
    box.rect = {{10, 10}, {90, 50}};
    box.fill = {0, 0, 255, 255};
    box.stroke = {3, Srgba8::black()};
    shapes.push_back({Rect::everything(), box});
    shapes.push_back({Rect::everything(), Shape::Circle{{150, 30}, 15, {0, 255, 0, 255}, {}}});
    shapes.push_back({Rect::everything(), Shape::Segment{{{{10, 70}, {190, 70}}}, {3, {255, 0, 0, 255}}}});
    const FontSpec specs[] = {{20, FontFamily::proportional()}, {20, FontFamily::named("bold")},
                              {20, FontFamily::monospace()}};
    for (int i = 0; i < 3; ++i) {
        Shape::Text text;
        // Rows start at 85, 115 and 145, matching the bands of 25 pixel rows counted further down,
        // which end above the strip at 180.
        text.pos = {5, 85.0f + 30 * i};
        text.text = fonts.layout_no_wrap("Quorvane Área", specs[i], Srgba8::black());
        text.fallback_colour = Srgba8::black();
        shapes.push_back({Rect::everything(), text});
    }
    Shape::Rectangle band;
    band.rect = {{0, 180}, {200, 200}};
    band.fill = {255, 0, 0, 255};
    shapes.push_back({Rect{{0, 180}, {100, 200}}, band});

    // Made after the text is laid out, so that it gets the atlas size and discs as they stand
    // then.
    Tessellator tessellator(1.0f, TessellationSettings{}, fonts.atlas_state().size, fonts.prepared_discs());
    std::vector<ClippedMesh> meshes = tessellate_frame(tessellator, shapes);
    TextureChanges changes;
    // Taken once the text is laid out; the painter is new and has no atlas yet, so this frame has
    // to bring one.
    std::optional<TextureUpdate> atlas = fonts.font_image_delta();
    ASSERT_TRUE(atlas);
    changes.updates.push_back({TextureId::managed(0), std::move(*atlas)});
    painter->clear_screen(window.size(), {1, 1, 1, 1});
    painter->paint_frame(window.size(), 1.0f, meshes, changes);
    RgbaImage image = painter->read_screen_image(window.size());
    write_frame_for_a_look(image);

    auto at = [&](int x, int y) { return image.pixels[y * 200 + x]; };
    auto near = [](Srgba8 p, Srgba8 q) {
        return std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2;
    };
    EXPECT_TRUE(near(at(50, 30), {0, 0, 255, 255})) << "fill";
    EXPECT_TRUE(near(at(11, 30), {0, 0, 0, 255})) << "stroke inside the edge";
    EXPECT_TRUE(near(at(150, 30), {0, 255, 0, 255})) << "circle";
    EXPECT_TRUE(near(at(100, 70), {255, 0, 0, 255})) << "segment";
    EXPECT_TRUE(near(at(50, 190), {255, 0, 0, 255})) << "inside the clip";
    EXPECT_TRUE(near(at(150, 190), {255, 255, 255, 255})) << "outside the clip";
    for (int row = 0; row < 3; ++row) {
        // A pixel is dark when its lowest channel is below 100, and fringed when its channels
        // differ by more than 60. Grey smoothing darkens the three channels of black text on white
        // alike, so it gives no fringes.
        int dark = 0, fringed = 0;
        for (int y = 85 + 30 * row; y < 110 + 30 * row; ++y)
            for (int x = 0; x < 200; ++x) {
                Srgba8 p = at(x, y);
                dark += std::min({p.r, p.g, p.b}) < 100;
                fringed += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
            }
        EXPECT_GT(dark, 40) << "ink of row " << row;
        // Interface fonts carry one coverage per channel, composed per channel on this context.
        if (expect_subpixel && interface_fonts && painter->lcd()) {
            EXPECT_GT(fringed, 10) << "colour fringes of row " << row;
        }
    }
    painter->destroy();
}

TEST(PaintedFrame, ShapesClipsAndTextInEachInterfaceFont) { paint_known_frame(false); }

TEST(PaintedFrame, SubpixelTextComposesPerChannel) {
    // Has to come before the fonts are made and live until the frame is painted; its destructor
    // restores the configuration even when an assertion returns early.
    SubpixelSmoothing smoothing;
    ASSERT_TRUE(smoothing.ok());
    ASSERT_TRUE(system_smoothing_is_subpixel());
    paint_known_frame(true);
}

}  // namespace
}  // namespace quorvane::paint::gl
