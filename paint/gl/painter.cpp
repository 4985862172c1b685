/*
 * Paints lists of clipped triangle meshes and callbacks through OpenGL, either as whole frames or
 * by repainting just the changed boxes of a picture that is kept between frames. A frame's meshes
 * are gathered into shared vertex and index lists and split into runs by the shader and blending
 * they need, then uploaded together and drawn under each entry's scissor. The kept-picture path
 * adds damage tracking, moved rows and culling per box. Members mirror the current program and
 * blending state, so prepare_painting has to run before drawing and after foreign GL calls. GL
 * objects live until destroy() is called.
 */
#include "paint/gl/painter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "paint/log.h"

namespace quorvane::paint::gl {

namespace {

constexpr std::string_view kTarget = "paint_gl";

// glGetString returns null on failure, and a std::string must not be built from null, so a failed
// query reads as an empty string.
std::string gl_string(const GlContext& gl, GLenum name) {
    const GLubyte* s = gl.fn.glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

std::string texture_id_text(TextureId id) {
    return fmt::format("{}({})", id.kind == TextureId::Kind::Managed ? "Managed" : "User", id.id);
}

GLint filter(FilterMode mode) { return mode == FilterMode::Nearest ? kNearest : kLinear; }

// GL folds two choices into one value: the filter within a mipmap level comes from minification,
// the one between levels from mipmap. Linear minification with a Nearest mipmap gives
// kLinearMipmapNearest. With no mipmap the plain filter is needed, because a mipmap filter on a
// texture without its levels makes the texture incomplete.
GLint min_filter(FilterMode minification, std::optional<FilterMode> mipmap) {
    if (!mipmap) return filter(minification);
    if (minification == FilterMode::Nearest)
        return *mipmap == FilterMode::Nearest ? kNearestMipmapNearest : kNearestMipmapLinear;
    return *mipmap == FilterMode::Nearest ? kLinearMipmapNearest : kLinearMipmapLinear;
}

GLint wrap(WrapMode mode) {
    switch (mode) {
        case WrapMode::ClampToEdge: return kClampToEdge;
        case WrapMode::Repeat: return kRepeat;
        case WrapMode::MirroredRepeat: return kMirroredRepeat;
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return kClampToEdge;
}

}  // namespace

// The scissor test limits glClear as well as drawing, so it goes off first to reach the whole
// screen. It stays off afterwards.
void clear_screen(const GlContext& gl, ScreenSize size, std::array<float, 4> colour) {
    gl.fn.glDisable(kScissorTest);
    gl.fn.glViewport(0, 0, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]));
    gl.fn.glClearColor(colour[0], colour[1], colour[2], colour[3]);
    gl.fn.glClear(kColorBufferBit);
}

// Turns a clip in points, with y growing downwards, into GL's x, y, width and height, with y
// growing upwards. On a screen of 100 by 80 pixels at 2 pixels per point, the clip from (10, 5) to
// (30, 20) has pixel edges 20, 10, 60 and 40 and yields {20, 40, 40, 30}.
std::array<GLint, 4> scissor_box(ScreenSize size, float p, const Rect& clip) {
    auto width = static_cast<std::int32_t>(size[0]);
    auto height = static_cast<std::int32_t>(size[1]);
    std::int32_t x0 = std::clamp(round_to_pixel(p, clip.min.x), 0, width);
    std::int32_t y0 = std::clamp(round_to_pixel(p, clip.min.y), 0, height);
    // The lower bound is x0 rather than 0, so an inverted clip gives an empty box. A negative
    // width would make glScissor raise an error and keep the previous box.
    std::int32_t x1 = std::clamp(round_to_pixel(p, clip.max.x), x0, width);
    std::int32_t y1 = std::clamp(round_to_pixel(p, clip.max.y), y0, height);
    return {x0, height - y1, x1 - x0, y1 - y0};
}

// Returns the painter, or a message when the context is too old or a GL object cannot be built. A
// missing uniform or attribute is fatal instead, because it means the shader sources and this code
// disagree.
std::variant<std::unique_ptr<Painter>, std::string> Painter::create(std::shared_ptr<GlContext> gl,
                                                                    std::string_view shader_prefix,
                                                                    std::optional<ShaderVersion> shader_version,
                                                                    bool dithering) {
    check_gl_error(*gl, __FILE__, __LINE__, "before Painter::new");
    log_message(LogLevel::Debug, kTarget,
                fmt::format("GL version: {}, renderer: {}, vendor: {}", gl_string(*gl, kVersion),
                            gl_string(*gl, kRenderer), gl_string(*gl, kVendor)));
    if (gl->major < 2) return std::string("vellix_ogl requires opengl 2.0+. ");

    std::unique_ptr<Painter> p(new Painter());
    // make_white_program reads gl_ and srgb_texture_formats_ from the painter, so both must be set
    // before it is called.
    p->gl_ = gl;
    GLint max_side = 0;
    gl->fn.glGetIntegerv(kMaxTextureSize, &max_side);
    // A negative answer would become a huge limit when cast to size_t, so it is raised to 0 first.
    p->max_texture_side_ = static_cast<std::size_t>(std::max(max_side, 0));
    const std::string renderer = gl_string(*gl, kRenderer);
    p->software_renderer_ = renderer.starts_with("llvmpipe") || renderer.starts_with("softpipe");
    p->dithering_ = dithering;

    p->shader_version_ = shader_version ? *shader_version : detect_shader_version(*gl);
    p->es100_dialect_ = p->shader_version_ == ShaderVersion::Es100;
    // One pass over the extensions sets two flags: GL_EXT_texture_sRGB sets only the first, while
    // GL_ARB_framebuffer_sRGB sets both.
    bool any_srgb = false, framebuffer_srgb = false;
    for (const std::string& e : gl->extensions) {
        if (e.find("sRGB") != std::string::npos) any_srgb = true;
        if (e.ends_with("ARB_framebuffer_sRGB")) framebuffer_srgb = true;
    }
    p->srgb_texture_formats_ = p->shader_version_ == ShaderVersion::Es300 || any_srgb;
    p->has_framebuffer_srgb_ = framebuffer_srgb;
    log_message(LogLevel::Debug, kTarget,
                fmt::format("Shader header: {}; sRGB textures: {}; framebuffer sRGB: {}",
                            shader_header(p->shader_version_), p->srgb_texture_formats_, framebuffer_srgb));

    ShaderHeader header = choose_shader_header(p->shader_version_, gl->major, gl->minor);
    GlBuildResult vertex = build_shader(*gl, kVertexShader, assemble_vertex_source(header, shader_prefix));
    if (auto* error = std::get_if<std::string>(&vertex)) return *error;
    GLuint vs = std::get<GLuint>(vertex);
    GlBuildResult fragment = build_shader(
        *gl, kFragmentShader, assemble_fragment_source(header, shader_prefix, dithering, p->srgb_texture_formats_));
    // Shader names are plain numbers with no owner, so an early return has to delete the shaders
    // built before it.
    if (auto* error = std::get_if<std::string>(&fragment)) {
        gl->fn.glDeleteShader(vs);
        return *error;
    }
    GLuint fs = std::get<GLuint>(fragment);
    GlBuildResult program = build_program(*gl, vs, fs);
    if (auto* error = std::get_if<std::string>(&program)) {
        gl->fn.glDeleteShader(vs);
        gl->fn.glDeleteShader(fs);
        return *error;
    }
    p->program_ = std::get<GLuint>(program);
    // The linked program keeps its own executable, so the shaders can go. They are detached first
    // because GL merely marks an attached shader for deletion.
    gl->fn.glDetachShader(p->program_, vs);
    gl->fn.glDetachShader(p->program_, fs);
    gl->fn.glDeleteShader(vs);
    gl->fn.glDeleteShader(fs);

    // This program is optional: if it cannot be built, white_program_ stays 0 and the main program
    // draws everything.
    p->make_white_program(header, shader_prefix, dithering);
    p->u_screen_size_ = gl->fn.glGetUniformLocation(p->program_, "u_screen_size");
    p->u_sampler_ = gl->fn.glGetUniformLocation(p->program_, "u_sampler");
    if (p->u_screen_size_ < 0 || p->u_sampler_ < 0) paint_fatal("the painter's shaders lack a uniform");
    // A location found here does more than feed the shader: prepare_painting then blends with the
    // shader's second colour output. If the uniform is absent the member stays empty and blending
    // uses the source alpha.
    if (header.lcd) {
        GLint location = gl->fn.glGetUniformLocation(p->program_, "u_glyph_atlas");
        if (location >= 0) p->u_glyph_atlas_ = location;
    }

    gl->fn.glGenBuffers(1, &p->vertex_buffer_);
    if (p->vertex_buffer_ == 0) {
        gl->fn.glDeleteProgram(p->program_);
        // Keeps the destructor from warning about a painter that was never handed out.
        p->destroyed_ = true;
        return std::string("Unable to create Buffer object");
    }
    GLint a_pos = gl->fn.glGetAttribLocation(p->program_, "a_pos");
    GLint a_tc = gl->fn.glGetAttribLocation(p->program_, "a_tc");
    GLint a_srgba = gl->fn.glGetAttribLocation(p->program_, "a_srgba");
    if (a_pos < 0 || a_tc < 0 || a_srgba < 0) paint_fatal("the painter's shaders lack an attribute");
    // One vertex array feeds both programs, but linking gives each program its own attribute
    // locations, so those they share must turn out equal.
    if (p->white_program_ && (gl->fn.glGetAttribLocation(p->white_program_, "a_pos") != a_pos ||
                              gl->fn.glGetAttribLocation(p->white_program_, "a_srgba") != a_srgba)) {
        // It could not share the vertex array's attributes.
        gl->fn.glDeleteProgram(p->white_program_);
        p->white_program_ = 0;
    }
    // The offsets below fix the layout of Vertex: two floats of position at byte 0, two floats of
    // texture coordinates at 8, four colour bytes at 16. A change to Vertex has to be matched
    // here.
    constexpr GLsizei stride = sizeof(Vertex);
    p->vertex_array_ = VertexArray(*gl, p->vertex_buffer_,
                                   {
                                       {static_cast<GLuint>(a_pos), 2, kFloat, false, stride, 0},
                                       {static_cast<GLuint>(a_tc), 2, kFloat, false, stride, 8},
                                       {static_cast<GLuint>(a_srgba), 4, kUnsignedByte, false, stride, 16},
                                   });
    gl->fn.glGenBuffers(1, &p->element_buffer_);
    if (p->element_buffer_ == 0) {
        gl->fn.glDeleteProgram(p->program_);
        gl->fn.glDeleteBuffers(1, &p->vertex_buffer_);
        p->destroyed_ = true;
        return std::string("Unable to create Buffer object");
    }
    check_gl_error(*gl, __FILE__, __LINE__, "after Painter::new");
    return p;
}

// Builds the variant of the main program used for triangles that lie on the atlas's white texel. A
// failed step returns quietly with white_program_ at 0, which is tested before the program is
// used.
void Painter::make_white_program(const ShaderHeader& header, std::string_view prefix, bool dithering) {
    const GlContext& gl = *gl_;
    // Only the fragment shader gets this define; the vertex shader is built from the same source
    // as the main program's.
    const std::string white_prefix = "#define WHITE_TEXEL 1\n" + std::string(prefix);
    GlBuildResult vertex = build_shader(gl, kVertexShader, assemble_vertex_source(header, prefix));
    if (!std::holds_alternative<GLuint>(vertex)) return;
    GLuint vs = std::get<GLuint>(vertex);
    GlBuildResult fragment = build_shader(
        gl, kFragmentShader, assemble_fragment_source(header, white_prefix, dithering, srgb_texture_formats_));
    if (!std::holds_alternative<GLuint>(fragment)) {
        gl.fn.glDeleteShader(vs);
        return;
    }
    GLuint fs = std::get<GLuint>(fragment);
    GlBuildResult program = build_program(gl, vs, fs);
    if (std::holds_alternative<GLuint>(program)) {
        white_program_ = std::get<GLuint>(program);
        gl.fn.glDetachShader(white_program_, vs);
        gl.fn.glDetachShader(white_program_, fs);
        u_white_screen_size_ = gl.fn.glGetUniformLocation(white_program_, "u_screen_size");
        // Without its screen size the program could not place vertices, so this counts as a failed
        // build.
        if (u_white_screen_size_ < 0) {
            gl.fn.glDeleteProgram(white_program_);
            white_program_ = 0;
        }
    }
    // Reached whether or not linking worked. After a success the shaders are already detached, so
    // they go at once.
    gl.fn.glDeleteShader(vs);
    gl.fn.glDeleteShader(fs);
}

// Frees no GL objects. Those calls need a current context, so destroy() has to be called while
// there is one.
Painter::~Painter() {
    if (!destroyed_)
        log_message(LogLevel::Warn, kTarget,
                    "The painter was dropped without calling destroy(); its GL resources leak");
}

// Stops the process in release builds too, unlike assert, since GL names used after destroy() may
// by then belong to other objects.
void Painter::assert_live(const char* what) const {
    if (destroyed_) {
        std::fprintf(stderr, "%s: the painter has already been destroyed\n", what);
        std::abort();
    }
}

std::optional<GLuint> Painter::texture_name(TextureId id) const {
    auto it = textures_.find(id);
    if (it == textures_.end()) return std::nullopt;
    return it->second;
}

void Painter::clear_screen(ScreenSize size, std::array<float, 4> colour) const {
    gl::clear_screen(*gl_, size, colour);
}

// Sets the GL state that drawing depends on instead of relying on what was there. It runs at the
// start of a frame and again after each callback that was given its viewport, and it brings
// blending_ and white_current_ back in step with GL.
void Painter::prepare_painting(ScreenSize size, float pixels_per_point) {
    const GlFunctions& f = gl_->fn;
    f.glEnable(kScissorTest);
    f.glDisable(kCullFace);
    f.glDisable(kDepthTest);
    f.glColorMask(1, 1, 1, 1);
    f.glEnable(kBlend);
    blending_ = true;
    f.glBlendEquationSeparate(kFuncAdd, kFuncAdd);
    // Colours carry premultiplied alpha, hence the source factor of one. With the glyph atlas
    // uniform, each colour channel has its own coverage from the shader's second output. Alpha
    // accumulates: a source of 0.5 over a stored 0.5 gives 0.5 * 0.5 + 0.5 = 0.75.
    f.glBlendFuncSeparate(kOne, u_glyph_atlas_ ? kOneMinusSrc1Color : kOneMinusSrcAlpha, kOneMinusDstAlpha, kOne);
    // With this off, GL stores the shader's output as it is instead of converting it from linear
    // to sRGB.
    if (has_framebuffer_srgb_) f.glDisable(kFramebufferSrgb);
    f.glViewport(0, 0, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]));
    // Uniforms are written to the program in use, so each program needs its own copy of the size.
    // It is in points: 1600 pixels at 2 pixels per point is 800. The main program is set last and
    // so stays current, which white_current_ records.
    if (white_program_) {
        f.glUseProgram(white_program_);
        f.glUniform2f(u_white_screen_size_, static_cast<float>(size[0]) / pixels_per_point,
                      static_cast<float>(size[1]) / pixels_per_point);
    }
    f.glUseProgram(program_);
    white_current_ = false;
    f.glUniform2f(u_screen_size_, static_cast<float>(size[0]) / pixels_per_point,
                  static_cast<float>(size[1]) / pixels_per_point);
    // Sampler 0 reads texture unit 0, which the next line makes active, so later glBindTexture
    // calls reach it.
    f.glUniform1i(u_sampler_, 0);
    f.glActiveTexture(kTexture0);
    vertex_array_.bind(*gl_);
    // A vertex array object holds the element buffer binding, so this has to follow the bind
    // above. upload_frame_buffers relies on it and does not bind the element buffer itself.
    f.glBindBuffer(kElementArrayBuffer, element_buffer_);
}

