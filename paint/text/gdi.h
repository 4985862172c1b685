#pragma once
// Glyphs of the three interface fonts rendered by the system's text renderer with a separate
// coverage per colour channel. Windows draws them through GDI; elsewhere FreeType's LCD renderer
// draws the font file registered under the same name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvane::paint {

struct GdiGlyph {
    std::vector<std::array<std::uint8_t, 3>> coverage;  // width × height RGB triples, rows from the top
    std::size_t width = 0;                               // ink box in physical pixels; 0 without ink
    std::size_t height = 0;
    std::int32_t left = 0;     // ink box's left edge relative to the pen origin
    std::int32_t top = 0;      // ink box's top edge relative to the baseline, y down
    std::int32_t advance = 0;  // whole pixels
};

// True exactly for "ui", "ui-bold" and "code".
bool is_gdi_font(std::string_view name);

// Renders one glyph index with an em height of `pixel_size` pixels; none when the name is not a GDI
// font, the size is outside 4..200 or any step of the renderer fails.
std::optional<GdiGlyph> rasterize_gdi_glyph(std::string_view font_name, std::uint32_t pixel_size,
                                            std::uint16_t glyph_index);

// The font file that stands for the system face of a GDI font name where GDI is absent. The bytes
// must stay valid while `keep_alive` lives. A name that is not a GDI font is ignored; registering
// the same bytes again keeps the parsed face.
void register_gdi_font_file(std::string_view name, std::span<const std::uint8_t> bytes,
                            std::uint32_t face_index, std::shared_ptr<const void> keep_alive);

// Whether the system smooths fonts with subpixel (per-channel) coverage; read at every call.
bool system_smoothing_is_subpixel();

}  // namespace quorvane::paint
