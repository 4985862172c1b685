#pragma once
// The OpenGL painter: uploads a frame's texture changes, draws its clipped meshes with one shader
// program, composes subpixel glyphs by dual-source blending on 3.3 contexts, and reads the frame
// back. Runs on the thread on which the GL context is current.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "paint/damage.h"
#include "paint/gl/gl_functions.h"
#include "paint/gl/shader_version.h"
#include "paint/gl/shaders.h"
#include "paint/gl/vao.h"
#include "paint/image.h"
#include "paint/shape.h"
#include "paint/texture_manager.h"
#include "paint/viewport.h"

namespace quorvane::paint::gl {

using ScreenSize = std::array<std::uint32_t, 2>;

class Painter;

// What a paint callback of the painter's own kind receives.
struct CallbackInfo {
    Rect viewport{};  // the callback's rect, points
    Rect clip{};      // the clip rect of its entry, points
    float pixels_per_point = 1.0f;
    ScreenSize screen_size{0, 0};

    PixelViewport viewport_in_pixels() const {
        return PixelViewport::from_points(viewport, pixels_per_point, screen_size);
    }
};

// The painter's own kind of paint callback; any other kind is skipped with a warning.
struct CallbackFn : PaintCallback {
    std::function<void(const CallbackInfo&, Painter&)> function;
    explicit CallbackFn(std::function<void(const CallbackInfo&, Painter&)> f) : function(std::move(f)) {}
};

// What the last frame cost, for measurements.
struct FrameStats {
    std::size_t buffer_uploads = 0;
    std::size_t buffer_bytes = 0;
    std::size_t texture_uploads = 0;
    std::size_t texture_bytes = 0;
    std::size_t draw_calls = 0;
    std::size_t triangles = 0;          // given to the draw calls
    std::size_t opaque_draw_calls = 0;  // of them, drawn without blending
    std::size_t white_draw_calls = 0;   // drawn without sampling, over the white texel only
    bool whole = true;                  // the whole picture was painted, not only boxes of it
    bool cleared = false;               // cleared first (no opaque rectangle covered the screen)
    std::size_t clears = 0;             // scissored clears, of the background or in place of a rectangle
    std::size_t painted_boxes = 0;
    std::uint64_t painted_pixels = 0;
    std::uint64_t moved_pixels = 0;  // kept from the last frame, moved by a scroll
};

void clear_screen(const GlContext& gl, ScreenSize size, std::array<float, 4> colour);

// The scissor box (x, y from the bottom, width, height) of a clip rect in points.
std::array<GLint, 4> scissor_box(ScreenSize size, float pixels_per_point, const Rect& clip);

// Where paint_frame_retained keeps the picture between frames.
enum class RetainIn {
    OwnFramebuffer,    // a framebuffer object of the painter's, copied to the bound one each frame
    BoundFramebuffer,  // the bound framebuffer itself, which must keep what was painted into it
};

class Painter {
public:
    // A painter, or the reason it cannot be made (context older than 2.0, a shader that does not
    // compile or link, a buffer GL would not give).
    static std::variant<std::unique_ptr<Painter>, std::string> create(std::shared_ptr<GlContext> gl,
                                                                      std::string_view shader_prefix,
                                                                      std::optional<ShaderVersion> shader_version,
                                                                      bool dithering);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    std::size_t max_texture_side() const { return max_texture_side_; }
    const GlContext& gl() const { return *gl_; }
    ShaderVersion shader_version() const { return shader_version_; }
    bool lcd() const { return u_glyph_atlas_.has_value(); }
    bool srgb_texture_formats() const { return srgb_texture_formats_; }
    bool has_framebuffer_srgb() const { return has_framebuffer_srgb_; }
    bool destroyed() const { return destroyed_; }
    const VertexArray& vertex_array() const { return vertex_array_; }
    std::optional<GLuint> texture_name(TextureId id) const;
    const FrameStats& last_frame_stats() const { return stats_; }
    // The context renders in software (Mesa's llvmpipe or softpipe), where each pixel painted
    // costs processor time and a window's back buffer keeps its pixels across a swap.
    bool software_renderer() const { return software_renderer_; }
    void set_retain_in(RetainIn where) {
        retain_in_ = where;
        clears_for_rectangles_.reset();
        damage_.forget();
    }