// Paints a whole frame without using the kept picture. Texture updates come before the meshes that
// may sample them, and frees come after, since a mesh of this frame may still use a texture that
// is being freed.
void Painter::paint_frame(ScreenSize size, float pixels_per_point, std::span<const ClippedMesh> meshes,
                          const TextureChanges& changes) {
    stats_ = {};
    // This frame bypasses the damage tracker, so the next retained frame must not be compared with
    // what the tracker last saw.
    damage_.forget();
    for (const auto& [id, update] : changes.updates) apply_texture_update(id, update);
    paint_clipped_meshes(size, pixels_per_point, meshes);
    for (TextureId id : changes.frees) delete_texture(id);
}

// Returns false when the texture is unknown, and the caller then skips the drawing. The main
// program must be current, because glUniform1i writes to whichever program is in use.
bool Painter::bind_mesh_texture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) {
        log_message(LogLevel::Warn, kTarget, "Failed to find texture " + texture_id_text(id));
        return false;
    }
    gl_->fn.glBindTexture(kTexture2D, it->second);
    if (u_glyph_atlas_) gl_->fn.glUniform1i(*u_glyph_atlas_, id == TextureId::managed(0) ? 1 : 0);
    return true;
}

namespace {

// Opaque triangles are drawn without blending only in runs that cover at least this many square
// points: a smaller run saves less than the extra draw call costs.
constexpr float kOpaqueRunArea = 400.0f;

// The side of the square cells, in pixels, in which a partial frame's stretches find overlaps.
constexpr std::int32_t kStretchCell = 4;

// The two triangles of six indices are one rectangle, which holds every pixel of `box`: each has
// three of its corners and leaves out the corner opposite the other's.
bool fills_box(const std::vector<Vertex>& vertices, const std::uint32_t* indices, float p, const PixelBox& box) {
    std::array<const Vertex*, 6> corners;
    for (int i = 0; i < 6; ++i) corners[i] = &vertices[indices[i]];
    // The result is empty when the six corners do not form one rectangle, and the test below then
    // fails.
    const std::optional<Rect> bounds = quad_rectangle(corners);
    // Bounds are in points, the box in pixels. At 1.5 pixels per point, a rectangle from 10 to 50
    // points spans pixels 15 to 75, so it fills a box from 16 to 75 but not one from 14 to 75.
    return bounds && bounds->min.x * p <= static_cast<float>(box.x0) &&
           bounds->min.y * p <= static_cast<float>(box.y0) && bounds->max.x * p >= static_cast<float>(box.x1) &&
           bounds->max.y * p >= static_cast<float>(box.y1);
}

float triangle_area(const Vertex& a, const Vertex& b, const Vertex& c) {
    // Half the cross product of two edges, made positive because triangles may wind either way.
    // The corners (0, 0), (40, 0) and (0, 20) give 400, just enough for a run to keep its own draw
    // call.
    return 0.5f * std::abs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y));
}

}  // namespace

