#include "shell/bridge.h"
#include "shell/font_registry.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>

#include "../paint/gl/gl_fixture.h"
#include "paint/gl/painter.h"
#include "ui/kit/style.h"

namespace quorvane::shell {
namespace {

using paint::Shape;

paint::Shape red_square(paint::Rect rect) {
    Shape::Rectangle r;
    r.rect = rect;
    r.fill = {255, 0, 0, 255};
    return r;
}

void open_window(const char* name, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags = 0) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::Begin(name, nullptr, flags | ImGuiWindowFlags_NoCollapse);
}

// A glyph of the store, not the placeholder that stands for characters still missing.
bool has_glyph(ImFont* font, ImWchar c) {
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
    return glyph && glyph->U0 >= 0;
}

TEST(Bridge, ToolkitTextWithoutGlyphsHasThemInTheNextFrame) {
    Bridge bridge(4096, 1.0f);
    ImFont* font = imgui_font({12.4f, paint::FontFamily::proportional()});
    ImFont* large = imgui_font({19.0f, paint::FontFamily::proportional()});
    const char32_t stars[] = {U'\u2605', U'\u2714', U'\u6F22', U'\u03A9'};  // ★ ✔ 漢 Ω
    for (char32_t c : stars) EXPECT_FALSE(has_glyph(font, static_cast<ImWchar>(c)));
    float widths[2] = {};
    for (int frame = 0; frame < 2; ++frame) {
        bridge.begin_frame(1.0f, 400, 300, 1.0f / 60);
        open_window("janela", {0, 0}, {400, 300});
        ImGui::TextUnformatted("\u2605 Acesso \u2714 \u6F22 \u03A9");
        widths[frame] = ImGui::GetItemRectSize().x;
        ImGui::End();
        FrameOutput out = bridge.end_frame();
        // Placeholders draw nothing: no vertex samples outside the atlas.
        for (const paint::ClippedMesh& m : out.meshes) {
            if (const auto* mesh = std::get_if<paint::Mesh>(&m.content)) {
                for (const paint::Vertex& v : mesh->vertices) ASSERT_GE(v.uv.x, 0.0f);
            }
        }
        if (frame == 0) {
            EXPECT_TRUE(bridge.settling()) << "the next frame must come";
        }
    }
    // Every toolkit font has them now, as the store draws them (its fallback fonts included).
    for (char32_t c : stars) {
        EXPECT_TRUE(has_glyph(font, static_cast<ImWchar>(c)));
        EXPECT_TRUE(has_glyph(large, static_cast<ImWchar>(c)));
    }
    EXPECT_NE(widths[0], widths[1]);
    ImGui::NewFrame();
    ImGui::EndFrame();
}

// A frame tells the largest area whose scroll changed since the last frame, and by how much its
// content moved; a frame after which nothing scrolled tells none.
TEST(Bridge, TellsTheLargestAreaScrolledSinceTheLastFrame) {
    Bridge bridge(4096, 1.0f);
    const std::optional<float> scrolls[] = {std::nullopt, 40.0f, std::nullopt, 25.0f};
    std::optional<paint::ScrollHint> told[4];
    for (int frame = 0; frame < 4; ++frame) {
        bridge.begin_frame(1.0f, 400, 300, 1.0f / 60);
        open_window("janela", {0, 0}, {400, 300});
        ImGui::SetCursorScreenPos({20, 30});
        if (scrolls[frame]) ImGui::SetNextWindowScroll({0.0f, *scrolls[frame]});
        if (ImGui::BeginChild("linhas", {200, 150}, false)) {
            for (int row = 0; row < 40; ++row) ImGui::Text("linha %d", row);
        }
        ImGui::EndChild();
        // A smaller area that scrolls in the same frame is not the one told.
        ImGui::SetCursorScreenPos({240, 30});
        if (scrolls[frame]) ImGui::SetNextWindowScroll({0.0f, *scrolls[frame] / 5});
        if (ImGui::BeginChild("outras", {100, 60}, false)) {
            for (int row = 0; row < 20; ++row) ImGui::Text("outra %d", row);
        }
        ImGui::EndChild();
        ImGui::End();
        told[frame] = bridge.end_frame().scroll;
    }
    EXPECT_FALSE(told[0]);
    ASSERT_TRUE(told[1]);
    EXPECT_EQ(told[1]->dy, -40.0f);
    EXPECT_EQ(told[1]->area.min.x, 20.0f);
    EXPECT_EQ(told[1]->area.min.y, 30.0f);
    EXPECT_LE(told[1]->area.max.y, 180.0f);
    EXPECT_GT(told[1]->area.max.y, 150.0f);
    EXPECT_FALSE(told[2]);
    ASSERT_TRUE(told[3]);
    EXPECT_EQ(told[3]->dy, 15.0f);
    ImGui::NewFrame();
    ImGui::EndFrame();
}

// A shape that is the last drawing of a table cell: the table's channels are merged without
// the toolkit stopping at its marker, and the shape is still painted.
TEST(Bridge, ShapesEndingATableCellAreKept) {
    Bridge bridge(4096, 1.0f);
    bridge.begin_frame(1.0f, 400, 300, 1.0f / 60);
    open_window("janela", {0, 0}, {400, 300});
    if (ImGui::BeginTable("tabela", 2)) {
        for (int row = 0; row < 2; ++row) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("texto");
            ImGui::TableNextColumn();
            add_shape(red_square({{10, 10}, {20, 20}}));
        }
        ImGui::EndTable();
    }
    ImGui::PushClipRect({0, 0}, {100, 100}, true);
    ImGui::Text("depois");
    ImGui::PopClipRect();
    ImGui::End();
    const std::vector<paint::ClippedShape>& shapes = bridge.collect_shapes();
    std::size_t squares = 0;
    for (const auto& s : shapes) squares += std::holds_alternative<Shape::Rectangle>(s.shape.value);
    EXPECT_EQ(squares, 2u);
    ImGui::NewFrame();
    ImGui::EndFrame();
}