    void clear_screen(ScreenSize size, std::array<float, 4> colour) const;

    // Texture updates in order, the meshes in order, then the frees.
    void paint_frame(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes,
                     const TextureChanges& changes);
    void paint_clipped_meshes(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes);
    // The same as clearing to `background` and paint_frame, but only the boxes where the meshes
    // differ from the last retained frame's are painted again, into the picture kept as
    // set_retain_in says. Without framebuffer objects every frame is painted whole. With a
    // scroll, the kept rows it moved are copied to where they now are when that leaves less to
    // paint; their pixels keep the dithering of where they were painted.
    void paint_frame_retained(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes,
                              const TextureChanges& changes, std::array<float, 4> background,
                              const std::optional<ScrollHint>& scroll = std::nullopt);
    // The next retained frame is painted whole.
    void forget_retained_picture() { damage_.forget(); }
    // Draws one mesh with the state prepare_painting set.
    void paint_mesh(const Mesh& mesh);
    void prepare_painting(ScreenSize size, float pixels_per_point);

    void apply_texture_update(TextureId id, const TextureUpdate& update);
    void delete_texture(TextureId id);
    void upload_texture_pixels(const std::optional<std::array<std::size_t, 2>>& position, std::size_t width,
                               std::size_t height, const TextureSampling& options,
                               std::span<const std::uint8_t> bytes);
    // Records a GL texture made elsewhere under a new User id.
    TextureId adopt_gl_texture(GLuint name);

    // The frame just painted, top row first.
    RgbaImage read_screen_image(ScreenSize size);

    // Releases the program, the textures and the buffers; a second call does nothing.
    void destroy();

private:
    Painter() = default;
    bool bind_mesh_texture(TextureId id);
    // The frame's vertices and indices, gathered by paint_clipped_meshes, into the two buffers;
    // `indices` in place of the gathered ones when given.
    void upload_frame_buffers(const std::vector<std::uint32_t>* indices = nullptr);
    // Every mesh's vertices and indices into the frame's lists, and each mesh cut into runs of
    // triangles drawn with blending or, where they hide what is under them, without.
    // With `boxes`, an entry that reaches into none of them is left out.
    void gather_frame(std::span<const ClippedMesh> meshes, const std::vector<PixelBox>* boxes = nullptr);
    // The gathered frame's entries, within `area` when given (an entry outside it is skipped).
    void draw_entries(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes,
                      const PixelBox* area, std::span<const PixelBox> entry_boxes);
    // For each box, the gathered runs cut down to the triangles that reach into it (within their
    // entry's clip), as draws over culled_indices_; false when the damage tracker's triangles do
    // not match the gathered ones.
    bool cull_to_boxes(float pixels_per_point, std::span<const ClippedMesh> meshes,
                       std::span<const PixelBox> boxes);
    // Each part cleared (to `background` when given) and painted.
    void draw_culled(ScreenSize size, std::span<const ClippedMesh> meshes,
                     const std::optional<std::array<float, 4>>& background);
    void clear_box(ScreenSize size, const PixelBox& box, std::array<float, 4> colour);
    bool can_move_pixels() const;
    // Copies the move's pixels within the framebuffer `target` (bound afterwards); false when GL
    // refused a copy.
    bool move_pixels(ScreenSize size, const PixelMove& move, GLuint target);
    // The pixels of `box` under the last opaque rectangle that covers at least half of it.
    std::optional<PixelBox> find_cover(float pixels_per_point, std::span<const ClippedMesh> meshes,
                                       const PixelBox& box) const;
    // The first entry's first triangles are one opaque rectangle over the whole screen.
    bool covers_screen(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes) const;
    bool make_retained_target(ScreenSize size);
    void make_white_program(const ShaderHeader& header, std::string_view prefix, bool dithering);
    void assert_live(const char* what) const;

    std::shared_ptr<GlContext> gl_;
    GLuint program_ = 0;
    GLint u_screen_size_ = -1;
    GLint u_sampler_ = -1;
    std::optional<GLint> u_glyph_atlas_;
    ShaderVersion shader_version_ = ShaderVersion::Gl120;
    bool es100_dialect_ = false;
    bool srgb_texture_formats_ = false;
    bool has_framebuffer_srgb_ = false;
    VertexArray vertex_array_;
    GLuint vertex_buffer_ = 0;
    GLuint element_buffer_ = 0;
    std::unordered_map<TextureId, GLuint> textures_;
    std::size_t max_texture_side_ = 0;
    std::uint64_t next_native_id_ = std::uint64_t{1} << 32;
    bool destroyed_ = false;