// Collects the frame's geometry and cuts it into runs that each need one shader and one blending
// state. Both entry_runs_ and entry_offsets_ get one element per entry, even for callbacks, empty
// meshes and skipped ones, so that later code can index them by entry number. With boxes given,
// meshes that touch none of them are left out.
void Painter::gather_frame(std::span<const ClippedMesh> meshes, const std::vector<PixelBox>* boxes) {
    frame_vertices_.clear();
    frame_indices_.clear();
    runs_.clear();
    entry_runs_.clear();
    entry_offsets_.clear();
    const WhiteTexel white = white_texel();
    for (const ClippedMesh& entry : meshes) {
        const std::size_t first_run = runs_.size();
        entry_offsets_.push_back(frame_indices_.size());
        const auto* mesh = std::get_if<Mesh>(&entry.content);
        // The loop adds exactly one element to entry_runs_ for each entry, so its size is the
        // number of the current entry.
        const std::size_t e = entry_runs_.size();
        const auto outside = [&] {
            if (!boxes) return false;
            const std::vector<PixelBox>& entry_boxes = damage_.entry_boxes();
            // An entry with no recorded box is kept: drawing too much is harmless, while dropping
            // it would lose part of the picture.
            if (e >= entry_boxes.size()) return false;
            return std::none_of(boxes->begin(), boxes->end(),
                                [&](const PixelBox& b) { return entry_boxes[e].intersects(b); });
        };
        if (!mesh || mesh->indices.empty() || outside()) {
            entry_runs_.push_back({first_run, first_run});
            continue;
        }
        auto base = static_cast<std::uint32_t>(frame_vertices_.size());
        const std::size_t offset = frame_indices_.size();
        frame_vertices_.insert(frame_vertices_.end(), mesh->vertices.begin(), mesh->vertices.end());
        // If the meshes before it brought 4 vertices, index 2 of this mesh becomes 6.
        for (std::uint32_t i : mesh->indices) frame_indices_.push_back(i + base);
        const std::size_t triangles = mesh->indices.size() / 3;
        // The white texel exists in the atlas alone, so a mesh with another texture, or one met
        // before the texel is known, stays one textured run.
        if (mesh->texture != TextureId::managed(0) || !white.known()) {
            runs_.push_back({offset, mesh->indices.size(), RunKind::Textured});
            entry_runs_.push_back({first_run, runs_.size()});
            continue;
        }
        // Runs of triangles of one kind: sampling more of the atlas than its white texel, over the
        // white texel only, or over it at full alpha (opaque). A run of the last two kinds too small
        // to pay for its draw call joins the first kind, which draws anything correctly.
        const auto& v = mesh->vertices;
        const auto& ix = mesh->indices;
        const auto kind_at = [&](std::size_t k) {
            const Vertex& a = v[ix[3 * k]];
            const Vertex& b = v[ix[3 * k + 1]];
            const Vertex& c = v[ix[3 * k + 2]];
            // Without the white program, a translucent triangle over the white texel gains nothing
            // from a run of its own. An opaque one still does, as it can be drawn with blending
            // off.
            if (!white_program_ && !(a.colour.a == 255 && b.colour.a == 255 && c.colour.a == 255))
                return RunKind::Textured;
            if (!white.holds(a, b, c)) return RunKind::Textured;
            if (a.colour.a == 255 && b.colour.a == 255 && c.colour.a == 255) return RunKind::Opaque;
            return RunKind::White;
        };
        std::size_t t = 0;
        while (t < triangles) {
            const RunKind kind = kind_at(t);
            std::size_t u = t;
            float area = 0;
            // The first pass tests triangle t against its own kind, so u moves at least one step
            // and the outer loop ends.
            while (u < triangles && kind_at(u) == kind) {
                if (kind != RunKind::Textured) area += triangle_area(v[ix[3 * u]], v[ix[3 * u + 1]], v[ix[3 * u + 2]]);
                ++u;
            }
            const RunKind drawn = kind != RunKind::Textured && area < kOpaqueRunArea ? RunKind::Textured : kind;
            // Runs join only within one entry, because the next entry may have another clip or
            // texture. A textured run of 10 triangles, a small white one of 2 and a textured one
            // of 5 end up as a single run of 51 indices.
            if (runs_.size() > first_run && runs_.back().kind == drawn) {
                runs_.back().count += 3 * (u - t);
            } else {
                runs_.push_back({offset + 3 * t, 3 * (u - t), drawn});
            }
            t = u;
        }
        entry_runs_.push_back({first_run, runs_.size()});
    }
}

// Draws the whole list and leaves the scissor test off and the buffers unbound. Texture changes
// are not handled here; paint_frame wraps them around this call.
void Painter::paint_clipped_meshes(ScreenSize size, float p, std::span<const ClippedMesh> meshes) {
    assert_live("paint_clipped_meshes");
    // Every mesh of the frame goes up in one vertex and one index upload; each mesh's indices are
    // moved by the number of vertices before it.
    gather_frame(meshes);
    prepare_painting(size, p);
    // Must follow prepare_painting, which binds the element buffer that this fills.
    upload_frame_buffers();
    draw_entries(size, p, meshes, nullptr, {});
    vertex_array_.unbind(*gl_);
    gl_->fn.glBindBuffer(kElementArrayBuffer, 0);
    gl_->fn.glDisable(kScissorTest);
}

