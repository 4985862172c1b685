/*
 * Lets Dear ImGui run on the program's own font store and tessellator. begin_frame brings the
 * fonts up to date and opens the toolkit's frame; interface code then draws, reaching the Bridge
 * through the current ImGui context, and add_shape leaves markers in the draw lists for shapes the
 * toolkit cannot draw itself. end_frame turns the draw lists and marked shapes into one ordered
 * list, tessellates it and returns the meshes with a digest, a scroll hint and the texture
 * changes. Characters found missing during that conversion are added for the next frame, which
 * settling reports as still needed.
 */
#include "shell/bridge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include <imgui_internal.h>

#include "paint/text/text_layout.h"
#include "paint/text/text_layout_types.h"
#include "shell/font_registry.h"

namespace quorvane::shell {

namespace {

// FNV-1a over the meshes' bytes, eight at a time in four independent lanes (one multiply
// chain waits on each step): equal digests, equal pictures.
std::uint64_t digest_of(std::span<const paint::ClippedMesh> meshes) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t lanes[4] = {1469598103934665603ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                              0x165667b19e3779f9ull};
    const auto mix = [&lanes](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        // Piece sizes need not be multiples of 32: 44 bytes take one round of four words, one
        // single word and four single bytes.
        for (; i + 32 <= size; i += 32) {
            std::uint64_t words[4];
            std::memcpy(words, bytes + i, 32);
            for (int k = 0; k < 4; ++k) lanes[k] = (lanes[k] ^ words[k]) * kPrime;
        }
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            lanes[0] = (lanes[0] ^ word) * kPrime;
        }
        for (; i < size; ++i) lanes[0] = (lanes[0] ^ bytes[i]) * kPrime;
        // The length ends each piece, so that bytes moved between lanes do not give the same lanes.
        lanes[1] = (lanes[1] ^ size) * kPrime;
    };
    for (const paint::ClippedMesh& m : meshes) {
        mix(&m.clip, sizeof m.clip);
        if (const auto* mesh = std::get_if<paint::Mesh>(&m.content)) {
            // Kind and id are copied into two full words, so that padding inside the texture id
            // cannot enter the digest.
            const std::uint64_t texture[2] = {static_cast<std::uint64_t>(mesh->texture.kind), mesh->texture.id};
            mix(texture, sizeof texture);
            mix(mesh->vertices.data(), mesh->vertices.size() * sizeof(paint::Vertex));
            mix(mesh->indices.data(), mesh->indices.size() * sizeof(std::uint32_t));
        } else {
            // What a callback paints is not known here: a frame with one never counts as the same.
            static std::uint64_t callbacks = 0;
            ++callbacks;
            mix(&callbacks, sizeof callbacks);
        }
    }
    std::uint64_t h = lanes[0];
    // Multiplication carries a change only towards higher bits, so each lane's upper bits are also
    // folded down by 29 before the next multiply.
    for (int k = 1; k < 4; ++k) h = (h ^ (lanes[k] >> 29) ^ lanes[k]) * kPrime;
    return h;
}

// Compared field by field, since the structure may contain padding bytes with no fixed value.
bool same_header(const ImDrawCmdHeader& a, const ImDrawCmdHeader& b) {
    return a.ClipRect.x == b.ClipRect.x && a.ClipRect.y == b.ClipRect.y && a.ClipRect.z == b.ClipRect.z &&
           a.ClipRect.w == b.ClipRect.w && a.TextureId == b.TextureId && a.VtxOffset == b.VtxOffset;
}

// Marks where a recorded shape goes in a draw list; never called.
void shape_marker(const ImDrawList*, const ImDrawCmd*) {}

Bridge& current() {
    // The context is tested first because ImGui::GetIO may not be called without one. The user
    // data is the pointer that the Bridge constructor stored.
    ImGuiContext* context = ImGui::GetCurrentContext();
    void* bridge = context ? ImGui::GetIO().BackendRendererUserData : nullptr;
    if (!bridge) {
        std::fprintf(stderr, "the toolkit bridge is used without a window\n");
        std::abort();
    }
    return *static_cast<Bridge*>(bridge);
}