// Shapes recorded one after another come out in their order, each with its clip, and with no mesh
// between them: the invisible quad after each marker keeps the toolkit's command, paints nothing
// and must not reach the frame.
TEST(Bridge, ShapesInARowComeInOrderWithTheirClipsAndNoMeshes) {
    Bridge bridge(4096, 1.0f);
    bridge.begin_frame(1.0f, 400, 300, 1.0f / 60);
    open_window("janela", {0, 0}, {400, 300}, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoTitleBar);
    add_shape(red_square({{10, 10}, {20, 20}}));
    ImGui::PushClipRect({0, 0}, {50, 50}, true);
    add_shape(red_square({{30, 10}, {40, 20}}));
    ImGui::PopClipRect();
    add_shape(red_square({{50, 10}, {60, 20}}));
    add_shape(red_square({{70, 10}, {80, 20}}));
    ImGui::End();
    const std::vector<paint::ClippedShape>& shapes = bridge.collect_shapes();
    std::vector<std::pair<float, paint::Rect>> squares;
    std::size_t meshes = 0;
    for (const auto& s : shapes) {
        if (const auto* r = std::get_if<Shape::Rectangle>(&s.shape.value)) squares.push_back({r->rect.min.x, s.clip});
        meshes += std::holds_alternative<Shape::Mesh>(s.shape.value);
    }
    EXPECT_EQ(meshes, 0u);
    ASSERT_EQ(squares.size(), 4u);
    const float lefts[] = {10, 30, 50, 70};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(squares[i].first, lefts[i]);
    EXPECT_EQ(squares[1].second.max.x, 50.0f);
    EXPECT_EQ(squares[0].second, squares[2].second);
    EXPECT_EQ(squares[2].second, squares[3].second);
    EXPECT_GT(squares[0].second.max.x, 50.0f);
    ImGui::NewFrame();
    ImGui::EndFrame();
}

