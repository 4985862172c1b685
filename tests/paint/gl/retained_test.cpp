// Frames painted into the kept picture, only where they differ from the frame before, must read
// back exactly as the same frame painted whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "gl_fixture.h"
#include "paint/gl/painter.h"
#include "paint/tessellator.h"
#include "paint/text/fonts.h"
#include "ui/kit/style.h"

namespace quorvane::paint::gl {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr std::array<float, 4> kBackground{0.9f, 0.9f, 0.9f, 1.0f};

// What changes between the frames of a list view: its scroll, the row under the pointer, a popup
// over it, the colour of a status bar, a ring that moves (from under a shaded opaque panel). The
// list's pane has a white background on half pixels, a column rule, a track that does not scroll
// and a mark over one row's text; one of its columns shows only in its upper half.
struct Scene {
    float scroll = 0;
    int hovered = -1;
    bool popup = false;
    Srgba8 status{40, 120, 200, 255};
    Point2 ring{290, 60};
    bool full_background = true;
};

std::vector<ClippedShape> scene_shapes(Fonts& fonts, const Scene& s) {
    const FontSpec font{13, FontFamily::proportional()};
    std::vector<ClippedShape> shapes;
    const auto rect = [](Rect r, Srgba8 fill) {
        Shape::Rectangle box;
        box.rect = r;
        box.fill = fill;
        return box;
    };
    const auto text = [&](Point2 at, const std::string& what, Srgba8 colour) {
        Shape::Text t;
        t.pos = at;
        t.text = fonts.layout_no_wrap(what, font, colour);
        t.fallback_colour = colour;
        return t;
    };
    const Rect screen{{0, 0}, {kWidth, kHeight}};
    if (s.full_background) shapes.push_back({Rect::everything(), rect(screen, {245, 245, 245, 255})});
    shapes.push_back({Rect::everything(), rect({{0, 0}, {70, kHeight}}, {60, 60, 70, 255})});
    shapes.push_back({Rect::everything(), text({6, 8}, "Ramos", Srgba8::white())});
    // The list, clipped to its pane.
    const Rect pane{{70, 20}, {250, 220}};
    shapes.push_back({Rect::everything(), rect({{70.5f, 19.5f}, {249.5f, 219.5f}}, Srgba8::white())});
    for (int row = 0; row < 20; ++row) {
        const float y = pane.min.y + row * 18.0f - s.scroll;
        if (row % 2) shapes.push_back({pane, rect({{70, y}, {250, y + 18}}, {232, 236, 240, 255})});
        if (row == s.hovered) shapes.push_back({pane, rect({{70, y}, {250, y + 18}}, {80, 140, 220, 90})});
        shapes.push_back({pane, text({74, y + 2}, "Commit número " + std::to_string(row), Srgba8::black())});
        // A translucent mark over a row's text, drawn after it.
        if (row == 3) shapes.push_back({pane, rect({{72, y + 1}, {140, y + 17}}, {255, 210, 0, 110})});
        // A column shown only in the pane's upper half.
        shapes.push_back({Rect{{200, 20}, {250, 120}}, text({205, y + 2}, "#" + std::to_string(row), Srgba8::black())});
    }
    // A track beside the rows that stays while they scroll, its soft ends within the pane.
    shapes.push_back({pane, rect({{240.5f, 50.5f}, {246.5f, 190.5f}}, {120, 120, 130, 200})});
    // A column's rule, a mesh of its own that ends on half pixels.
    auto rule = std::make_shared<Mesh>();
    for (const auto& [x, y] : {std::pair{196.0f, 24.5f}, {197.0f, 24.5f}, {197.0f, 215.5f}, {196.0f, 215.5f}})
        rule->vertices.push_back({{x, y}, {0, 0}, {150, 150, 160, 255}});
    rule->indices = {0, 1, 2, 0, 2, 3};
    shapes.push_back({pane, Shape::Mesh{rule}});
    if (s.popup) {
        Shape::Rectangle box = rect({{120, 70}, {230, 130}}, Srgba8::white());
        box.corner_radii = Shape::CornerRadii::same(6);
        box.stroke = {1, {120, 120, 120, 255}};
        shapes.push_back({Rect{{110, 60}, {240, 140}}, box});
        shapes.push_back({Rect{{110, 60}, {240, 140}}, text({128, 90}, "Copiar hash", Srgba8::black())});
    }
    shapes.push_back({Rect::everything(), Shape::Circle{s.ring, 12, {}, {2, {200, 40, 40, 255}}}});
    // An opaque panel shaded from top to bottom, over where the ring starts.
    auto panel = std::make_shared<Mesh>();
    for (const auto& [x, y, level] : {std::tuple{255.0f, 25.0f, 250}, {315.0f, 25.0f, 250}, {315.0f, 100.0f, 150},
                                      {255.0f, 100.0f, 150}})
        panel->vertices.push_back({{x, y}, {0, 0}, {static_cast<std::uint8_t>(level), 200, 120, 255}});
    panel->indices = {0, 1, 2, 0, 2, 3};
    shapes.push_back({Rect::everything(), Shape::Mesh{panel}});
    shapes.push_back({Rect::everything(), rect({{0, 220}, {kWidth, kHeight}}, s.status)});
    shapes.push_back({Rect::everything(), text({76, 223}, "Pronto", Srgba8::white())});
    return shapes;
}

// Every channel of every pixel within `levels` of the other image's.
bool same_pixels(const RgbaImage& a, const RgbaImage& b, std::string& where, int levels = 0) {
    if (a.size != b.size) {
        where = "sizes differ";
        return false;
    }
    const auto near = [levels](std::uint8_t x, std::uint8_t y) { return std::abs(int{x} - int{y}) <= levels; };
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const Srgba8 x = a.pixels[i], y = b.pixels[i];
        if (!near(x.r, y.r) || !near(x.g, y.g) || !near(x.b, y.b) || !near(x.a, y.a)) {
            const Srgba8 p = a.pixels[i], q = b.pixels[i];
            where = "pixel (" + std::to_string(i % a.width()) + ", " + std::to_string(i / a.width()) + "): " +
                    std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
                    std::to_string(p.a) + " against " + std::to_string(q.r) + "," + std::to_string(q.g) + "," +
                    std::to_string(q.b) + "," + std::to_string(q.a);
            return false;
        }
    }
    return true;
}