// Characters every toolkit font has from the start: ASCII, Latin-1 (the interface's Portuguese)
// and common punctuation. Any other character goes in when text first asks for it.
std::u32string common_characters() {
    std::u32string text;
    for (char32_t c = 0x20; c < 0x7F; ++c) text.push_back(c);
    // Starts at 0xA0, as 0x7F to 0x9F are control codes with nothing to draw.
    for (char32_t c = 0xA0; c < 0x100; ++c) text.push_back(c);
    for (char32_t c = 0x2010; c <= 0x2027; ++c) text.push_back(c);
    // U+FFFD has to be among them, because fill_view names it as the fallback character.
    for (char32_t c : {U'\u2030', U'\u2039', U'\u203A', U'\u20AC', U'\u2122', U'\u2190', U'\u2191', U'\u2192',
                       U'\u2193', U'\u2713', U'\u2715', U'\u25B2', U'\u25BC', U'\u25B6', U'\uFFFD'})
        text.push_back(c);
    return text;
}

paint::FontSpec default_toolkit_font() { return {12.4f, paint::FontFamily::proportional()}; }

// A character a toolkit font lacks is drawn with the placeholder of its group of 16: an invisible
// quad whose texture coordinates, below zero, name the group, so that the bridge adds the group's
// glyphs for the next frame. Toolkit text then falls back to the font store's other fonts, as the
// painting layer's text does, whatever screen first shows the character.
constexpr int kGroupSize = 16;
constexpr int kGroups = 0x10000 / kGroupSize;

void add_placeholders(ImFont& font) {
    // Kept as an index, because growing the glyph array can move it; the font's fallback pointer
    // is set again from the index once the placeholders are in.
    const int fallback = font.FallbackGlyph ? static_cast<int>(font.FallbackGlyph - font.Glyphs.Data) : -1;
    ImFontGlyph base{};
    if (fallback >= 0) base = font.Glyphs[fallback];
    if (base.X1 <= base.X0) base.X1 = base.X0 + 1;
    if (base.Y1 <= base.Y0) base.Y1 = base.Y0 + 1;
    // The toolkit emits no quad for a glyph that is not visible, and without a quad
    // convert_draw_data would not learn that the character was wanted.
    base.Visible = 1;
    const int first = font.Glyphs.Size;
    if (first + kGroups > 0xFFFF) return;  // the lookup holds 16-bit glyph indices
    font.Glyphs.reserve(first + kGroups);
    for (int g = 0; g < kGroups; ++g) {
        ImFontGlyph placeholder = base;
        placeholder.Codepoint = static_cast<unsigned>(g * kGroupSize);
        // U+4E2D lies in group 1250 (0x4E2D / 16), so its coordinate is -1251, and
        // convert_draw_data gets 1250 back as 1251 - 1. The extra 1 keeps group 0 below zero. Both
        // sides hold the same value, so clipping a quad, which interpolates between them, leaves
        // the group readable.
        placeholder.U0 = placeholder.U1 = -1.0f - static_cast<float>(g);
        placeholder.V0 = placeholder.V1 = -1.0f;
        font.Glyphs.push_back(placeholder);
    }
    if (fallback >= 0) font.FallbackGlyph = &font.Glyphs[fallback];
    const int size = font.IndexLookup.Size;
    font.IndexLookup.resize(0x10000);
    // -1 marks a character without a glyph. The new entries need it, since the next loop gives
    // placeholders only to entries so marked.
    for (int c = size; c < 0x10000; ++c) font.IndexLookup[c] = static_cast<ImWchar>(-1);
    for (int c = 0x20; c < 0x10000; ++c)
        if (font.IndexLookup[c] == static_cast<ImWchar>(-1)) font.IndexLookup[c] = static_cast<ImWchar>(first + c / kGroupSize);
}

// The code points of UTF-8 text, decoded as the layout decodes them.
std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    // The decoder moves `i` forward itself, which is why the loop has no step of its own.
    for (std::size_t i = 0; i < s.size();) out.push_back(paint::decode_utf8(s, i));
    return out;
}