// Draws entries in list order, since later ones lie over earlier ones. With an area, the scissor
// is cut to it and meshes that miss it are skipped. The runs point into frame_indices_, so that
// list, not the culled one, has to be in the element buffer.
void Painter::draw_entries(ScreenSize size, float p, std::span<const ClippedMesh> meshes, const PixelBox* area,
                           std::span<const PixelBox> entry_boxes) {
    const GlFunctions& f = gl_->fn;
    const auto height = static_cast<std::int32_t>(size[1]);
    const auto scissor = [&](const Rect& clip) {
        // The box counts rows from the bottom, the area from the top. On a screen 80 pixels high,
        // {20, 40, 40, 30} becomes the box from (20, 10) to (60, 40).
        std::array<GLint, 4> box = scissor_box(size, p, clip);
        if (area) {
            // The clip's box, top-down, cut to the area.
            PixelBox clip_box{box[0], height - box[1] - box[3], box[0] + box[2], height - box[1]};
            PixelBox cut = clip_box.intersection(*area);
            box = {cut.x0, height - cut.y1, cut.x1 - cut.x0, cut.y1 - cut.y0};
        }
        f.glScissor(box[0], box[1], box[2], box[3]);
    };
    for (std::size_t e = 0; e < meshes.size(); ++e) {
        const ClippedMesh& entry = meshes[e];
        if (const auto* mesh = std::get_if<Mesh>(&entry.content)) {
            if (mesh->indices.empty()) continue;
            if (area && e < entry_boxes.size() && !entry_boxes[e].intersects(*area)) continue;
            scissor(entry.clip);
            // The texture's uniform belongs to the main program.
            if (white_current_) {
                f.glUseProgram(program_);
                white_current_ = false;
            }
            if (!bind_mesh_texture(mesh->texture)) continue;
            for (std::size_t r = entry_runs_[e][0]; r < entry_runs_[e][1]; ++r)
                draw_run(runs_[r].kind, runs_[r].offset, runs_[r].count);
            continue;
        }
        const auto& callback = std::get<RenderCallback>(entry.content);
        // A callback may call paint_mesh, which sets a uniform of the main program and draws with
        // it, so that program must be current whatever drew last.
        if (white_current_) {
            f.glUseProgram(program_);
            white_current_ = false;
        }
        scissor(entry.clip);
        // Written as a negated test so that a rectangle with a NaN corner is skipped along with an
        // empty one.
        if (!(callback.rect.max.x > callback.rect.min.x && callback.rect.max.y > callback.rect.min.y)) continue;
        PixelViewport v = PixelViewport::from_points(callback.rect, p, size);
        f.glViewport(v.left, v.from_bottom, v.width, v.height);
        // dynamic_cast turns a null pointer or another callback type into null, so both end in the
        // warning below, as does a CallbackFn with no function.
        if (auto* fn = dynamic_cast<CallbackFn*>(callback.callback.get()); fn && fn->function) {
            fn->function(CallbackInfo{callback.rect, entry.clip, p, size}, *this);
        } else {
            log_message(LogLevel::Warn, kTarget,
                        "Warning: Unsupported render callback. Expected vellix_ogl::CallbackFn");
        }
        // The callback may have changed any GL state, and the viewport was moved to its rectangle
        // above, so the full setup runs again.
        prepare_painting(size, p);
        // A callback that painted meshes of its own replaced the buffers' contents.
        if (!frame_buffers_current_) upload_frame_buffers();
    }
}

// Tells whether a clear gives the same pixels as drawing a flat opaque rectangle. Without
// dithering it does. With dithering it needs eight-bit channels: a shift of 0.4 steps around 100
// still rounds to 100, but on a ten-bit target it is about 1.6 steps and would show. The answer is
// worked out once and kept.
bool Painter::clears_for_rectangles() {
    if (!clears_for_rectangles_) {
        bool eight = retain_in_ == RetainIn::OwnFramebuffer;  // its texture is RGBA8
        if (!eight && dithering_) {
            // Known in compatibility contexts only; a core context reports an error and leaves 0.
            GLint bits[3] = {0, 0, 0};
            gl_->fn.glGetIntegerv(kRedBits, &bits[0]);
            gl_->fn.glGetIntegerv(kGreenBits, &bits[1]);
            gl_->fn.glGetIntegerv(kBlueBits, &bits[2]);
            // Removes the error a core context raises for these queries, so that a later check
            // does not blame it on other calls.
            take_gl_errors(gl_->fn);
            eight = bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
        }
        clears_for_rectangles_ = eight || !dithering_;
    }
    return *clears_for_rectangles_;
}

// Finds an opaque rectangle that covers at least half of the box and returns the part of the box
// it covers. Later matches replace earlier ones, as the last one painted hides the most. Entry
// tables and tracker triangles must match in size, which cull_to_boxes checks before calling.
std::optional<PixelBox> Painter::find_cover(float p, std::span<const ClippedMesh> meshes, const PixelBox& box) const {
    const std::vector<PixelBox>& entry_boxes = damage_.entry_boxes();
    std::optional<PixelBox> best;
    const std::int64_t least = box.area() / 2;
    for (std::size_t e = 0; e < meshes.size(); ++e) {
        if (!entry_boxes[e].intersects(box)) continue;
        const PixelBox cut = clip_pixel_box(meshes[e].clip, p).intersection(box);
        if (cut.area() < least) continue;
        const std::span<const DamageTracker::Triangle> triangles = damage_.triangles_of(e);
        for (std::size_t r = entry_runs_[e][0]; r < entry_runs_[e][1]; ++r) {
            const Run& run = runs_[r];
            if (run.kind != RunKind::Opaque) continue;
            // Run offsets count from the start of the frame, the tracker's triangles from the
            // start of the entry. For an entry at offset 300, a run at 312 begins with triangle 4.
            const std::size_t first = (run.offset - entry_offsets_[e]) / 3, end = first + run.count / 3;
            // A rectangle takes two neighbouring triangles of the same run, so the last triangle
            // cannot start one, and fills_box never reads past the run.
            for (std::size_t t = first; t + 1 < end; ++t) {
                const Rect& b = triangles[t].bounds;
                // The pixels wholly inside its bounds, within the clip and the box.
                const PixelBox inside = PixelBox{static_cast<std::int32_t>(std::ceil(b.min.x * p)),
                                                 static_cast<std::int32_t>(std::ceil(b.min.y * p)),
                                                 static_cast<std::int32_t>(std::floor(b.max.x * p)),
                                                 static_cast<std::int32_t>(std::floor(b.max.y * p))}
                                            .intersection(cut);
                // A triangle that is half of a rectangle has the same bounds as the whole, so this
                // is a cheap first test. fills_box then confirms that the next triangle supplies
                // the other half.
                if (inside.area() < least) continue;
                if (!fills_box(frame_vertices_, frame_indices_.data() + run.offset + 3 * (t - first), p, inside))
                    continue;
                best = inside;
            }
        }
    }
    return best;
}