struct Step {
    const char* what;
    Scene scene;
    bool partial;  // painted in boxes, not whole
    bool small;    // the boxes hold few of the frame's triangles
};

std::vector<Step> steps() {
    const Scene start;
    Scene hovered = start;
    hovered.hovered = 3;
    Scene with_popup = hovered;
    with_popup.popup = true;
    Scene popup_gone = hovered;
    popup_gone.status = {200, 60, 40, 255};
    Scene scrolled = popup_gone;
    scrolled.scroll = 7.5f;
    scrolled.hovered = -1;
    Scene ring_moved = scrolled;
    ring_moved.ring = {280, 150};
    Scene no_background = ring_moved;
    no_background.full_background = false;
    Scene background_back = no_background;
    background_back.full_background = true;
    return {
        {"first frame", start, false, false},
        {"a row under the pointer", hovered, true, true},
        {"a popup over the list", with_popup, true, false},
        {"the popup gone, the status bar recoloured", popup_gone, true, false},
        {"the list scrolled by half pixels", scrolled, true, false},
        {"the ring moved", ring_moved, true, false},
        {"the full background dropped", no_background, false, false},
        {"the full background back", background_back, false, false},
        {"the same frame again", background_back, true, true},
    };
}

class RetainedPicture : public ::testing::TestWithParam<RetainIn> {};

// A painter and the scenes' fonts; every scene tessellated, painted whole (the first frame
// uploading the atlas) and read back; then the painter set to keep its picture in `where`.
struct Painted {
    std::unique_ptr<Painter> painter;
    std::unique_ptr<Fonts> fonts;
    TextureChanges atlas;
    std::vector<std::vector<ClippedMesh>> frames;
    std::vector<RgbaImage> whole;
};

Painted paint_whole(testing::GlWindow& window, const std::vector<Scene>& scenes, bool dithering, RetainIn where) {
    Painted out;
    auto made = Painter::create(window.gl(), "", std::nullopt, dithering);
    if (!std::holds_alternative<std::unique_ptr<Painter>>(made)) {
        ADD_FAILURE() << std::get<std::string>(made);
        return out;
    }
    out.painter = std::move(std::get<std::unique_ptr<Painter>>(made));
    Painter& painter = *out.painter;
    out.fonts = std::make_unique<Fonts>(1.0f, painter.max_texture_side(), ui::interface_font_definitions());
    Fonts& fonts = *out.fonts;
    fonts.begin_pass(1.0f, painter.max_texture_side());
    // Every text laid out before the first frame, so that only that frame changes the atlas.
    Scene every_text;
    every_text.popup = true;
    scene_shapes(fonts, every_text);
    Tessellator tessellator(1.0f, TessellationSettings{}, fonts.atlas_state().size, fonts.prepared_discs());
    std::optional<TextureUpdate> image = fonts.font_image_delta();
    if (!image) {
        ADD_FAILURE() << "no atlas image";
        out.painter.reset();
        return out;
    }
    out.atlas.updates.push_back({TextureId::managed(0), std::move(*image)});
    for (const Scene& scene : scenes) {
        out.frames.push_back(tessellate_frame(tessellator, scene_shapes(fonts, scene)));
        painter.clear_screen(window.size(), kBackground);
        painter.paint_frame(window.size(), 1.0f, out.frames.back(),
                            out.frames.size() == 1 ? out.atlas : TextureChanges{});
        out.whole.push_back(painter.read_screen_image(window.size()));
    }
    // Something else on the screen first: the first retained frame must paint over all of it.
    painter.clear_screen(window.size(), {0, 0, 0, 1});
    painter.set_retain_in(where);
    return out;
}