paint::Srgba8 premultiplied(ImU32 colour) {
    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives (25728 + 127) / 255 = 101,
    // where plain division would give 100.
    auto channel = [](ImU32 c, ImU32 a) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
    ImU32 r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF, a = colour >> 24;
    if (a == 0xFF)
        return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0xFF};
    return {channel(r, a), channel(g, a), channel(b, a), static_cast<std::uint8_t>(a)};
}

}  // namespace

// One toolkit font for one font specification. The ImFont belongs to the toolkit's atlas, which
// frees it with the context; the view only points at it. Characters are added to the set and not
// removed, so a refill keeps all that were asked for.
struct Bridge::FontView {
    paint::FontSpec spec;
    ImFont* font = nullptr;
    std::set<char32_t> characters;
};

// --- Free functions --------------------------------------------------------------------------------

paint::Fonts& fonts() { return current().fonts(); }
void set_font_definitions(paint::FontDefinitions definitions) { current().set_font_definitions(std::move(definitions)); }
ImFont* imgui_font(const paint::FontSpec& spec) { return current().font_view(spec); }
void set_default_font(const paint::FontSpec& spec) { current().set_default_font(spec); }
void ensure_glyphs(std::string_view utf8) { current().ensure_glyphs(decode_utf8(utf8)); }
void add_shape(ImDrawList* list, paint::Shape shape) { current().add_shape(list, std::move(shape)); }
void add_shape(paint::Shape shape) { current().add_shape(ImGui::GetWindowDrawList(), std::move(shape)); }
const std::shared_ptr<paint::SharedTextureManager>& texture_manager() { return current().texture_manager(); }
float pixels_per_point() { return current().pixels_per_point(); }

// The kind takes the lowest bit, so it must be 0 or 1, and the top bit of the id is lost. Id 5 of
// kind 1 becomes 12; painting_texture takes off 1 and splits 11 into kind 1 and id 5.
ImTextureID imgui_texture(paint::TextureId id) {
    // Never null: the toolkit treats a null id as no texture.
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id.id * 2 + static_cast<std::uint64_t>(id.kind) + 1));
}

paint::TextureId painting_texture(ImTextureID id) {
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id)) - 1;
    return {static_cast<paint::TextureId::Kind>(value & 1), value >> 1};
}

// --- Bridge ----------------------------------------------------------------------------------------

PreparedFonts prepare_fonts(paint::FontDefinitions definitions, float pixels_per_point, std::size_t max_texture_side) {
    // Works without an ImGui context, so it can run before a Bridge exists. The scale and texture
    // limit are kept beside the store for the constructor to compare.
    PreparedFonts prepared;
    prepared.fonts = std::make_unique<paint::Fonts>(pixels_per_point, max_texture_side, definitions);
    prepared.definitions = std::move(definitions);
    prepared.pixels_per_point = pixels_per_point;
    prepared.max_texture_side = max_texture_side;
    const paint::FontSpec font = default_toolkit_font();
    // The glyphs returned are dropped. The constructor's default font view later asks this store
    // for the same characters.
    for (char32_t c : common_characters()) prepared.fonts->glyph_for_toolkit(font, c);
    return prepared;
}