// Works out, for each box, the fewest triangles and draws that repaint it, filling
// culled_indices_, draws_ and parts_. Vertices are not copied; the new indices still point into
// frame_vertices_. Returns false when the frame cannot be culled, and the caller then uses
// draw_entries for each box.
bool Painter::cull_to_boxes(float p, std::span<const ClippedMesh> meshes, std::span<const PixelBox> boxes) {
    culled_indices_.clear();
    draws_.clear();
    parts_.clear();
    const std::vector<PixelBox>& entry_boxes = damage_.entry_boxes();
    // The loops below index these tables by entry without further checks, so their sizes have to
    // agree.
    if (damage_.entry_count() != meshes.size() || entry_boxes.size() != meshes.size() ||
        entry_offsets_.size() != meshes.size() || entry_runs_.size() != meshes.size())
        return false;
    for (std::size_t e = 0; e < meshes.size(); ++e) {
        const auto* mesh = std::get_if<Mesh>(&meshes[e].content);
        // What a callback paints is unknown here, so a frame with one cannot be culled.
        if (!mesh) return false;
        if (mesh->indices.size() % 3 != 0 || damage_.triangles_of(e).size() != mesh->indices.size() / 3)
            return false;
    }
    // A box mostly under one opaque rectangle is cut in two: the part under it, where what was
    // painted before it cannot show, and the strips around that part.
    part_boxes_.clear();
    for (const PixelBox& box : boxes) {
        const std::optional<PixelBox> under = find_cover(p, meshes, box);
        if (!under) {
            part_boxes_.push_back(box);
            continue;
        }
        // The pieces neither overlap nor leave gaps. In a box from (0, 0) to (100, 100), a cover
        // from (10, 20) to (90, 80) takes 4800 pixels, the strips above and below 2000 each, and
        // those at the sides 600 each: 10000 in all. Where the cover reaches an edge of the box,
        // the empty strip is dropped.
        const PixelBox& c = *under;
        for (const PixelBox& part : {c, PixelBox{box.x0, box.y0, box.x1, c.y0}, PixelBox{box.x0, c.y1, box.x1, box.y1},
                                     PixelBox{box.x0, c.y0, c.x0, c.y1}, PixelBox{c.x1, c.y0, box.x1, c.y1}})
            if (!part.is_empty()) part_boxes_.push_back(part);
    }
    const WhiteTexel white = white_texel();
    // Over the atlas, the triangles over its white texel only are drawn by the program that
    // samples nothing, those that sample it by the other. Within an entry they are taken in
    // stretches: in each, the first kind before the second, which changes nothing where no
    // triangle of the second kind comes before one of the first that it overlaps; a triangle
    // over the white texel that would overlap one sampling before it starts a new stretch.
    std::int32_t right = 0, bottom = 0;
    for (const PixelBox& box : part_boxes_) {
        right = std::max(right, box.x1);
        bottom = std::max(bottom, box.y1);
    }
    // Rounded up so that a partly used cell counts: 10 pixels need (10 + 3) / 4 = 3 columns.
    const std::int32_t columns = (right + kStretchCell - 1) / kStretchCell;
    const std::int32_t rows = (bottom + kStretchCell - 1) / kStretchCell;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    // The grid only grows and is not cleared between frames. Old marks do no harm, as they carry
    // the numbers of earlier stretches.
    if (stretch_cells_.size() < cells) stretch_cells_.resize(cells, 0);
    // A cell holds the stretch that last sampled in it.
    const auto cells_of = [&](const PixelBox& b, auto&& visit) {
        // The far edges of a box are exclusive, hence the minus one: rows 4 to 8 touch cell row 1
        // alone, since 4 / 4 and 7 / 4 are both 1. The walk stops as soon as visit returns true.
        for (std::int32_t y = b.y0 / kStretchCell; y <= (b.y1 - 1) / kStretchCell; ++y)
            for (std::int32_t x = b.x0 / kStretchCell; x <= (b.x1 - 1) / kStretchCell; ++x)
                if (visit(stretch_cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                                         static_cast<std::size_t>(x)]))
                    return true;
        return false;
    };
    const auto next_stretch = [&] {
        // When the counter wraps around, old marks could match new stretches, so the grid is
        // wiped. Numbering resumes at 1 because 0 marks a cell that nothing has sampled in.
        if (++stretch_ == 0) {
            std::fill(stretch_cells_.begin(), stretch_cells_.end(), 0);
            stretch_ = 1;
        }
    };
    for (const PixelBox& box : part_boxes_) {
        Part part;
        part.box = box;
        part.first_draw = draws_.size();
        // Where this part's indices begin. A rectangle that covers the part cuts the list back to
        // here.
        const std::size_t box_indices = culled_indices_.size();
        for (std::size_t e = 0; e < meshes.size(); ++e) {
            if (!entry_boxes[e].intersects(box)) continue;
            // What the scissor lets through: the entry's clip within the box.
            const PixelBox cut = clip_pixel_box(meshes[e].clip, p).intersection(box);
            if (cut.is_empty()) continue;
            const float x0 = static_cast<float>(cut.x0), x1 = static_cast<float>(cut.x1);
            const float y0 = static_cast<float>(cut.y0), y1 = static_cast<float>(cut.y1);
            const std::span<const DamageTracker::Triangle> triangles = damage_.triangles_of(e);
            // A rectangle can hide all that came before it in the box only if this entry's clip
            // lets the whole box through.
            const bool whole_box = cut == box;
            const TextureId mesh_texture = std::get<Mesh>(meshes[e].content).texture;
            // Entries cut by the scissor to the same pixels and drawn from the same texture go in
            // one call.
            const auto add_draw = [&](RunKind kind, std::size_t offset) {
                // Nothing was added since offset, so there is no draw to record.
                if (culled_indices_.size() == offset) return;
                if (draws_.size() > part.first_draw && draws_.back().kind == kind &&
                    draws_.back().offset + draws_.back().count == offset &&
                    (draws_.back().entry == e || (draws_.back().cut == cut && draws_.back().texture == mesh_texture))) {
                    draws_.back().count += culled_indices_.size() - offset;
                } else {
                    draws_.push_back({e, offset, culled_indices_.size() - offset, kind, cut, mesh_texture});
                }
            };
            // Appends the waiting triangles, white ones first, and starts a new stretch. It also
            // runs before a run that is drawn directly and at the end of an entry, so the lists
            // hold triangles of one entry only.
            const auto end_stretch = [&] {
                for (auto [kind, list] :
                     {std::pair{RunKind::White, &stretch_white_}, std::pair{RunKind::Textured, &stretch_textured_}}) {
                    const std::size_t offset = culled_indices_.size();
                    culled_indices_.insert(culled_indices_.end(), list->begin(), list->end());
                    add_draw(kind, offset);
                    list->clear();
                }
                next_stretch();
            };
            // Sorting triangles by kind pays only where two programs can share the work: over the
            // atlas, with its white texel known and the white program built.
            const bool in_stretches = mesh_texture == TextureId::managed(0) && white.known() && white_program_ != 0;
            for (std::size_t r = entry_runs_[e][0]; r < entry_runs_[e][1]; ++r) {
                const Run& run = runs_[r];
                const std::size_t first = (run.offset - entry_offsets_[e]) / 3, end = first + run.count / 3;
                if (in_stretches && run.kind != RunKind::Opaque) {
                    for (std::size_t t = first; t < end; ++t) {
                        // Its pixels lie within the floor and ceiling of its corners' bounds.
                        const PixelBox reach = triangles[t].pixels.intersection(cut);
                        if (reach.is_empty()) continue;
                        const std::uint32_t* at = frame_indices_.data() + run.offset + 3 * (t - first);
                        // The kind is decided again for each triangle, because gather_frame puts
                        // white runs too small for their own draw call among the textured ones.
                        // Collected over a stretch, they can still go to the white program.
                        if (white.holds(frame_vertices_[at[0]], frame_vertices_[at[1]], frame_vertices_[at[2]])) {
                            // Staying in this stretch would draw the white triangle before the
                            // textured one it should cover. Triangles that merely share a cell
                            // also cause a split, which costs a draw call but leaves the picture
                            // right.
                            if (!stretch_textured_.empty() &&
                                cells_of(reach, [&](std::uint32_t cell) { return cell == stretch_; }))
                                end_stretch();
                            stretch_white_.insert(stretch_white_.end(), at, at + 3);
                        } else {
                            stretch_textured_.insert(stretch_textured_.end(), at, at + 3);
                            // Returning false keeps the walk going, so that all cells within reach
                            // are marked.
                            cells_of(reach, [&](std::uint32_t& cell) {
                                cell = stretch_;
                                return false;
                            });
                        }
                    }
                    continue;
                }
                // The triangles waiting in the lists come before this run in paint order, so they
                // go out first. That lengthens culled_indices_, which is why offset is read
                // afterwards.
                end_stretch();
                std::size_t offset = culled_indices_.size();
                for (std::size_t t = first; t < end; ++t) {
                    if (!triangles[t].pixels.intersects(cut)) continue;
                    const Rect& b = triangles[t].bounds;
                    const std::uint32_t* at = frame_indices_.data() + run.offset + 3 * (t - first);
                    // An opaque rectangle over all of the box hides what came before it there. Of
                    // one colour, it is a clear of the box: its pixels leave the shader as that
                    // colour whatever the dithering, which moves a value by less than half of an
                    // eight-bit step.
                    if (run.kind == RunKind::Opaque && whole_box && t + 1 < end && b.min.x * p <= x0 &&
                        b.max.x * p >= x1 && b.min.y * p <= y0 && b.max.y * p >= y1 &&
                        fills_box(frame_vertices_, at, p, box)) {
                        // Drops what this part has collected so far, from earlier entries as well.
                        // offset has to move back too, or add_draw would count from beyond the end
                        // of the shortened list. An earlier clear is hidden by this rectangle as
                        // well.
                        draws_.resize(part.first_draw);
                        culled_indices_.resize(box_indices);
                        offset = box_indices;
                        // Tells draw_culled that no background can show in this part, so it needs
                        // no clear to the background.
                        part.covered = true;
                        part.clear.reset();
                        const Srgba8 colour = frame_vertices_[at[0]].colour;
                        bool flat = true;
                        for (int k = 1; k < 6; ++k) flat = flat && frame_vertices_[at[k]].colour == colour;
                        if (flat && clears_for_rectangles()) {
                            part.clear = colour;
                            // Steps over the second triangle of the rectangle; the loop's own
                            // increment passes the first. Neither is drawn, as the clear stands in
                            // for both.
                            ++t;
                            continue;
                        }
                    }
                    culled_indices_.insert(culled_indices_.end(), at, at + 3);
                }
                add_draw(run.kind, offset);
            }
            end_stretch();
        }
        part.end_draw = draws_.size();
        parts_.push_back(part);
    }
    return true;
}