TEST(Bridge, OwnShapesLandBetweenToolkitMeshesInDrawOrder) {
    Bridge bridge(4096, 1.0f);
    bridge.begin_frame(1.0f, 400, 300, 1.0f / 60);
    open_window("first", {0, 0}, {200, 100});
    ImGui::Button("Ok");
    add_shape(red_square({{10, 10}, {20, 20}}));
    ImGui::Text("after");
    ImGui::End();
    const std::vector<paint::ClippedShape>& shapes = bridge.collect_shapes();

    std::size_t square = shapes.size();
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (std::holds_alternative<Shape::Rectangle>(shapes[i].shape.value)) square = i;
    ASSERT_LT(square, shapes.size());
    ASSERT_GT(square, 0u);
    ASSERT_LT(square + 1, shapes.size());
    const auto* before = std::get_if<Shape::Mesh>(&shapes[square - 1].shape.value);
    const auto* after = std::get_if<Shape::Mesh>(&shapes[square + 1].shape.value);
    ASSERT_TRUE(before && after);
    // The recorded shape keeps the clip rect of its place in the window.
    EXPECT_EQ(shapes[square].clip, shapes[square + 1].clip);
    EXPECT_LE(shapes[square].clip.max.x, 200.0f);

    // Indices are rebased onto the command's own vertices; untextured toolkit geometry samples the
    // atlas's covered texel (0, 0); colours arrive premultiplied.
    std::array<std::size_t, 2> atlas = bridge.fonts().atlas_state().size;
    for (const auto* mesh : {before, after}) {
        EXPECT_EQ(mesh->mesh->texture, paint::TextureId::managed(0));
        for (std::uint32_t i : mesh->mesh->indices) EXPECT_LT(i, mesh->mesh->vertices.size());
        for (const paint::Vertex& v : mesh->mesh->vertices) {
            EXPECT_LE(v.colour.r, v.colour.a);
            EXPECT_LE(v.colour.b, v.colour.a);
        }
    }
    const paint::Vertex& background = before->mesh->vertices.front();
    EXPECT_FLOAT_EQ(background.uv.x, 0.5f / static_cast<float>(atlas[0]));
    EXPECT_FLOAT_EQ(background.uv.y, 0.5f / static_cast<float>(atlas[1]));
    // The text after the square samples glyph texels inside the atlas.
    bool glyph = false;
    for (const paint::Vertex& v : after->mesh->vertices) glyph |= v.uv.x > 1.0f / static_cast<float>(atlas[0]);
    EXPECT_TRUE(glyph);
    ImGui::NewFrame();  // the bridge reopens cleanly
    ImGui::EndFrame();
}

TEST(Bridge, ToolkitFontsAreViewsOverTheFontStore) {
    Bridge bridge(4096, 1.0f);
    paint::FontSpec spec{12.4f, paint::FontFamily::proportional()};
    ImFont* font = imgui_font(spec);
    EXPECT_EQ(font, imgui_font(spec));
    EXPECT_EQ(ImGui::GetIO().FontDefault, font);
    EXPECT_FLOAT_EQ(font->FontSize, bridge.fonts().row_height(spec));

    const ImFontGlyph* a = font->FindGlyphNoFallback('A');
    ASSERT_TRUE(a);
    paint::GlyphForToolkit want = bridge.fonts().glyph_for_toolkit(spec, U'A');
    EXPECT_EQ(a->U0, want.texel_min[0]);
    EXPECT_EQ(a->V1, want.texel_max[1]);
    EXPECT_FLOAT_EQ(a->AdvanceX, want.advance);
    EXPECT_TRUE(font->FindGlyphNoFallback(0x00E7));  // ç is there from the start
    EXPECT_TRUE(font->FindGlyphNoFallback(0x2026));  // and the ellipsis
    EXPECT_EQ(font->EllipsisChar, 0x2026);

    EXPECT_FALSE(has_glyph(font, 0x03A9));
    ensure_glyphs("Ω");
    EXPECT_TRUE(has_glyph(font, 0x03A9));
    // A font made later has it too.
    ImFont* bold = imgui_font({19.0f, paint::FontFamily::proportional()});
    EXPECT_TRUE(has_glyph(bold, 0x03A9));
    EXPECT_GT(bold->FontSize, font->FontSize);
}

