#pragma once
// The program's one look: the light style of the toolkit, its text styles, and the three interface
// fonts "ui", "ui-bold" and "code" with the named family "bold".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/text/fonts.h"
#include "paint/types.h"

struct ImGuiContext;

namespace quorvane::ui {

// An opaque colour written as 0xrrggbb.
constexpr paint::Srgba8 rgb(std::uint32_t hex) {
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex),
            255};
}

enum class TextStyle { Body, Button, Small, Heading, Monospace };

// How a widget looks in one interaction state.
struct WidgetVisuals {
    paint::Srgba8 fill;
    float outline_width = 1.0f;
    paint::Srgba8 outline;
    float foreground_width = 1.0f;
    paint::Srgba8 foreground;
    float corner_radius = 0.0f;
    float expansion = 0.0f;
};

struct ScrollStyle {
    bool floating = false;  // bars take their own strip beside the content
    float bar_width = 9.0f;
    float handle_min_length = 12.0f;
    float bar_inner_margin = 4.0f;
    float bar_outer_margin = 0.0f;
    float floating_width = 2.0f;
    float floating_allocated_width = 0.0f;
    bool handle_in_widget_colours = true;
    // At rest, with the pointer over the scroll area, with the bar hovered or dragged.
    float background_opacity[3] = {0.0f, 0.4f, 0.7f};
    float handle_opacity[3] = {0.0f, 0.6f, 1.0f};
};

struct Style {
    std::vector<std::pair<TextStyle, paint::FontSpec>> text_styles;
    paint::Vector2 item_spacing{6, 4};
    paint::Vector2 button_padding{8, 2};
    float interact_min_height = 21.0f;
    float interact_min_width = 40.0f;
    float menu_margin = 4.0f;
    float check_box_size = 13.0f;
    float check_box_inner_size = 8.0f;
    ScrollStyle scroll;
    WidgetVisuals noninteractive, inactive, hovered, active, open;
    std::optional<paint::Srgba8> override_text_colour;
    paint::Srgba8 selection_fill;
    float selection_stroke_width = 1.0f;
    paint::Srgba8 selection_stroke;
    paint::Srgba8 hyperlink;
    paint::Srgba8 faint_background;
    paint::Srgba8 extreme_background;
    paint::Srgba8 code_background;
    paint::Srgba8 warning;
    paint::Srgba8 error;
    paint::Srgba8 window_fill;
    float window_outline_width = 1.0f;
    paint::Srgba8 window_outline;
    float window_corner_radius = 2.0f;
    float menu_corner_radius = 1.0f;
    paint::Srgba8 panel_fill;
    bool labels_selectable = false;
};

// The values the program's look is made of.
const Style& light_style();

// The font of a text style.
paint::FontSpec text_style_font(TextStyle style);
// The font of `size` points in the named family "bold".
paint::FontSpec bold_font(float size);

// Edits the style of the toolkit's context in place: the light theme with the program's settings.
void apply_style(ImGuiContext* ctx);

// The font files tried for each interface font, in order; the first whole readable file wins.
const std::vector<std::string>& ui_font_candidates();
const std::vector<std::string>& ui_bold_font_candidates();
const std::vector<std::string>& code_font_candidates();

// Stores the bytes as font data under `name` (replacing one of that name), creates the family's
// list when missing and puts the name at its front.
void add_font(paint::FontDefinitions& definitions, const std::string& name, std::vector<std::uint8_t> bytes,
              const paint::FontFamily& family);

// A whole file's bytes, or none when it cannot be read.
using FileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;
std::optional<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

// The built-in definitions with the interface fonts in front, read through `read`.
paint::FontDefinitions interface_font_definitions(const FileReader& read = read_whole_file);

// Builds the interface font definitions and installs them for the context; the toolkit bridge
// builds its fonts from them.
void setup_fonts(ImGuiContext* ctx);

}  // namespace quorvane::ui