Bridge::Bridge(std::size_t max_texture_side, float pixels_per_point, std::optional<PreparedFonts> prepared)
    : max_texture_side_(max_texture_side), pixels_per_point_(pixels_per_point), default_font_(default_toolkit_font()) {
    // Remembered so that the destructor can make it current again.
    previous_context_ = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererUserData = this;
    io.BackendRendererName = "quorvane";
    // Declares that vertex offsets are honoured, so one draw list can hold more vertices than
    // 16-bit indices reach; convert_draw_data adds each command's offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The toolkit's atlas holds only our font views: it never builds a texture of its own, and
    // its glyph coordinates are texels of our atlas, divided by the atlas size at the frame's end.
    ImFontAtlas& atlas = *io.Fonts;
    atlas.Flags |= ImFontAtlasFlags_NoBakedLines | ImFontAtlasFlags_NoMouseCursors;
    atlas.TexID = imgui_texture(paint::TextureId::managed(0));
    // In texels, like the glyph coordinates: the middle of the atlas's first texel. Solid toolkit
    // shapes sample it, so it must be opaque white for them to keep their colours.
    atlas.TexUvWhitePixel = ImVec2(0.5f, 0.5f);
    atlas.TexUvScale = ImVec2(1.0f, 1.0f);
    atlas.TexReady = true;

    textures_ = std::make_shared<paint::SharedTextureManager>();
    // A prepared store is taken only if it was made for exactly this scale and texture limit;
    // otherwise a new one is built with the default definitions.
    if (prepared && prepared->fonts && prepared->pixels_per_point == pixels_per_point &&
        prepared->max_texture_side == max_texture_side) {
        fonts_ = std::move(prepared->fonts);
        prepared_definitions_ = std::move(prepared->definitions);
    } else {
        fonts_ = std::make_unique<paint::Fonts>(pixels_per_point, max_texture_side, paint::default_font_definitions());
    }
    std::optional<paint::TextureUpdate> first = fonts_->font_image_delta();
    paint::TextureUpdate image = first ? std::move(*first) : paint::TextureUpdate{};
    // The font image has to be the first texture allocated, because the atlas is addressed
    // everywhere as managed texture 0.
    textures_->manager.allocate("font_texture", std::move(image.image), image.options);
    atlas_state_ = fonts_->atlas_state();
    io.FontDefault = font_view(default_font_);
}

Bridge::~Bridge() {
    ImGui::DestroyContext(context_);
    // Destroying the context also frees its atlas and the fonts of all views. A context that was
    // current before this Bridge is then put back.
    if (previous_context_ != context_) ImGui::SetCurrentContext(previous_context_);
}

void Bridge::set_font_definitions(paint::FontDefinitions definitions) {
    // Good for one comparison only. A moved-from optional still holds a value, so it is reset
    // explicitly, and a later call with the same definitions rebuilds the store.
    std::optional<paint::FontDefinitions> prepared = std::move(prepared_definitions_);
    prepared_definitions_.reset();
    // The same definitions: the same font files (by address) under the same family names.
    if (prepared && prepared->font_data == definitions.font_data && prepared->families == definitions.families) return;
    fonts_ = std::make_unique<paint::Fonts>(pixels_per_point_, max_texture_side_, std::move(definitions));
    refresh_font_views();  // the new store's whole atlas goes up with the frame's changes
}

ImFont* Bridge::font_view(const paint::FontSpec& spec) {
    for (const auto& view : views_)
        if (view->spec == spec) return view->font;
    auto view = std::make_unique<FontView>();
    view->spec = spec;
    view->font = IM_NEW(ImFont);
    ImGui::GetIO().Fonts->Fonts.push_back(view->font);
    std::u32string chars = common_characters();
    view->characters.insert(chars.begin(), chars.end());
    // ensure_glyphs adds to every view, so the first one knows what text has asked for so far.
    // Copying its set spares the new font a frame of placeholders for those characters.
    if (!views_.empty()) view->characters.insert(views_.front()->characters.begin(), views_.front()->characters.end());
    fill_view(*view);
    views_.push_back(std::move(view));
    return views_.back()->font;
}

void Bridge::set_default_font(const paint::FontSpec& spec) {
    default_font_ = spec;
    ImGui::GetIO().FontDefault = font_view(spec);
}

void Bridge::ensure_glyphs(std::u32string_view text) {
    for (const auto& view : views_) add_glyphs(*view, text, true);
}

void Bridge::add_glyphs(FontView& view, std::u32string_view text, bool rebuild) {
    bool added = false;
    for (char32_t c : text) {
        if (c < 0x20 || c > 0xFFFF) continue;  // the toolkit's characters are 16 bits wide
        // The insert runs for every character, and `second` is true only for a new one, so text
        // already covered causes no refill.
        added |= view.characters.insert(c).second;
    }
    if (added && rebuild) fill_view(view);
}