// Paints the parts that cull_to_boxes prepared. prepare_painting must have run and culled_indices_
// must be in the element buffer, since the draws' offsets count in that list.
void Painter::draw_culled(ScreenSize size, std::span<const ClippedMesh> meshes,
                          const std::optional<std::array<float, 4>>& background) {
    const GlFunctions& f = gl_->fn;
    const auto height = static_cast<std::int32_t>(size[1]);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        // A part starts from its rectangle's colour if it has one, otherwise from the background.
        // A covered part with no such colour needs neither, because its first triangles paint all
        // of it.
        if (part.clear) {
            const Srgba8 c = *part.clear;
            clear_box(size, part.box,
                      {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                       static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f});
        } else if (background && !part.covered) {
            clear_box(size, part.box, *background);
        }
        // No entry has this number, so the first draw of each part sets the scissor and texture
        // anew. Otherwise it could inherit the scissor of the clear above or of the part before.
        std::size_t entry = meshes.size();
        bool bound = false;
        for (std::size_t d = part.first_draw; d < part.end_draw; ++d) {
            const Draw& draw = draws_[d];
            if (draw.entry != entry) {
                entry = draw.entry;
                const PixelBox& cut = draw.cut;
                f.glScissor(cut.x0, height - cut.y1, cut.x1 - cut.x0, cut.y1 - cut.y0);
                if (white_current_) {
                    f.glUseProgram(program_);
                    white_current_ = false;
                }
                bound = bind_mesh_texture(draw.texture);
            }
            // When the texture is missing, this entry's draws are skipped and the rest of the part
            // goes on.
            if (bound) draw_run(draw.kind, draw.offset, draw.count);
        }
    }
}

// Draws one run from the bound buffers, switching blending and program only when the mirrored
// state differs from what the run needs.
void Painter::draw_run(RunKind kind, std::size_t offset, std::size_t count) {
    const GlFunctions& f = gl_->fn;
    const bool opaque = kind == RunKind::Opaque;
    // Opaque runs want blending off, so equal flags mean a change is due: an opaque run while
    // blending is on, or any other run while it is off.
    if (opaque == blending_) {
        blending_ = !opaque;
        if (blending_)
            f.glEnable(kBlend);
        else
            f.glDisable(kBlend);
    }
    // Opaque runs lie over the white texel too, so they also use the white program when there is
    // one.
    const bool white = kind != RunKind::Textured && white_program_ != 0;
    if (white != white_current_) {
        f.glUseProgram(white ? white_program_ : program_);
        white_current_ = white;
    }
    // With an element buffer bound, GL takes the pointer argument as a byte offset: index 12 is
    // byte 48.
    f.glDrawElements(kTriangles, static_cast<GLsizei>(count), kUnsignedInt,
                     reinterpret_cast<const void*>(offset * sizeof(std::uint32_t)));
    ++stats_.draw_calls;
    stats_.triangles += count / 3;
    if (opaque) ++stats_.opaque_draw_calls;
    if (white) ++stats_.white_draw_calls;
}

// True when the first two triangles of the first entry are one opaque rectangle over the whole
// screen, so clearing to the background would be wasted. It reads the runs, so gather_frame has to
// come first. A first entry left out of a partial frame has no runs and gives false, which only
// costs a clear.
bool Painter::covers_screen(ScreenSize size, float p, std::span<const ClippedMesh> meshes) const {
    if (meshes.empty() || runs_.empty() || entry_runs_.empty()) return false;
    const auto* mesh = std::get_if<Mesh>(&meshes[0].content);
    if (!mesh || mesh->indices.size() < 6 || entry_runs_[0][0] == entry_runs_[0][1] ||
        runs_[entry_runs_[0][0]].kind != RunKind::Opaque || runs_[entry_runs_[0][0]].count < 6)
        return false;
    const PixelBox screen{0, 0, static_cast<std::int32_t>(size[0]), static_cast<std::int32_t>(size[1])};
    if (clip_pixel_box(meshes[0].clip, p).intersection(screen) != screen) return false;
    return fills_box(mesh->vertices, mesh->indices.data(), p, screen);
}

// Makes the framebuffer that holds the kept picture, or resizes its texture. A failure is
// remembered in retained_unavailable_, so it is not tried again each frame and later frames are
// painted whole.
bool Painter::make_retained_target(ScreenSize size) {
    const GlFunctions& f = gl_->fn;
    if (retained_unavailable_) return false;
    if (retained_framebuffer_ && retained_size_ == size) return true;
    // Function pointers are null where the driver does not offer them, so they are tested before
    // any is called.
    if (!f.glGenFramebuffers || !f.glBindFramebuffer || !f.glFramebufferTexture2D || !f.glCheckFramebufferStatus ||
        !f.glDeleteFramebuffers || !f.glBlitFramebuffer) {
        retained_unavailable_ = true;
        return false;
    }
    if (!retained_framebuffer_) {
        f.glGenFramebuffers(1, &retained_framebuffer_);
        f.glGenTextures(1, &retained_texture_);
    }
    // The caller's draw framebuffer is put back below, whether or not the new one turns out
    // complete.
    GLint previous = 0;
    f.glGetIntegerv(kDrawFramebufferBinding, &previous);
    f.glBindTexture(kTexture2D, retained_texture_);
    f.glTexParameteri(kTexture2D, kTextureMagFilter, kNearest);
    // The default minification filter expects mipmap levels, which this texture does not have.
    f.glTexParameteri(kTexture2D, kTextureMinFilter, kNearest);
    f.glTexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba8), static_cast<GLsizei>(size[0]),
                   static_cast<GLsizei>(size[1]), 0, kRgba, kUnsignedByte, nullptr);
    f.glBindTexture(kTexture2D, 0);
    f.glBindFramebuffer(kFramebuffer, retained_framebuffer_);
    f.glFramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, retained_texture_, 0);
    const bool complete = f.glCheckFramebufferStatus(kFramebuffer) == kFramebufferComplete;
    f.glBindFramebuffer(kFramebuffer, static_cast<GLuint>(previous));
    if (!complete) {
        log_message(LogLevel::Warn, kTarget, "The kept picture's framebuffer is incomplete; frames are painted whole");
        f.glDeleteFramebuffers(1, &retained_framebuffer_);
        f.glDeleteTextures(1, &retained_texture_);
        retained_framebuffer_ = retained_texture_ = 0;
        retained_unavailable_ = true;
        return false;
    }
    retained_size_ = size;
    // The new storage does not hold the last picture yet, so the next frame cannot be painted in
    // part.
    damage_.forget();
    return true;
}

bool Painter::can_move_pixels() const {
    const GlFunctions& f = gl_->fn;
    return f.glBindFramebuffer && f.glBlitFramebuffer;
}