// All frames are first painted whole and read back; then the same frames are painted retained,
// each read back and compared, so that the kept picture never holds a whole repaint.
TEST_P(RetainedPicture, EachFrameReadsBackAsTheSameFramePaintedWhole) {
    testing::GlWindow window;
    QUORVANE_OPEN_GL(window, kWidth, kHeight);
    const std::vector<Step> sequence = steps();
    std::vector<Scene> scenes;
    for (const Step& step : sequence) scenes.push_back(step.scene);
    Painted painted = paint_whole(window, scenes, true, GetParam());
    ASSERT_TRUE(painted.painter);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        SCOPED_TRACE(sequence[i].what);
        painted.painter->paint_frame_retained(window.size(), 1.0f, painted.frames[i], {}, kBackground);
        const FrameStats stats = painted.painter->last_frame_stats();
        std::string where;
        EXPECT_TRUE(same_pixels(painted.painter->read_screen_image(window.size()), painted.whole[i], where)) << where;
        EXPECT_EQ(!stats.whole, sequence[i].partial);
        if (sequence[i].partial) {
            EXPECT_LT(stats.painted_pixels, std::uint64_t{kWidth} * kHeight / 2) << stats.painted_boxes << " boxes";
        }
        if (sequence[i].small) {
            // Only the triangles that reach into the boxes are drawn.
            std::size_t triangles = 0;
            for (const ClippedMesh& m : painted.frames[i])
                if (const auto* mesh = std::get_if<Mesh>(&m.content)) triangles += mesh->indices.size() / 3;
            EXPECT_LT(stats.triangles, triangles / 4);
        }
    }
    // A changed texture may change any triangle that samples it: all of it is painted again.
    painted.painter->paint_frame_retained(window.size(), 1.0f, painted.frames.back(), painted.atlas, kBackground);
    EXPECT_TRUE(painted.painter->last_frame_stats().whole);
    painted.painter->destroy();
}

// A scroll by whole pixels copies the rows it kept and paints the rest; with a hint that does not
// match what moved, or a move by part of a pixel, the frame is still right. Without dithering the
// frames equal those painted whole; with it, the moved pixels keep the dithering of where they
// were painted, within one level.
TEST_P(RetainedPicture, ScrolledRowsMovedReadBackAsTheFramePaintedWhole) {
    testing::GlWindow window;
    QUORVANE_OPEN_GL(window, kWidth, kHeight);
    const Rect pane{{70, 20}, {250, 220}};
    struct ScrollStep {
        const char* what;
        Scene scene;
        std::optional<float> hinted_dy;  // the hint's move, when one is given
        bool moves;                      // the kept rows are moved
    };
    Scene start;
    Scene down = start;
    down.scroll = 18;
    Scene further = down;
    further.scroll = 45;
    further.hovered = 5;
    Scene up = further;
    up.scroll = 31;
    Scene with_popup = up;
    with_popup.scroll = 51;
    with_popup.popup = true;
    Scene half = with_popup;
    half.scroll = 52.5f;
    const std::vector<ScrollStep> sequence = {
        {"first frame", start, std::nullopt, false},
        {"down by one row", down, -18.0f, true},
        {"down by a row and a half, a row under the pointer", further, -27.0f, true},
        {"up by part of a row", up, 14.0f, true},
        {"down under a popup that stays", with_popup, -20.0f, true},
        {"a hint that does not match", with_popup, -10.0f, false},
        {"down by a pixel and a half", half, -1.5f, false},
    };
    for (const bool dithering : {false, true}) {
        SCOPED_TRACE(dithering ? "dithered" : "not dithered");
        std::vector<Scene> scenes;
        for (const ScrollStep& step : sequence) scenes.push_back(step.scene);
        Painted painted = paint_whole(window, scenes, dithering, GetParam());
        ASSERT_TRUE(painted.painter);
                    for (std::size_t i = 0; i < sequence.size(); ++i) {
            SCOPED_TRACE(sequence[i].what);
            std::optional<ScrollHint> hint;
            if (sequence[i].hinted_dy) hint = ScrollHint{pane, *sequence[i].hinted_dy};
            painted.painter->paint_frame_retained(window.size(), 1.0f, painted.frames[i], {}, kBackground, hint);
            const FrameStats stats = painted.painter->last_frame_stats();
            std::string where;
            const RgbaImage read = painted.painter->read_screen_image(window.size());
            EXPECT_TRUE(same_pixels(read, painted.whole[i], where, dithering ? 1 : 0)) << where;
            EXPECT_EQ(stats.moved_pixels > 0, sequence[i].moves) << stats.moved_pixels;
            if (sequence[i].moves) {
                EXPECT_LT(stats.painted_pixels, std::uint64_t{180 * 200} * 3 / 4) << stats.painted_boxes << " boxes";
            }
        }
        painted.painter->destroy();
    }
}

INSTANTIATE_TEST_SUITE_P(Kept, RetainedPicture,
                         ::testing::Values(RetainIn::OwnFramebuffer, RetainIn::BoundFramebuffer),
                         [](const ::testing::TestParamInfo<RetainIn>& info) {
                             return info.param == RetainIn::OwnFramebuffer ? "InItsOwnFramebuffer"
                                                                           : "InTheBoundFramebuffer";
                         });

}  // namespace
}  // namespace quorvane::paint::gl
