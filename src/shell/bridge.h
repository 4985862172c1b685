#pragma once
// The bridge between the widget toolkit and the painting layer. The toolkit's fonts are views over
// our font store (every glyph it draws lies in our one glyph atlas, Managed(0)); at the end of a
// frame its draw lists become mesh shapes in draw order, with the program's own shapes landing
// between them where they were added. The rest of the program never reads toolkit draw lists.
//
// Everything here runs on the UI thread: in the App's creator or during a frame.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "paint/damage.h"
#include "paint/shape.h"
#include "paint/tessellator.h"
#include "paint/text/fonts.h"
#include "paint/texture_manager.h"

namespace quorvane::shell {

// --- For the App and the interface code ---------------------------------------------------------

// The font store of the running window: lay out text with fonts().layout_job(...).
paint::Fonts& fonts();
// Installs font definitions (the interface fonts) at once. Definitions that ui::setup_fonts
// installs for the context are taken up the same way at the start of the next frame.
void set_font_definitions(paint::FontDefinitions definitions);
// The toolkit font of a spec (for ImGui::PushFont), made on first use.
ImFont* imgui_font(const paint::FontSpec& spec);
// The toolkit's font when none is pushed; 12.4 points proportional unless changed.
void set_default_font(const paint::FontSpec& spec);
// Makes the toolkit fonts able to draw every character of a UTF-8 text (Latin-1, Latin
// Extended-A and common punctuation are always there). Text the toolkit draws with characters it
// lacks gets them by itself for the next frame, which the shell then draws; this call only saves
// that frame.
void ensure_glyphs(std::string_view utf8);
// Records one of the program's own shapes (laid-out text, graph, icons, badges) in `list` at the
// current drawing position and clip rectangle: it is painted after what the list holds so far and
// under what is drawn into it afterwards.
void add_shape(ImDrawList* list, paint::Shape shape);
// The same into the current window's draw list.
void add_shape(paint::Shape shape);
// Texture ids between the toolkit (ImGui::Image) and the painting layer.
ImTextureID imgui_texture(paint::TextureId id);
paint::TextureId painting_texture(ImTextureID id);
// The texture manager shared with the painter (Managed(0) is the glyph atlas).
const std::shared_ptr<paint::SharedTextureManager>& texture_manager();
float pixels_per_point();

// --- For the shell ------------------------------------------------------------------------------

// What one frame hands to the painter.
struct FrameOutput {
    std::span<const paint::ClippedMesh> meshes;
    paint::TextureChanges changes;
    std::uint64_t digest = 0;  // of the meshes: equal digests, equal pictures
    std::optional<paint::ScrollHint> scroll;  // the largest area scrolled since the last frame
};

// Fonts made ahead, away from the window's thread: a store for `definitions` whose atlas already
// holds the first characters of the toolkit's default font. The bridge takes it in place of a new
// store when the same definitions are installed at the same scale and texture side.
struct PreparedFonts {
    paint::FontDefinitions definitions;
    float pixels_per_point = 1.0f;
    std::size_t max_texture_side = 0;
    std::unique_ptr<paint::Fonts> fonts;
};
PreparedFonts prepare_fonts(paint::FontDefinitions definitions, float pixels_per_point, std::size_t max_texture_side);

class Bridge {
public:
    // Makes the toolkit context (current from now on) with the fonts prepared ahead when they were
    // prepared for this scale and texture side, else with the built-in fonts.
    Bridge(std::size_t max_texture_side, float pixels_per_point, std::optional<PreparedFonts> prepared = std::nullopt);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    ImGuiContext* context() const { return context_; }

    // Starts the font pass and the toolkit frame (ImGui::NewFrame), the screen in points.
    void begin_frame(float pixels_per_point, float width, float height, float delta_seconds);
    // Ends the toolkit frame and turns its draw lists and the recorded shapes into clipped shapes.
    const std::vector<paint::ClippedShape>& collect_shapes();
    // collect_shapes, then tessellation; the meshes stay valid until the next frame.
    FrameOutput end_frame();
    // After end_frame: the toolkit will draw something else next frame without new input (a
    // window shown for the first time is hidden in its first frame, a popup opened or closed, a
    // window sized to its contents is still fitting them).
    bool settling();

    // Internals the free functions above reach.
    paint::Fonts& fonts() { return *fonts_; }
    void set_font_definitions(paint::FontDefinitions definitions);
    ImFont* font_view(const paint::FontSpec& spec);
    void set_default_font(const paint::FontSpec& spec);
    void ensure_glyphs(std::u32string_view text);
    void add_shape(ImDrawList* list, paint::Shape shape);
    const std::shared_ptr<paint::SharedTextureManager>& texture_manager() const { return textures_; }
    float pixels_per_point() const { return pixels_per_point_; }

private:
    struct FontView;
    void refresh_font_views();
    void add_glyphs(FontView& view, std::u32string_view text, bool rebuild);
    void fill_view(FontView& view);
    void convert_draw_data(ImDrawData* data);
    void add_missing_groups();

    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_context_ = nullptr;
    std::size_t max_texture_side_;
    float pixels_per_point_;
    std::unique_ptr<paint::Fonts> fonts_;
    std::uint64_t font_definitions_version_ = 0;
    paint::AtlasState atlas_state_{};
    std::shared_ptr<paint::SharedTextureManager> textures_;
    std::vector<std::unique_ptr<FontView>> views_;
    paint::FontSpec default_font_;
    // Those of a store prepared ahead, until fonts are first installed: the same definitions keep it.
    std::optional<paint::FontDefinitions> prepared_definitions_;

    // Per frame; kept to reuse their memory. Shapes recorded one after another with nothing
    // drawn between them go under one marker: each marker's shapes are a group of recorded_.
    std::vector<paint::Shape> recorded_;
    std::vector<std::array<std::size_t, 2>> groups_;
    // Where the toolkit stood after the last marker and its quad; while it still stands there,
    // the next shape joins that marker's group.
    struct OpenGroup {
        const ImDrawList* list = nullptr;
        const ImDrawCmd* commands = nullptr;
        int command_count = 0, vertex_count = 0, index_count = 0;
        ImDrawCmdHeader header{};
    };
    std::optional<OpenGroup> open_group_;
    std::vector<paint::ClippedShape> shapes_;
    std::vector<std::shared_ptr<paint::Mesh>> mesh_pool_;
    std::size_t pool_used_ = 0;
    paint::FrameMeshes frame_meshes_;
    paint::Tessellator tessellator_;
    std::optional<paint::AtlasState> tessellator_atlas_;  // what tessellator_ was made for
    std::vector<ImGuiID> open_popups_;  // at the end of the last frame
    // Each window's place and scroll at the end of the last frame, by id (kept between frames so
    // that a steady frame allocates nothing).
    struct WindowScroll {
        ImGuiID id = 0;
        float top = 0, scroll = 0;
    };
    std::vector<WindowScroll> scrolls_, next_scrolls_;
    std::optional<paint::ScrollHint> find_scroll();
    // Groups of 16 characters that toolkit text drew without glyphs this frame.
    std::vector<bool> missing_groups_ = std::vector<bool>(0x10000 / 16);
    bool any_missing_ = false;
    bool glyphs_added_ = false;
};

}  // namespace quorvane::shell