// Shifts rows of the kept picture within target, so that only the rows a scroll uncovers need
// painting. On success it leaves target bound for both reading and drawing and the scissor test
// off. On false the caller paints the whole frame.
bool Painter::move_pixels(ScreenSize size, const PixelMove& move, GLuint target) {
    const GlFunctions& f = gl_->fn;
    const PixelBox to = move.to();
    const std::int32_t step = std::abs(move.dy);
    // The tracker makes no move of more than PixelMove::kMostCopies strips.
    const std::int32_t strips = move.copies();
    // In strips as tall as the move, each copied before a later one overwrites its source: a copy
    // within one framebuffer must not overlap itself, and one of the same format is a plain copy.
    const auto height = static_cast<GLint>(size[1]);
    // Old errors are cleared so that the check after the loop sees only those of these copies.
    take_gl_errors(f);
    // The scissor test would cut the copies too.
    f.glDisable(kScissorTest);
    f.glBindFramebuffer(kReadFramebuffer, target);
    f.glBindFramebuffer(kDrawFramebuffer, target);
    // With dy = -20 and rows 100 to 150 as the destination, the strips are 100 to 120, 120 to 140
    // and 140 to 150. The first reads rows 120 to 140 before the second overwrites them.
    for (std::int32_t i = 0; i < strips; ++i) {
        // Rows moving up are copied from the top down, rows moving down from the bottom up.
        const std::int32_t k = move.dy < 0 ? i : strips - 1 - i;
        const std::int32_t y0 = to.y0 + k * step, y1 = std::min(to.y1, y0 + step);
        // Both boxes are flipped to GL's bottom-up rows. On a screen 600 pixels high, the first
        // strip of that example is read from 460 to 480 and written to 480 to 500.
        f.glBlitFramebuffer(to.x0, height - (y1 - move.dy), to.x1, height - (y0 - move.dy), to.x0, height - y1, to.x1,
                            height - y0, kColorBufferBit, kNearest);
    }
    // A copy GL refused (a framebuffer of several samples a pixel moves none) leaves the rows
    // where they were.
    if (take_gl_errors(f)) return false;
    stats_.moved_pixels = static_cast<std::uint64_t>(to.area());
    return true;
}

// Paints only what changed since the last frame. The picture is kept either in the painter's own
// framebuffer, which is copied to the bound one at the end, or in the bound framebuffer itself,
// which must then keep its contents between frames.
void Painter::paint_frame_retained(ScreenSize size, float p, std::span<const ClippedMesh> meshes,
                                   const TextureChanges& changes, std::array<float, 4> background,
                                   const std::optional<ScrollHint>& scroll) {
    assert_live("paint_frame_retained");
    stats_ = {};
    const GlFunctions& f = gl_->fn;
    const bool own = retain_in_ == RetainIn::OwnFramebuffer;
    // An empty screen is not retained, so no texture of zero size is made.
    const bool retained = size[0] > 0 && size[1] > 0 && (!own || make_retained_target(size));
    for (const auto& [id, update] : changes.updates) apply_texture_update(id, update);
    // No value means the whole frame has to be painted. An empty list means the opposite: nothing
    // changed.
    std::optional<std::vector<PixelBox>> boxes;
    if (retained)
        boxes = damage_.update(meshes, size, p, !changes.is_empty(), can_move_pixels() ? scroll : std::nullopt);
    else
        damage_.forget();
    const PixelBox screen{0, 0, static_cast<std::int32_t>(size[0]), static_cast<std::int32_t>(size[1])};
    if (boxes) {
        // Pixels shared by overlapping boxes count more than once. On a screen of 1000 by 1000
        // pixels, boxes totalling 700000 pixels are painted one by one, while one pixel more makes
        // it a whole frame.
        std::int64_t area = 0;
        for (const PixelBox& b : *boxes) area += b.area();
        // Most of the screen: one whole pass costs less than several scissored ones.
        if (area * 10 > screen.area() * 7) boxes.reset();
    }
    // Read before any binding changes: the draw target receives the rows a scroll moves or the
    // finished picture.
    GLint draw_target = 0, read_target = 0;
    if (retained) {
        f.glGetIntegerv(kDrawFramebufferBinding, &draw_target);
        f.glGetIntegerv(kReadFramebufferBinding, &read_target);
    }
    if (retained && own) f.glBindFramebuffer(kFramebuffer, retained_framebuffer_);
    // The rows a scroll kept, where they now are; should that fail, the whole frame is painted.
    if (boxes && damage_.move() &&
        !move_pixels(size, *damage_.move(), own ? retained_framebuffer_ : static_cast<GLuint>(draw_target)))
        boxes.reset();
    if (boxes && damage_.move() && !own) f.glBindFramebuffer(kReadFramebuffer, static_cast<GLuint>(read_target));
    // Of a partial frame, only the entries that reach into its boxes.
    gather_frame(meshes, boxes ? &*boxes : nullptr);
    const bool covered = covers_screen(size, p, meshes);
    const std::vector<PixelBox> whole{screen};
    const std::vector<PixelBox>& areas = boxes ? *boxes : whole;
    stats_.whole = !boxes;
    // With no boxes to repaint, nothing is uploaded or drawn, but a picture kept in the painter's
    // own framebuffer is still copied to the screen below.
    if (!areas.empty()) {
        const bool culled = boxes && cull_to_boxes(p, meshes, *boxes);
        prepare_painting(size, p);
        const std::optional<std::array<float, 4>> clear_to =
            covered ? std::nullopt : std::optional<std::array<float, 4>>(background);
        // Each box cleared right before it is painted: boxes may overlap.
        if (culled) {
            // The draws made by cull_to_boxes count their offsets in culled_indices_, so that list
            // goes up instead of frame_indices_.
            upload_frame_buffers(&culled_indices_);
            draw_culled(size, meshes, clear_to);
        } else {
            upload_frame_buffers();
            for (const PixelBox& b : areas) {
                if (clear_to) clear_box(size, b, *clear_to);
                draw_entries(size, p, meshes, boxes ? &b : nullptr, damage_.entry_boxes());
            }
        }
        stats_.cleared = stats_.clears > 0;
        for (const PixelBox& b : areas) stats_.painted_pixels += static_cast<std::uint64_t>(b.area());
        stats_.painted_boxes = areas.size();
        vertex_array_.unbind(*gl_);
        f.glBindBuffer(kElementArrayBuffer, 0);
    }
    // Also needed for the copy below, which the scissor test would otherwise cut to the last box.
    f.glDisable(kScissorTest);
    for (TextureId id : changes.frees) delete_texture(id);
    if (retained && own) {
        // The kept picture onto the framebuffer that was bound.
        f.glBindFramebuffer(kReadFramebuffer, retained_framebuffer_);
        f.glBindFramebuffer(kDrawFramebuffer, static_cast<GLuint>(draw_target));
        const auto w = static_cast<GLint>(size[0]), h = static_cast<GLint>(size[1]);
        f.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, kColorBufferBit, kNearest);
        f.glBindFramebuffer(kReadFramebuffer, static_cast<GLuint>(read_target));
    }
}

// Clears one box by way of the scissor, so the scissor test must be on, as prepare_painting leaves
// it. Otherwise the whole framebuffer would be cleared. The scissor stays on this box afterwards.
void Painter::clear_box(ScreenSize size, const PixelBox& b, std::array<float, 4> colour) {
    const GlFunctions& f = gl_->fn;
    f.glScissor(b.x0, static_cast<std::int32_t>(size[1]) - b.y1, b.x1 - b.x0, b.y1 - b.y0);
    f.glClearColor(colour[0], colour[1], colour[2], colour[3]);
    f.glClear(kColorBufferBit);
    ++stats_.clears;
}

// Sends the gathered vertices with the given indices, or with frame_indices_ when given null. The
// flag it sets lets draw_entries notice when a callback has replaced the contents.
void Painter::upload_frame_buffers(const std::vector<std::uint32_t>* indices) {
    frame_buffers_current_ = true;
    const std::vector<std::uint32_t>& ix = indices ? *indices : frame_indices_;
    // With no indices there is nothing to draw, so the old buffer contents do not matter.
    if (ix.empty()) return;
    const GlFunctions& f = gl_->fn;
    f.glBindBuffer(kArrayBuffer, vertex_buffer_);
    f.glBufferData(kArrayBuffer, static_cast<std::ptrdiff_t>(frame_vertices_.size() * sizeof(Vertex)),
                   frame_vertices_.data(), kStreamDraw);
    // Goes to the element buffer that prepare_painting bound.
    f.glBufferData(kElementArrayBuffer, static_cast<std::ptrdiff_t>(ix.size() * sizeof(std::uint32_t)), ix.data(),
                   kStreamDraw);
    stats_.buffer_uploads += 2;
    stats_.buffer_bytes += frame_vertices_.size() * sizeof(Vertex) + ix.size() * 4;
}

