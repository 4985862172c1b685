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
};

void clear_screen(const GlContext& gl, ScreenSize size, std::array<float, 4> colour);

// The scissor box (x, y from the bottom, width, height) of a clip rect in points.
std::array<GLint, 4> scissor_box(ScreenSize size, float pixels_per_point, const Rect& clip);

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

    void clear_screen(ScreenSize size, std::array<float, 4> colour) const;

    // Texture updates in order, the meshes in order, then the frees.
    void paint_frame(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes,
                     const TextureChanges& changes);
    void paint_clipped_meshes(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes);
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
    void apply_clip_rect(ScreenSize size, float pixels_per_point, const Rect& clip);
    bool bind_mesh_texture(TextureId id);
    // The frame's vertices and indices, gathered by paint_clipped_meshes, into the two buffers.
    void upload_frame_buffers();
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
    FrameStats stats_;
};

}  // namespace quorvane::paint::gl