void Bridge::fill_view(FontView& view) {
    ImFont& font = *view.font;
    float row_height = fonts_->row_height(view.spec);
    font.Glyphs.clear();
    font.ContainerAtlas = ImGui::GetIO().Fonts;
    font.FontSize = row_height;
    font.Scale = 1.0f;
    // Splits the row 80 to 20, with the descent negative as the toolkit expects: a row of 20 gives
    // 16 and -4.
    font.Ascent = row_height * 0.8f;
    font.Descent = font.Ascent - row_height;
    font.FallbackChar = static_cast<ImWchar>(0xFFFD);
    // -1 means not chosen: BuildLookupTable picks the ellipsis and dot from the glyphs present, so
    // these are set before it runs.
    font.EllipsisChar = static_cast<ImWchar>(-1);
    font.DotChar = static_cast<ImWchar>(-1);
    for (char32_t c : view.characters) {
        paint::GlyphForToolkit g = fonts_->glyph_for_toolkit(view.spec, c);
        // A glyph without texels, such as a space, gets an empty box. The toolkit then draws no
        // quad for it but still moves on by its advance.
        bool ink = g.texel_min != g.texel_max;
        font.AddGlyph(nullptr, static_cast<ImWchar>(c), g.box.min.x, g.box.min.y, ink ? g.box.max.x : g.box.min.x,
                      ink ? g.box.max.y : g.box.min.y, g.texel_min[0], g.texel_min[1], g.texel_max[0],
                      g.texel_max[1], g.advance);
    }
    // The placeholders come after the table is built. Each carries the first character of its
    // group as its code point, 0x40 for group 4, and would otherwise take the place of the real
    // glyph there.
    font.BuildLookupTable();
    add_placeholders(font);
}

// Refills the same ImFont objects, so pointers handed out by font_view stay valid. The state is
// read after the fills, because asking for glyphs can itself change the atlas.
void Bridge::refresh_font_views() {
    for (const auto& view : views_) fill_view(*view);
    atlas_state_ = fonts_->atlas_state();
}

void Bridge::begin_frame(float pixels_per_point, float width, float height, float delta_seconds) {
    ImGui::SetCurrentContext(context_);
    pixels_per_point_ = pixels_per_point;
    // Definitions installed for this context by the interface's font set-up replace the store's.
    if (std::uint64_t version = font_definitions_version(context_); version != font_definitions_version_) {
        font_definitions_version_ = version;
        if (std::optional<paint::FontDefinitions> definitions = installed_font_definitions(context_))
            set_font_definitions(std::move(*definitions));
    }
    // Comes after any change of definitions, so that a new store also starts its pass. The atlas
    // is compared next, and the views are refreshed before NewFrame begins to use them.
    fonts_->begin_pass(pixels_per_point, max_texture_side_);
    if (fonts_->atlas_state() != atlas_state_) refresh_font_views();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(pixels_per_point, pixels_per_point);
    // The toolkit requires a time step above zero, even when two frames begin at the same instant.
    io.DeltaTime = std::max(delta_seconds, 1e-4f);
    // It points into the last frame's draw lists, whose memory the toolkit reuses; an old record
    // could match by chance.
    open_group_.reset();
    ImGui::NewFrame();
}