TEST(Bridge, TakesUpTheInterfaceFontsInstalledForItsContext) {
    Bridge bridge(4096, 1.0f);
    ImFont* body = imgui_font({12.4f, paint::FontFamily::proportional()});
    auto has_ui_font = [&] {
        return bridge.fonts().with_store([](paint::FontStore& store) { return store.definitions().font_data.count("ui"); });
    };
    EXPECT_EQ(has_ui_font(), 0u);
    bridge.begin_frame(1.0f, 100, 100, 1.0f / 60);
    bridge.end_frame();  // takes the first upload of the built-in store's atlas
    ui::setup_fonts(bridge.context());
    std::size_t expected = installed_font_definitions(bridge.context())->font_data.count("ui");
    bridge.begin_frame(1.0f, 100, 100, 1.0f / 60);
    EXPECT_EQ(has_ui_font(), expected);
    // The toolkit font views were refilled from the new store, and the atlas goes up whole.
    EXPECT_TRUE(body->FindGlyphNoFallback('A'));
    paint::GlyphForToolkit a = bridge.fonts().glyph_for_toolkit({12.4f, paint::FontFamily::proportional()}, U'A');
    EXPECT_EQ(body->FindGlyphNoFallback('A')->U0, a.texel_min[0]);
    FrameOutput out = bridge.end_frame();
    bool whole_atlas = false;
    for (const auto& [id, update] : out.changes.updates)
        whole_atlas |= id == paint::TextureId::managed(0) && !update.position;
    EXPECT_TRUE(whole_atlas);
}

// Two frames of toolkit text; the second's digest (its meshes, glyph coordinates included).
std::uint64_t text_frames_digest(Bridge& bridge) {
    std::uint64_t digest = 0;
    for (int frame = 0; frame < 2; ++frame) {
        bridge.begin_frame(1.0f, 300, 100, 1.0f / 60);
        open_window("text", {0, 0}, {300, 100});
        ImGui::TextUnformatted("Histórico — ação, AVWgj");
        ImGui::End();
        digest = bridge.end_frame().digest;
    }
    return digest;
}

TEST(Bridge, TakesFontsPreparedAheadOnlyForTheSameDefinitionsScaleAndSide) {
    const paint::FontDefinitions definitions = ui::interface_font_definitions();
    std::uint64_t reference = 0;
    {
        Bridge bridge(4096, 1.0f);
        ui::setup_fonts(bridge.context(), definitions);
        reference = text_frames_digest(bridge);
    }
    struct Case {
        const char* name;
        float scale;
        std::size_t side;
        bool read_again;  // the same files read once more: other font data
        bool taken;
    };
    for (const Case& c : {Case{"the same", 1.0f, 4096, false, true}, Case{"another scale", 2.0f, 4096, false, false},
                          Case{"another side", 1.0f, 8192, false, false},
                          Case{"read again", 1.0f, 4096, true, false}}) {
        PreparedFonts prepared =
            prepare_fonts(c.read_again ? ui::interface_font_definitions() : definitions, c.scale, c.side);
        const paint::Fonts* made = prepared.fonts.get();
        Bridge bridge(4096, 1.0f, std::move(prepared));
        ui::setup_fonts(bridge.context(), definitions);
        EXPECT_EQ(text_frames_digest(bridge), reference) << c.name;
        EXPECT_EQ(&bridge.fonts() == made, c.taken) << c.name;
    }
}

