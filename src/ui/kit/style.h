#pragma once
// The program's one look: the palette of the interface, the light style of the toolkit, its text
// styles, and the three interface fonts "ui", "ui-bold" and "code" with the named family "bold".
// The shared sizes are in metrics.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/text/fonts.h"
#include "paint/types.h"
#include "ui/kit/metrics.h"

struct ImGuiContext;

namespace quorvane::ui {

// An opaque colour written as 0xrrggbb.
constexpr paint::Srgba8 rgb(std::uint32_t hex) {
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex),
            255};
}

// A colour in the toolkit's packed form, as its style slots and draw lists take it. The toolkit
// reads straight alpha: the bytes mean the same as the premultiplied colour only when it is
// opaque, black or transparent.
constexpr std::uint32_t toolkit_colour(paint::Srgba8 c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

// --- The palette ----------------------------------------------------------------------------------
// Every colour of the interface, by where it is used. Translucent ones are premultiplied like all
// colours the painting layer takes.

// Throughout the window.
inline constexpr paint::Srgba8 kText = rgb(0x1e1e1e);          // text and glyphs; the widgets' foreground
inline constexpr paint::Srgba8 kTextMuted = rgb(0x707070);     // section titles, side notes, tree chevrons
inline constexpr paint::Srgba8 kTextDisabled = rgb(0x969696);  // labels of disabled buttons
inline constexpr paint::Srgba8 kTextLabel = rgb(0x505f79);     // field labels; the ring of the current branch
inline constexpr paint::Srgba8 kFrameOutline = rgb(0xadadad);  // frames; the closed chevron, the search glass
inline constexpr paint::Srgba8 kPanelBackground = rgb(0xf5f5f5);    // toolbar, sidebar, split bars, active tab
inline constexpr paint::Srgba8 kContentBackground = rgb(0xffffff);  // views, the bookmarks panel, text fields
inline constexpr paint::Srgba8 kRule = rgb(0xd7d7d7);               // 1-point separators and panel edges
inline constexpr paint::Srgba8 kHoverFill = rgb(0xe8f2fc);          // rows and toolbar buttons under the pointer
inline constexpr paint::Srgba8 kPressedFill = rgb(0xcce4f7);        // buttons while held
inline constexpr paint::Srgba8 kHoverShade{0, 0, 0, 20};            // hover buttons over light panels
inline constexpr paint::Srgba8 kDanger = rgb(0xde350b);  // errors, a missing worktree, deleted or conflicted files

// The title bar and the tab strip.
inline constexpr paint::Srgba8 kChromeBlue = rgb(0x0747a6);  // both bands; also count pills and the splash card
inline constexpr paint::Srgba8 kChromeButtonHover{110, 110, 110, 40};  // caption, new-tab and bookmarks buttons
inline constexpr paint::Srgba8 kCloseButtonHover = rgb(0xe81123);
inline constexpr paint::Srgba8 kTabHovered = rgb(0xeeeeee);
inline constexpr paint::Srgba8 kTabInactive = rgb(0xe4e4e4);  // the active tab takes kPanelBackground
inline constexpr paint::Srgba8 kTabOutline = rgb(0xaaaaaa);
inline constexpr paint::Srgba8 kTabBadge = rgb(0x7a869a);  // the ahead/behind counts of a tab
// The tab list's drop-down button under the pointer, in the toolkit's straight alpha: the same bytes
// as kChromeButtonHover, but read as straight alpha they shade the band faintly darker, where that
// one lightens it.
inline constexpr std::uint32_t kTabListButtonHover = toolkit_colour({110, 110, 110, 40});

// The toolbar.
inline constexpr paint::Srgba8 kToolbarIcon = rgb(0x3572b0);
inline constexpr paint::Srgba8 kToolbarIconDisabled = rgb(0xb4b4b4);

// The sidebar.
inline constexpr paint::Srgba8 kSidebarIcon = rgb(0x6b6f76);         // section and folder icons
inline constexpr paint::Srgba8 kSidebarCurrentView = rgb(0x0a6cc9);  // the selected row of the view selector
inline constexpr paint::Srgba8 kSidebarSelection = rgb(0xd6d6d6);    // a selected reference row

// Menus.
inline constexpr paint::Srgba8 kMenuHighlight = rgb(0x91c9f7);  // an entry hovered, pressed or open
inline constexpr paint::Srgba8 kMenuSeparator = rgb(0xbebebe);
inline constexpr paint::Srgba8 kMenuTitleActive = rgb(0x043680);  // a menu-bar title hovered, pressed or open

// The marks: the app mark, the file-status badges and the identicon.
inline constexpr paint::Srgba8 kAppMarkBackground = rgb(0x00a3bf);
inline constexpr paint::Srgba8 kAppMarkNode = rgb(0xffc400);  // the last node of the strokes
inline constexpr paint::Srgba8 kBadgeUntracked = rgb(0x6554c0);
inline constexpr paint::Srgba8 kBadgeAdded = rgb(0x36b37e);
inline constexpr paint::Srgba8 kBadgeRenamed = rgb(0x0065ff);  // also copied
inline constexpr paint::Srgba8 kBadgeModified = rgb(0xffab00);  // and any other letter; deleted takes kDanger
inline constexpr paint::Srgba8 kIdenticonBackground = rgb(0xf0f0f0);
inline constexpr paint::Srgba8 kIdenticonCell = rgb(0x6c9bd9);

// The diff panel, its code colouring and the file-history window.
inline constexpr paint::Srgba8 kDiffAddedLine = rgb(0xddffdd);
inline constexpr paint::Srgba8 kDiffRemovedLine = rgb(0xfee8ea);
inline constexpr paint::Srgba8 kDiffSelectedLine = rgb(0xcce4f7);
inline constexpr paint::Srgba8 kCodeKeyword = rgb(0x0000ff);
inline constexpr paint::Srgba8 kCodeString = rgb(0xa31515);
inline constexpr paint::Srgba8 kCodeComment = rgb(0x008000);
inline constexpr paint::Srgba8 kCodeBlank = rgb(0x969696);  // runs of spaces and tabs
// The repository views: the history and search tables, the commit details.
inline constexpr paint::Srgba8 kSelectedCommitRow = rgb(0x0a6cc9);  // a selected commit row; its text is white
inline constexpr paint::Srgba8 kTextOnSelection = rgb(0xffffff);
inline constexpr paint::Srgba8 kColumnRule = rgb(0xe9e9e9);      // column separators and row dividers
inline constexpr paint::Srgba8 kPagingText = rgb(0x2684ff);      // "Carregando mais commits…"
inline constexpr paint::Srgba8 kBranchBadge = rgb(0x3572b0);     // the icon box of a branch badge
inline constexpr paint::Srgba8 kTagBadge = rgb(0x6b778c);        // ... and of a tag badge
inline constexpr paint::Srgba8 kBadgeBorder = rgb(0xbebebe);
inline constexpr paint::Srgba8 kAheadPill = rgb(0xcdcdcd);       // the ahead count at a branch badge's end
inline constexpr paint::Srgba8 kSelectedCommitFile = rgb(0xf0f0f0);  // the selected changed file of a commit
inline constexpr paint::Srgba8 kHeadMarker = rgb(0x1e1e1e);      // the ring and dot before the HEAD commit
// The working-copy views: file rows, the operation banner, the stage buttons.
inline constexpr paint::Srgba8 kSelectedFileRow = rgb(0xcce4f7);  // a row in the multi-selection
inline constexpr paint::Srgba8 kCurrentFileRow = rgb(0xd6d6d6);   // the file whose diff is shown
inline constexpr paint::Srgba8 kBannerFill = rgb(0xfff0b2);
inline constexpr paint::Srgba8 kStageGlyph = rgb(0x6b6f76);
inline constexpr paint::Srgba8 kAvatarFill = rgb(0x3572b0);

// Modal windows and the start-up splash.
inline constexpr paint::Srgba8 kModalDim{0, 0, 0, 100};
inline constexpr paint::Srgba8 kSplashBackdrop{0, 0, 0, 40};
inline constexpr paint::Srgba8 kSplashTitle = rgb(0xebebeb);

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
// The body text's font at `size` points.
paint::FontSpec body_font(float size);

// Edits the style of the toolkit's context in place: the light theme with the program's settings.
// What the toolkit has no setting for is done by hooks of the context: the frame padding grows to
// the minimum height of an interactive widget at each frame's start, and at its end windows get
// their outline colour and scroll bars their opacity at rest.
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

// Installs the interface font definitions for the context (those given, read ahead, else read
// now); the toolkit bridge builds its fonts from them.
void setup_fonts(ImGuiContext* ctx, std::optional<paint::FontDefinitions> read = std::nullopt);

}  // namespace quorvane::ui