void Bridge::add_shape(ImDrawList* list, paint::Shape shape) {
    recorded_.push_back(std::move(shape));
    // If the toolkit has drawn nothing into this list since the last shape, the new shape joins
    // that group and needs no marker. Two shapes in a row turn the range {0, 1} into {0, 2}. Any
    // change in the command array, the counts or the header starts a new group, which keeps the
    // painting order.
    if (open_group_ && open_group_->list == list && open_group_->commands == list->CmdBuffer.Data &&
        open_group_->command_count == list->CmdBuffer.Size && open_group_->vertex_count == list->VtxBuffer.Size &&
        open_group_->index_count == list->IdxBuffer.Size && same_header(open_group_->header, list->_CmdHeader)) {
        groups_.back()[1] = recorded_.size();
        return;
    }
    groups_.push_back({recorded_.size() - 1, recorded_.size()});
    // The callback data is the group's number counted from 1; convert_draw_data takes the 1 off
    // again.
    list->AddCallback(shape_marker, reinterpret_cast<void*>(static_cast<std::uintptr_t>(groups_.size())));
    // The toolkit drops an empty command that ends a table's drawing channel, which would leave
    // the marker last, and then refuses the next clip change; an invisible quad keeps the command.
    const ImVec2 at = list->_CmdHeader.ClipRect.x < list->_CmdHeader.ClipRect.z
                          ? ImVec2(list->_CmdHeader.ClipRect.x, list->_CmdHeader.ClipRect.y)
                          : ImVec2(0, 0);
    list->PrimReserve(6, 4);
    list->PrimRect(at, at, 0);
    // Taken after the quad, so that the counts to compare next time include it.
    open_group_ = OpenGroup{list, list->CmdBuffer.Data, list->CmdBuffer.Size, list->VtxBuffer.Size,
                            list->IdxBuffer.Size, list->_CmdHeader};
}

const std::vector<paint::ClippedShape>& Bridge::collect_shapes() {
    ImGui::SetCurrentContext(context_);
    // Closes the toolkit's frame; the draw data it leaves is valid until the next NewFrame.
    ImGui::Render();
    convert_draw_data(ImGui::GetDrawData());
    return shapes_;
}

void Bridge::convert_draw_data(ImDrawData* data) {
    shapes_.clear();
    pool_used_ = 0;
    std::array<std::size_t, 2> atlas_size = fonts_->atlas_state().size;
    // The fonts store texel positions, so glyph coordinates get their scale here: texel 256 in an
    // atlas 1024 wide becomes 0.25.
    float inv_w = atlas_size[0] ? 1.0f / static_cast<float>(atlas_size[0]) : 1.0f;
    float inv_h = atlas_size[1] ? 1.0f / static_cast<float>(atlas_size[1]) : 1.0f;
    ImTextureID atlas_id = imgui_texture(paint::TextureId::managed(0));
    ImVec2 origin = data ? data->DisplayPos : ImVec2(0, 0);
    for (int n = 0; data && n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            paint::Rect clip{{cmd.ClipRect.x - origin.x, cmd.ClipRect.y - origin.y},
                             {cmd.ClipRect.z - origin.x, cmd.ClipRect.w - origin.y}};
            if (cmd.UserCallback == shape_marker) {
                const auto group = reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData) - 1;
                // Data of 0 would have wrapped to a huge number and fails this test. The shapes
                // are moved out at the marker's place in the list and take the clip of its
                // command.
                if (group < groups_.size())
                    for (std::size_t i = groups_[group][0]; i < groups_[group][1] && i < recorded_.size(); ++i)
                        shapes_.push_back({clip, std::move(recorded_[i])});
                continue;
            }
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            // Only the vertices this command uses, its 16-bit indices rebased onto them.
            const ImDrawIdx* indices = list->IdxBuffer.Data + cmd.IdxOffset;
            // Reading the first index is allowed because empty commands were skipped above.
            // Indices from 100 to 103 give low 100 and high 103: four vertices are copied, and
            // index 102 becomes 2.
            ImDrawIdx low = indices[0], high = indices[0];
            for (unsigned i = 1; i < cmd.ElemCount; ++i) {
                low = std::min(low, indices[i]);
                high = std::max(high, indices[i]);
            }
            const ImDrawVert* vertices = list->VtxBuffer.Data + cmd.VtxOffset;
            // Nothing but fully transparent corners (the quad after each shape's marker) paints
            // nothing; a placeholder glyph still has to be seen.
            const bool on_atlas = cmd.TextureId == atlas_id;
            bool visible = false;
            for (unsigned v = low; v <= high && !visible; ++v)
                visible = (vertices[v].col >> 24) != 0 || (on_atlas && vertices[v].uv.x < 0);
            if (!visible) continue;
            // A mesh from the pool is reused only while the pool is its sole holder. One still
            // held elsewhere is left to its holder and replaced in the pool, so its contents do
            // not change under that holder.
            if (pool_used_ == mesh_pool_.size() || mesh_pool_[pool_used_].use_count() > 1) {
                if (pool_used_ == mesh_pool_.size())
                    mesh_pool_.push_back(std::make_shared<paint::Mesh>());
                else
                    mesh_pool_[pool_used_] = std::make_shared<paint::Mesh>();
            }
            std::shared_ptr<paint::Mesh>& mesh = mesh_pool_[pool_used_++];
            mesh->clear();
            mesh->texture = painting_texture(cmd.TextureId);
            // Appended, not resized and then written: each vertex and index is written once.
            mesh->vertices.reserve(static_cast<std::size_t>(high - low) + 1);
            for (unsigned v = low; v <= high; ++v) {
                const ImDrawVert& in = vertices[v];
                if (on_atlas && in.uv.x < 0) {
                    // A placeholder: nothing shows, its group comes in for the next frame.
                    const auto group = static_cast<std::size_t>(-in.uv.x) - 1;
                    if (group < missing_groups_.size()) missing_groups_[group] = true;
                    any_missing_ = true;
                    // The vertex is still appended, without colour, because the rebased indices
                    // count on one entry for each toolkit vertex.
                    mesh->vertices.push_back({{in.pos.x - origin.x, in.pos.y - origin.y}, {}, {}});
                    continue;
                }
                // Coordinates into other textures are not in texels and pass through unscaled.
                const paint::Point2 uv = on_atlas ? paint::Point2{in.uv.x * inv_w, in.uv.y * inv_h}
                                                  : paint::Point2{in.uv.x, in.uv.y};
                mesh->vertices.push_back({{in.pos.x - origin.x, in.pos.y - origin.y}, uv, premultiplied(in.col)});
            }
            mesh->indices.reserve(cmd.ElemCount);
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
                mesh->indices.push_back(static_cast<std::uint32_t>(indices[i] - low));
            shapes_.push_back({clip, paint::Shape::Mesh{mesh}});
        }
    }
    // Group numbers and shape ranges hold for one frame; the next one counts again from the start.
    recorded_.clear();
    groups_.clear();
    open_group_.reset();
    add_missing_groups();
}