TEST(Bridge, DrawsToolkitWidgetsThroughThePainter) {
    paint::gl::testing::GlWindow window;
    QUORVANE_OPEN_GL(window, 400, 300);
    auto made = paint::gl::Painter::create(window.gl(), "", std::nullopt, true);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<paint::gl::Painter>>(made)) << std::get<std::string>(made);
    auto painter = std::move(std::get<std::unique_ptr<paint::gl::Painter>>(made));
    Bridge bridge(painter->max_texture_side(), 1.0f);
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_WindowBg] = {1, 1, 1, 1};
    style.Colors[ImGuiCol_Text] = {0, 0, 0, 1};
    style.Colors[ImGuiCol_Button] = {0, 1, 0, 1};
    style.Colors[ImGuiCol_MenuBarBg] = {0, 0, 1, 1};
    style.Colors[ImGuiCol_FrameBg] = {1, 1, 0, 1};

    paint::RgbaImage image;
    ImVec2 button_min, button_max, field_min, table_min, menu_min;
    char text[64] = "texto";
    // Two frames: the toolkit sizes its windows and tables in the first.
    for (int frame = 0; frame < 2; ++frame) {
        bridge.begin_frame(1.0f, 400, 300, 1.0f / 60);
        open_window("janela", {0, 0}, {400, 300}, ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoTitleBar);
        if (ImGui::BeginMenuBar()) {
            if (ImGui::BeginMenu("Arquivo")) ImGui::EndMenu();
            ImGui::EndMenuBar();
        }
        menu_min = ImGui::GetWindowPos();
        ImGui::Button("Botão com texto", {160, 40});
        button_min = ImGui::GetItemRectMin();
        button_max = ImGui::GetItemRectMax();
        ImGui::InputText("##campo", text, sizeof text);
        field_min = ImGui::GetItemRectMin();
        if (ImGui::BeginTable("tabela", 2, ImGuiTableFlags_Borders)) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            table_min = ImGui::GetCursorScreenPos();
            ImGui::Text("célula");
            ImGui::TableNextColumn();
            ImGui::Text("outra");
            ImGui::EndTable();
        }
        add_shape(red_square({{300, 250}, {320, 270}}));
        ImGui::End();
        FrameOutput out = bridge.end_frame();
        painter->clear_screen(window.size(), {0.5f, 0.5f, 0.5f, 1});
        painter->paint_frame(window.size(), 1.0f, out.meshes, out.changes);
        image = painter->read_screen_image(window.size());
    }
    auto at = [&](float x, float y) { return image.pixels[static_cast<int>(y) * 400 + static_cast<int>(x)]; };
    auto is = [](paint::Srgba8 p, int r, int g, int b) {
        return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
    };
    EXPECT_TRUE(is(at(menu_min.x + 200, menu_min.y + 8), 0, 0, 255)) << "menu bar";
    EXPECT_TRUE(is(at(button_min.x + 3, button_min.y + 3), 0, 255, 0)) << "button";
    EXPECT_TRUE(is(at(field_min.x + 100, field_min.y + 3), 255, 255, 0)) << "text field";
    EXPECT_TRUE(is(at(310, 260), 255, 0, 0)) << "own shape";
    // The labels are drawn with glyphs of our atlas: dark pixels inside the button's middle row,
    // the text field and the first table cell.
    auto has_ink = [&](ImVec2 min, float w, float h) {
        for (float y = min.y; y < min.y + h; ++y)
            for (float x = min.x; x < min.x + w; ++x)
                if (at(x, y).g < 100) return true;
        return false;
    };
    EXPECT_TRUE(has_ink({button_min.x + 10, (button_min.y + button_max.y) / 2 - 5}, 140, 10)) << "button label";
    EXPECT_TRUE(has_ink({field_min.x + 2, field_min.y + 2}, 60, 14)) << "text field contents";
    EXPECT_TRUE(has_ink(table_min, 60, 14)) << "table cell";
    painter->destroy();
}

}  // namespace
}  // namespace quorvane::shell