    // Kept between frames so that a steady frame allocates nothing.
    std::vector<Vertex> frame_vertices_;
    std::vector<std::uint32_t> frame_indices_;
    std::vector<std::uint8_t> texture_bytes_;
    bool frame_buffers_current_ = false;  // the buffers hold the frame's meshes, not paint_mesh's
    enum class RunKind : std::uint8_t { Textured, White, Opaque };
    // One run of the frame's indices with the blending and program its kind needs.
    void draw_run(RunKind kind, std::size_t offset, std::size_t count);
    struct Run {
        std::size_t offset = 0;  // in frame_indices_
        std::size_t count = 0;
        RunKind kind = RunKind::Textured;
    };
    std::vector<Run> runs_;
    std::vector<std::array<std::size_t, 2>> entry_runs_;  // each entry's runs in runs_
    std::vector<std::size_t> entry_offsets_;              // each entry's first index in frame_indices_
    // A partial frame's draws: triangles of one run of one entry that reach into one box.
    struct Draw {
        std::size_t entry = 0;
        std::size_t offset = 0;  // in culled_indices_
        std::size_t count = 0;
        RunKind kind = RunKind::Textured;
        PixelBox cut{};  // the scissor: its entry's clip within the box
        TextureId texture{};
    };
    // A partial frame's boxes, cut where an opaque rectangle covers most of one, each with its draws.
    struct Part {
        PixelBox box{};
        std::size_t first_draw = 0, end_draw = 0;  // in draws_
        bool covered = false;                      // an opaque rectangle over all of it: no clear
        std::optional<Srgba8> clear;               // that rectangle's one colour, cleared to
    };
    std::vector<std::uint32_t> culled_indices_;
    std::vector<Draw> draws_;
    std::vector<Part> parts_;
    std::vector<PixelBox> part_boxes_;
    // The stretch of an entry being gathered: its triangles over the white texel only, those that
    // sample the atlas, and the cells of the screen where the current stretch sampled.
    std::vector<std::uint32_t> stretch_white_, stretch_textured_, stretch_cells_;
    std::uint32_t stretch_ = 1;
    std::array<std::size_t, 2> atlas_size_{};  // of Managed(0), whose texel (0, 0) is white
    // Texel coordinates within the white texel's first half sample it alone; none while the
    // atlas's size is not known.
    struct WhiteTexel {
        float u = -1, v = -1;
        bool known() const { return u >= 0 && v >= 0; }
        bool holds(const Vertex& c) const { return c.uv.x <= u && c.uv.y <= v && c.uv.x >= 0 && c.uv.y >= 0; }
        bool holds(const Vertex& a, const Vertex& b, const Vertex& c) const { return holds(a) && holds(b) && holds(c); }
    };
    WhiteTexel white_texel() const {
        if (!atlas_size_[0] || !atlas_size_[1]) return {};
        return {0.5f / static_cast<float>(atlas_size_[0]), 0.5f / static_cast<float>(atlas_size_[1])};
    }
    bool blending_ = true;
    // A second program for triangles over the white texel only: it samples no texture.
    GLuint white_program_ = 0;
    GLint u_white_screen_size_ = -1;
    bool white_current_ = false;

    // The picture kept between retained frames.
    GLuint retained_framebuffer_ = 0;
    GLuint retained_texture_ = 0;
    ScreenSize retained_size_{};
    bool retained_unavailable_ = false;
    RetainIn retain_in_ = RetainIn::OwnFramebuffer;
    bool software_renderer_ = false;
    bool dithering_ = false;
    // An opaque rectangle of one colour may be painted as a clear of the kept picture: without
    // dithering, or with it on a target of eight bits a channel (known once asked).
    std::optional<bool> clears_for_rectangles_;
    bool clears_for_rectangles();
    DamageTracker damage_;
    FrameStats stats_;
};

}  // namespace quorvane::paint::gl