// Draws one mesh at once, for use from within a callback. It relies on the program, vertex array
// and blending that prepare_painting set up, and on the scissor and viewport in force. An unknown
// texture means nothing is drawn.
void Painter::paint_mesh(const Mesh& mesh) {
    assert_live("paint_mesh");
    const GlFunctions& f = gl_->fn;
    if (!bind_mesh_texture(mesh.texture)) return;
    // The uploads below overwrite the frame's vertices and indices, so draw_entries has to send
    // those again before its next run.
    frame_buffers_current_ = false;
    f.glBindBuffer(kArrayBuffer, vertex_buffer_);
    f.glBufferData(kArrayBuffer, static_cast<std::ptrdiff_t>(mesh.vertices.size() * sizeof(Vertex)),
                   mesh.vertices.data(), kStreamDraw);
    f.glBindBuffer(kElementArrayBuffer, element_buffer_);
    f.glBufferData(kElementArrayBuffer, static_cast<std::ptrdiff_t>(mesh.indices.size() * sizeof(std::uint32_t)),
                   mesh.indices.data(), kStreamDraw);
    stats_.buffer_uploads += 2;
    stats_.buffer_bytes += mesh.vertices.size() * sizeof(Vertex) + mesh.indices.size() * 4;
    f.glDrawElements(kTriangles, static_cast<GLsizei>(mesh.indices.size()), kUnsignedInt, nullptr);
    ++stats_.draw_calls;
}

// A whole image creates the texture if it is new and replaces its storage otherwise; an update
// with a position writes into storage that is already there.
void Painter::apply_texture_update(TextureId id, const TextureUpdate& update) {
    assert_live("apply_texture_update");
    auto it = textures_.find(id);
    if (it == textures_.end()) {
        // Without a whole image first there is no storage to write into.
        if (update.position) {
            log_message(LogLevel::Warn, kTarget,
                        "Partial update of texture " + texture_id_text(id) + " before its whole image; skipped");
            return;
        }
        GLuint name = 0;
        gl_->fn.glGenTextures(1, &name);
        if (name == 0) paint_fatal("Unable to create Texture object");
        it = textures_.emplace(id, name).first;
    }
    gl_->fn.glBindTexture(kTexture2D, it->second);
    std::array<std::size_t, 2> size = texture_image_size(update.image);
    // A partial update carries only the size of its patch, so just a whole image sets the size of
    // the atlas.
    if (id == TextureId::managed(0) && !update.position) atlas_size_ = size;
    if (const auto* rgba = std::get_if<std::shared_ptr<const RgbaImage>>(&update.image)) {
        const RgbaImage& image = **rgba;
        if (size[0] * size[1] != image.pixels.size()) paint_fatal("Mismatch between texture size and texel count");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
        upload_texture_pixels(update.position, size[0], size[1], update.options,
                              std::span<const std::uint8_t>(bytes, image.pixels.size() * 4));
    } else {
        const auto& coverage = std::get<CoverageImage>(update.image);
        if (size[0] * size[1] != coverage.texels.size())
            paint_fatal("Mismatch between texture size and texel count");
        // Turns each coverage value into four bytes in texture_bytes_, a member, so its memory can
        // serve the next update. upload_texture_pixels checks the resulting length.
        font_image_to_srgba(coverage.texels, coverage_gamma_exponent, texture_bytes_);
        upload_texture_pixels(update.position, size[0], size[1], update.options, texture_bytes_);
    }
}

// Works on the texture that is bound at the time. A wrong byte count is fatal because GL would
// read past the end of the data, and so is a side longer than the driver's limit.
void Painter::upload_texture_pixels(const std::optional<std::array<std::size_t, 2>>& position, std::size_t width,
                                    std::size_t height, const TextureSampling& options,
                                    std::span<const std::uint8_t> bytes) {
    if (bytes.size() != width * height * 4) paint_fatal("the texture bytes do not match the image size");
    if (width > max_texture_side_ || height > max_texture_side_) {
        std::string message = fmt::format(
            "Got a texture image of size {}x{}, but the maximum supported texture side is only {}", width, height,
            max_texture_side_);
        paint_fatal(message.c_str());
    }
    const GlFunctions& f = gl_->fn;
    f.glTexParameteri(kTexture2D, kTextureMagFilter, filter(options.magnification));
    f.glTexParameteri(kTexture2D, kTextureMinFilter, min_filter(options.minification, options.mipmap));
    f.glTexParameteri(kTexture2D, kTextureWrapS, wrap(options.wrap));
    f.glTexParameteri(kTexture2D, kTextureWrapT, wrap(options.wrap));
    // The rows have no padding. Under an alignment of 8 left by other code, a row of 3 texels
    // would be read as 16 bytes instead of 12.
    f.glPixelStorei(kUnpackAlignment, 1);
    // OpenGL ES 2 requires the internal format to equal the source format, so in that dialect sRGB
    // shows up in both. Elsewhere the source stays plain RGBA and the sized internal format
    // carries the choice.
    GLenum source_format = es100_dialect_ && srgb_texture_formats_ ? kSrgbAlphaExt : kRgba;
    GLenum internal_format = es100_dialect_ ? source_format : (srgb_texture_formats_ ? kSrgb8Alpha8 : kRgba8);
    auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    if (position) {
        f.glTexSubImage2D(kTexture2D, 0, static_cast<GLint>((*position)[0]), static_cast<GLint>((*position)[1]), w,
                          h, source_format, kUnsignedByte, bytes.data());
    } else {
        f.glTexImage2D(kTexture2D, 0, static_cast<GLint>(internal_format), w, h, 0, source_format, kUnsignedByte,
                       bytes.data());
    }
    ++stats_.texture_uploads;
    stats_.texture_bytes += bytes.size();
    // Needed after partial updates too, or the smaller levels would keep the old texels.
    if (options.mipmap) {
        if (!f.glGenerateMipmap) paint_fatal("the OpenGL driver lacks glGenerateMipmap");
        f.glGenerateMipmap(kTexture2D);
    }
}

// An unknown id is ignored, so freeing a texture twice does nothing the second time.
void Painter::delete_texture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    GLuint name = it->second;
    textures_.erase(it);
    gl_->fn.glDeleteTextures(1, &name);
}

// Registers a GL texture made elsewhere under a new user id. From then on the painter owns it:
// delete_texture and destroy() delete the GL name, so the caller must not.
TextureId Painter::adopt_gl_texture(GLuint name) {
    assert_live("adopt_gl_texture");
    TextureId id = TextureId::user(next_native_id_++);
    textures_[id] = name;
    return id;
}

// Reads the framebuffer currently bound for reading and returns its rows from the top down. A
// screen with no pixels gives an image with its size but no pixels.
RgbaImage Painter::read_screen_image(ScreenSize size) {
    RgbaImage image;
    image.size = {size[0], size[1]};
    std::uint32_t row = size[0] * 4u;
    std::uint32_t total = row * size[1];
    if (total == 0) {
        image.size = {size[0], size[1]};
        return image;
    }
    std::vector<std::uint8_t> bytes(total);
    // Rows are read without padding, which the row arithmetic below depends on.
    gl_->fn.glPixelStorei(kPackAlignment, 1);
    gl_->fn.glReadPixels(0, 0, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]), kRgba, kUnsignedByte,
                         bytes.data());
    image.pixels.resize(static_cast<std::size_t>(size[0]) * size[1]);
    auto* out = reinterpret_cast<std::uint8_t*>(image.pixels.data());
    // GL returns the bottom row first. With 3 rows, output row 0 is copied from row 2 of the bytes
    // and output row 2 from row 0.
    for (std::uint32_t y = 0; y < size[1]; ++y)
        std::copy_n(bytes.data() + static_cast<std::size_t>(size[1] - 1 - y) * row, row,
                    out + static_cast<std::size_t>(y) * row);
    return image;
}

// Deletes the GL objects, including adopted textures, and must run while the context is current. A
// second call does nothing, but most painting methods abort after the first.
void Painter::destroy() {
    if (destroyed_) return;
    const GlFunctions& f = gl_->fn;
    f.glDeleteProgram(program_);
    if (white_program_) f.glDeleteProgram(white_program_);
    for (const auto& [id, name] : textures_) f.glDeleteTextures(1, &name);
    f.glDeleteBuffers(1, &vertex_buffer_);
    f.glDeleteBuffers(1, &element_buffer_);
    // The framebuffer functions may be null on some drivers. A nonzero name proves they were there
    // when it was made.
    if (retained_framebuffer_) {
        f.glDeleteFramebuffers(1, &retained_framebuffer_);
        f.glDeleteTextures(1, &retained_texture_);
    }
    destroyed_ = true;
}

}  // namespace quorvane::paint::gl