void Bridge::add_missing_groups() {
    if (!any_missing_) return;
    std::u32string text;
    for (std::size_t g = 0; g < missing_groups_.size(); ++g) {
        if (!missing_groups_[g]) continue;
        missing_groups_[g] = false;
        // Group 2 stands for 0x20 to 0x2F; the control characters of groups 0 and 1 are left out.
        for (std::size_t c = g * kGroupSize; c < (g + 1) * kGroupSize; ++c)
            if (c >= 0x20) text.push_back(static_cast<char32_t>(c));
    }
    // Every character of the group gets its own entry in each view, even if the store has no ink
    // for it. The placeholder is then out of use for that group, so the same text does not ask for
    // it frame after frame.
    ensure_glyphs(text);
    any_missing_ = false;
    glyphs_added_ = true;
}

// Tells whether another frame is needed for the picture to come to rest. It uses up the glyph flag
// and updates the remembered popups, so it is meant to be called once per frame, after the
// conversion that sets the flag.
bool Bridge::settling() {
    ImGuiContext& g = *context_;
    // Text drawn with placeholders shows its real glyphs in the next frame.
    bool settling = std::exchange(glyphs_added_, false);
    // The sizes are compared before the resize below makes them equal, so a popup that closed is
    // noticed too.
    if (static_cast<std::size_t>(g.OpenPopupStack.Size) != open_popups_.size()) settling = true;
    open_popups_.resize(static_cast<std::size_t>(g.OpenPopupStack.Size));
    for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
        const ImGuiPopupData& popup = g.OpenPopupStack[i];
        // A popup opened this frame has no window until the next one.
        if (!popup.Window || popup.Window->Hidden) settling = true;
        // Stores the new id and compares it with the old one, which catches one popup replacing
        // another at the same depth.
        if (std::exchange(open_popups_[static_cast<std::size_t>(i)], popup.PopupId) != popup.PopupId) settling = true;
    }
    for (ImGuiWindow* window : g.Windows) {
        if (!window->Active) continue;
        // A window being hidden, just appearing or still fitting its size can look different in
        // the next frame with no new input.
        if (window->Hidden || window->Appearing || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0)
            settling = true;
    }
    // Focus and scroll asked for in this frame take effect in the next.
    if (g.NavMoveSubmitted || g.NavMoveForwardToNextFrame || g.NavNextActivateId) settling = true;
    return settling;
}

std::optional<paint::ScrollHint> Bridge::find_scroll() {
    ImGuiContext& g = *GImGui;
    const ImDrawData* data = ImGui::GetDrawData();
    const ImVec2 origin = data ? data->DisplayPos : ImVec2(0, 0);
    std::optional<paint::ScrollHint> found;
    float found_area = 0;
    next_scrolls_.clear();
    const auto by_id = [](const WindowScroll& a, const WindowScroll& b) { return a.id < b.id; };
    for (const ImGuiWindow* w : g.Windows) {
        if (!w->Active || w->Hidden) continue;
        next_scrolls_.push_back({w->ID, w->Pos.y, w->Scroll.y});
        // The binary search relies on last frame's list being sorted by window id, which the sort
        // at the end provides.
        const auto last = std::lower_bound(scrolls_.begin(), scrolls_.end(), WindowScroll{w->ID}, by_id);
        // Only a window that was there last frame, at the same height on screen, and whose
        // vertical scroll changed can give a hint.
        if (last == scrolls_.end() || last->id != w->ID || last->top != w->Pos.y || last->scroll == w->Scroll.y)
            continue;
        const ImRect& clip = w->InnerClipRect;
        const float area = std::max(clip.GetWidth(), 0.0f) * std::max(clip.GetHeight(), 0.0f);
        // The largest visible area wins. Starting from 0 also rules out a window whose clip is
        // empty.
        if (area <= found_area) continue;
        found_area = area;
        const paint::Rect rect{{clip.Min.x - origin.x, clip.Min.y - origin.y},
                               {clip.Max.x - origin.x, clip.Max.y - origin.y}};
        // Old scroll minus new: going from 100 to 140 gives -40, as the contents moved up by 40.
        found = paint::ScrollHint{rect, last->scroll - w->Scroll.y};
    }
    std::sort(next_scrolls_.begin(), next_scrolls_.end(), by_id);
    // Swapping keeps the storage of both lists, so steady frames need no new memory for them.
    scrolls_.swap(next_scrolls_);
    return found;
}

FrameOutput Bridge::end_frame() {
    collect_shapes();
    // Made again only when the scale or the atlas changed, so that a steady frame allocates nothing.
    paint::AtlasState atlas = fonts_->atlas_state();
    if (!tessellator_atlas_ || *tessellator_atlas_ != atlas || tessellator_.pixels_per_point != pixels_per_point_) {
        paint::Tessellator tessellator(pixels_per_point_, paint::TessellationSettings{}, atlas.size,
                                       fonts_->prepared_discs());
        // The scratch buffers move to the new tessellator with the memory they have already grown.
        tessellator.scratch_points.swap(tessellator_.scratch_points);
        tessellator.scratch_split.swap(tessellator_.scratch_split);
        tessellator.scratch_path.swap(tessellator_.scratch_path);
        tessellator_ = std::move(tessellator);
        tessellator_atlas_ = atlas;
    }
    paint::tessellate_frame(tessellator_, shapes_, frame_meshes_);
    // Lets go of the shapes' hold on the pooled meshes, so that the next frame can use them again.
    shapes_.clear();
    FrameOutput out{frame_meshes_.meshes, {}, digest_of(frame_meshes_.meshes), find_scroll()};
    // The lock covers both steps, so the font image's change leaves in the same batch as the other
    // texture changes queued so far.
    std::unique_lock lock(textures_->lock);
    if (std::optional<paint::TextureUpdate> delta = fonts_->font_image_delta())
        textures_->manager.queue_update(paint::TextureId::managed(0), std::move(*delta));
    out.changes = textures_->manager.take_changes();
    return out;
}

}  // namespace quorvane::shell

