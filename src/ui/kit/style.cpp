/*
 * Holds the look as one constant Style and copies it into a toolkit context, then finds and
 * installs the interface fonts. apply_style fills the toolkit's sizes and colours once and
 * registers two context hooks that run every frame: one sets the frame padding before widgets are
 * laid out, the other edits the finished draw lists before they are rendered. That second hook
 * recognises outlines and scroll bars by the exact colours apply_style stored, so those slots and
 * the hook must change together. Fonts take a separate path: candidate files are read in order,
 * put in front of the built-in definitions and handed to the shell.
 */
#include "ui/kit/style.h"

#include "base/paths.h"
#include "platform/files.h"
#include "shell/font_registry.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace quorvane::ui {

namespace {

using paint::Srgba8;

// Four different bytes make any swapped channel stop the build. The hooks compare packed colours
// for equality, so a different byte order would make them miss their vertices.
static_assert(toolkit_colour({0x12, 0x34, 0x56, 0x78}) == IM_COL32(0x12, 0x34, 0x56, 0x78),
              "toolkit_colour packs like the toolkit");

// Outline width, foreground width and expansion keep the defaults of WidgetVisuals; all states
// share the text colour.
WidgetVisuals visuals(Srgba8 fill, Srgba8 outline, float radius) {
    WidgetVisuals v;
    v.fill = fill;
    v.outline = outline;
    v.foreground = kText;
    v.corner_radius = radius;
    return v;
}

// Sets only what has no default in Style; spacing, minimum sizes, outline widths and scroll
// settings come from the member initialisers.
Style make_light_style() {
    Style s;
    s.text_styles = {
        {TextStyle::Body, {kBodyTextSize, paint::FontFamily::proportional()}},
        {TextStyle::Button, {kBodyTextSize, paint::FontFamily::proportional()}},
        {TextStyle::Small, {kSmallTextSize, paint::FontFamily::proportional()}},
        {TextStyle::Heading, {kHeadingTextSize, paint::FontFamily::proportional()}},
        {TextStyle::Monospace, {kCodeTextSize, paint::FontFamily::monospace()}},
    };
    s.noninteractive = visuals(rgb(0xf8f8f8), kRule, 2.0f);
    s.inactive = visuals(rgb(0xe5e5e5), kFrameOutline, 1.0f);
    s.hovered = visuals(rgb(0xe5f1fb), rgb(0x0078d7), 1.0f);
    s.active = visuals(kPressedFill, rgb(0x005499), 1.0f);
    // The copy must stay below the line that fills hovered, or open would get empty visuals.
    s.open = s.hovered;  // a button whose menu is open looks hovered
    s.selection_fill = rgb(0xadd6ff);
    s.selection_stroke = kText;
    s.hyperlink = rgb(0x2684ff);
    s.faint_background = kPanelBackground;
    s.extreme_background = kContentBackground;
    s.code_background = rgb(0xe6e6e6);
    s.warning = rgb(0xff6400);
    s.error = rgb(0xff0000);
    s.window_fill = rgb(0xf2f2f2);
    s.window_outline = rgb(0x8a8a8a);
    s.panel_fill = kPanelBackground;
    return s;
}

// Scales only the alpha: an opaque colour with 0.6 keeps its red, green and blue and gets alpha
// 0.6, as the toolkit's straight alpha wants.
ImVec4 colour(Srgba8 c, float alpha = 1.0f) {
    return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f * alpha);
}

// --- What the toolkit has no setting for --------------------------------------------------------

constexpr ImGuiID kStyleHookOwner = 0x71756f72;

// Gives a style colour the integer form that vertices carry, so the two can be compared exactly.
ImU32 packed(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }

// Replaces the alpha byte instead of scaling it. Adding 0.5 rounds to nearest: 0.5 gives 128 and 1
// gives 255. The alpha must lie in 0 to 1.
ImU32 with_alpha(ImU32 c, float alpha) {
    return (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha * 255.0f + 0.5f) << IM_COL32_A_SHIFT);
}

// Buttons, fields and combo boxes take their height from the frame padding: it grows so that a
// frame around one line of the default font is at least the minimum height.
void settle_frame_padding(ImGuiContext* ctx, ImGuiContextHook*) {
    // Runs after the toolkit has chosen the frame's font, so FontSize is current.
    ImGuiContext& g = *ctx;
    const Style& s = light_style();
    // With a 14-point font the padding is (21 - 14) / 2 = 3.5 and the frame 21 high; with 20
    // points the result 0.5 gives way to the style's 2. Starting from the constant style, not from
    // last frame's padding, keeps it from growing frame by frame.
    g.Style.FramePadding.y = std::max(s.button_padding.y, (s.interact_min_height - g.FontSize) / 2.0f);
}

// Climbs from the hovered window through its child windows, so a pointer over a nested child also
// counts as over the areas around it.
bool pointer_over(const ImGuiContext& g, const ImGuiWindow* window) {
    for (const ImGuiWindow* w = g.HoveredWindow; w; w = w->ParentWindow) {
        if (w == window) return true;
        // A popup can have a parent too, the window that opened it. Stopping here keeps a pointer
        // over the popup from counting as over that window.
        if (!(w->Flags & ImGuiWindowFlags_ChildWindow)) break;
    }
    return false;
}

// True in a band of 2 points on either side of the window's edges.
bool near_outline(const ImGuiWindow& window, ImVec2 p) {
    constexpr float reach = 2.0f;  // the stroke, its smoothing fringe and the rounded corners
    const ImVec2 a = window.Pos, b(window.Pos.x + window.Size.x, window.Pos.y + window.Size.y);
    // Without this test a point far below the window but in line with its left edge would pass: in
    // a 100 by 100 window at the origin, (1, 500) is only 1 from x = 0.
    if (p.x < a.x - reach || p.y < a.y - reach || p.x > b.x + reach || p.y > b.y + reach) return false;
    return std::min({std::abs(p.x - a.x), std::abs(p.x - b.x), std::abs(p.y - a.y), std::abs(p.y - b.y)}) <= reach;
}

// The toolkit draws window outlines and frame outlines in one colour: windows, menus, popups and
// tooltips get theirs here.
void recolour_outline(const ImGuiContext& g, ImGuiWindow& window) {
    if (window.WindowBorderSize <= 0.0f || !window.DrawList) return;
    // Plain child windows are left alone. Submenus carry both the child and the popup flag and
    // still need the window outline.
    if ((window.Flags & ImGuiWindowFlags_ChildWindow) && !(window.Flags & ImGuiWindowFlags_Popup)) return;
    // Alpha is masked out of the comparison and kept in the result, so the transparent vertices of
    // the smoothing fringe change colour too and the edge stays smooth.
    const ImU32 frame = packed(g.Style.Colors[ImGuiCol_Border]) & ~IM_COL32_A_MASK;
    const ImU32 outline = toolkit_colour(light_style().window_outline) & ~IM_COL32_A_MASK;
    // Colour alone would also catch button and field outlines; the position test limits the change
    // to the window's edge.
    for (ImDrawVert& v : window.DrawList->VtxBuffer)
        if ((v.col & ~IM_COL32_A_MASK) == frame && near_outline(window, v.pos))
            v.col = outline | (v.col & IM_COL32_A_MASK);
}

// Scroll bars are drawn at the opacities of the pointer over the scroll area; at rest they fade
// out, and the bar's background darkens while the bar is hovered or dragged.
void fade_scroll_bars(const ImGuiContext& g, ImGuiWindow& window) {
    // Each bar is in one of three states. At rest, background and handle both drop to opacity 0;
    // with the pointer over the area they stay as drawn; hovered or dragged, only the background
    // changes, from 0.4 to 0.7.
    if (!window.DrawList) return;
    const ScrollStyle& scroll = light_style().scroll;
    // These must be the stored slots, since vertices are matched by exact value, and the two must
    // differ or the handle would be treated as background.
    const ImU32 background = packed(g.Style.Colors[ImGuiCol_ScrollbarBg]);
    const ImU32 handle = packed(g.Style.Colors[ImGuiCol_ScrollbarGrab]);
    const bool over = pointer_over(g, &window);
    for (const ImGuiAxis axis : {ImGuiAxis_X, ImGuiAxis_Y}) {
        if (!(axis == ImGuiAxis_X ? window.ScrollbarX : window.ScrollbarY)) continue;
        const ImGuiID id = ImGui::GetWindowScrollbarID(&window, axis);
        // ActiveId keeps a dragged bar visible after the pointer has left the scroll area.
        const bool hot = g.HoveredId == id || g.ActiveId == id;
        // The bar was already drawn with the opacities of this state.
        if (over && !hot) continue;
        ImRect bar = ImGui::GetWindowScrollbarRect(&window, axis);
        // Contains leaves out the right and bottom edges, so without the extra point vertices
        // lying on them would keep their old opacity.
        bar.Expand(1.0f);
        const float background_alpha = hot ? scroll.background_opacity[2] : scroll.background_opacity[0];
        // A child's decorations may lie in its parent's list.
        for (ImGuiWindow* w = &window; w; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
            // A parent's list also holds other content, so a vertex must match both the bar's
            // rectangle and one of its colours.
            for (ImDrawVert& v : w->DrawList->VtxBuffer) {
                if (!bar.Contains(v.pos)) continue;
                // A hot handle needs no change: the toolkit drew it in its hovered or active
                // colour, already at full opacity.
                if (v.col == background) v.col = with_alpha(v.col, background_alpha);
                else if (v.col == handle && !hot) v.col = with_alpha(v.col, scroll.handle_opacity[0]);
            }
        }
    }
}

// Runs when the frame's draw lists are complete but not yet gathered for rendering, the last point
// at which editing vertices shows in this frame.
void finish_windows(ImGuiContext* ctx, ImGuiContextHook*) {
    ImGuiContext& g = *ctx;
    for (ImGuiWindow* window : g.Windows) {
        // Windows not submitted this frame, or hidden, are not rendered, so their lists are left
        // alone.
        if (!window->Active || window->Hidden) continue;
        recolour_outline(g, *window);
        fade_scroll_bars(g, *window);
    }
}

// Looks for its own owner id first, so applying the style again to a context does not run the
// callbacks twice per frame.
void install_style_hooks(ImGuiContext* ctx) {
    for (const ImGuiContextHook& hook : ctx->Hooks)
        if (hook.Owner == kStyleHookOwner) return;
    // A local is enough, because AddContextHook copies the hook into the context.
    ImGuiContextHook frame;
    frame.Type = ImGuiContextHookType_NewFramePost;
    frame.Owner = kStyleHookOwner;
    frame.Callback = settle_frame_padding;
    ImGui::AddContextHook(ctx, &frame);
    ImGuiContextHook render;
    render.Type = ImGuiContextHookType_RenderPre;
    render.Owner = kStyleHookOwner;
    render.Callback = finish_windows;
    ImGui::AddContextHook(ctx, &render);
}

}  // namespace

// Built on the first call and unchanged afterwards, so the hooks can read it every frame and
// references to it stay valid.
const Style& light_style() {
    static const Style style = make_light_style();
    return style;
}

paint::FontSpec text_style_font(TextStyle style) {
    for (const auto& [s, font] : light_style().text_styles)
        if (s == style) return font;
    // Used only for a style without an entry in the list; it equals the body font.
    return {kBodyTextSize, paint::FontFamily::proportional()};
}

// Relies on the family "bold" being in the installed definitions; interface_font_definitions
// creates it even when no bold file is found.
paint::FontSpec bold_font(float size) { return {size, paint::FontFamily::named("bold")}; }

// Changes a copy, so the family follows the Body entry while the shared style keeps its size.
paint::FontSpec body_font(float size) {
    paint::FontSpec font = text_style_font(TextStyle::Body);
    font.size = size;
    return font;
}

// The toolkit's style calls act on the current context, so ctx is made current for the edit and
// the caller's context is put back at the end.
void apply_style(ImGuiContext* ctx) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx);
    ImGuiStyle& style = ImGui::GetStyle();
    // Comes first so that colour slots not set below hold the light theme's values instead of the
    // previous ones.
    ImGui::StyleColorsLight(&style);
    const Style& s = light_style();

    style.ItemSpacing = ImVec2(s.item_spacing.x, s.item_spacing.y);
    // The vertical value is only a starting point; the hook sets it again each frame from the font
    // size.
    style.FramePadding = ImVec2(s.button_padding.x, s.button_padding.y);
    style.WindowPadding = ImVec2(s.menu_margin, s.menu_margin);  // menus, popups and tooltips
    style.ScrollbarSize = s.scroll.bar_width;
    style.GrabMinSize = s.scroll.handle_min_length;
    style.FrameRounding = s.inactive.corner_radius;
    style.GrabRounding = s.inactive.corner_radius;
    style.TabRounding = s.inactive.corner_radius;
    style.ChildRounding = s.noninteractive.corner_radius;
    style.WindowRounding = s.window_corner_radius;
    style.PopupRounding = s.menu_corner_radius;
    style.WindowBorderSize = s.window_outline_width;
    style.PopupBorderSize = s.window_outline_width;
    style.FrameBorderSize = s.inactive.outline_width;  // button frames are shown

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = colour(s.inactive.foreground);
    c[ImGuiCol_WindowBg] = colour(s.window_fill);
    c[ImGuiCol_PopupBg] = colour(s.window_fill);
    c[ImGuiCol_MenuBarBg] = colour(s.panel_fill);
    c[ImGuiCol_TitleBg] = colour(s.window_fill);
    c[ImGuiCol_TitleBgActive] = colour(s.window_fill);
    c[ImGuiCol_TitleBgCollapsed] = colour(s.window_fill);
    // One border colour serves windows and frames in the toolkit: the frames' outline.
    c[ImGuiCol_Border] = colour(s.inactive.outline);
    // Hides the second, offset border the toolkit draws for frames.
    c[ImGuiCol_BorderShadow] = colour(Srgba8::transparent());
    c[ImGuiCol_FrameBg] = colour(s.extreme_background);
    c[ImGuiCol_FrameBgHovered] = colour(s.hovered.fill);
    c[ImGuiCol_FrameBgActive] = colour(s.active.fill);
    c[ImGuiCol_Button] = colour(s.inactive.fill);
    c[ImGuiCol_ButtonHovered] = colour(s.hovered.fill);
    c[ImGuiCol_ButtonActive] = colour(s.active.fill);
    c[ImGuiCol_Header] = colour(s.selection_fill);
    c[ImGuiCol_HeaderHovered] = colour(s.hovered.fill);
    c[ImGuiCol_HeaderActive] = colour(s.active.fill);
    c[ImGuiCol_Tab] = colour(s.inactive.fill);
    c[ImGuiCol_TabHovered] = colour(s.hovered.fill);
    c[ImGuiCol_TabActive] = colour(s.active.fill);
    c[ImGuiCol_TabUnfocused] = colour(s.inactive.fill);
    c[ImGuiCol_TabUnfocusedActive] = colour(s.active.fill);
    c[ImGuiCol_Separator] = colour(s.noninteractive.outline);
    c[ImGuiCol_SeparatorHovered] = colour(s.hovered.outline);
    c[ImGuiCol_SeparatorActive] = colour(s.active.outline);
    c[ImGuiCol_CheckMark] = colour(s.inactive.foreground);
    c[ImGuiCol_SliderGrab] = colour(s.inactive.outline);
    c[ImGuiCol_SliderGrabActive] = colour(s.active.outline);
    c[ImGuiCol_TextSelectedBg] = colour(s.selection_fill);
    c[ImGuiCol_NavHighlight] = colour(s.hovered.outline);
    // Drawn as with the pointer over the scroll area; the frame's end fades them at rest.
    c[ImGuiCol_ScrollbarBg] = colour(s.faint_background, s.scroll.background_opacity[1]);
    // The resting state is recognised by this exact colour and opacity; the hovered and active
    // handles below use full opacity, which the hook leaves as it is.
    c[ImGuiCol_ScrollbarGrab] = colour(s.inactive.outline, s.scroll.handle_opacity[1]);
    c[ImGuiCol_ScrollbarGrabHovered] = colour(s.hovered.outline, s.scroll.handle_opacity[2]);
    c[ImGuiCol_ScrollbarGrabActive] = colour(s.active.outline, s.scroll.handle_opacity[2]);
    install_style_hooks(ctx);
    // Needed on every way out: an early return added above would leave the caller drawing into
    // ctx.
    ImGui::SetCurrentContext(previous);
}

// Order is preference, and a path that cannot be read is passed over, so one list serves Windows
// and several Linux font layouts.
const std::vector<std::string>& ui_font_candidates() {
    static const std::vector<std::string> list = {
        "C:/Windows/Fonts/segoeui.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    };
    return list;
}

// Follows the regular list entry by entry, but is searched on its own: if the first regular font
// has no bold file beside it, the bold text comes from a later family.
const std::vector<std::string>& ui_bold_font_candidates() {
    static const std::vector<std::string> list = {
        "C:/Windows/Fonts/segoeuib.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
        "/usr/share/fonts/noto/NotoSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    };
    return list;
}

// Fixed-width faces only, since these go in front of the monospace family.
const std::vector<std::string>& code_font_candidates() {
    static const std::vector<std::string> list = {
        "C:/Windows/Fonts/consola.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
        "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    };
    return list;
}

void add_font(paint::FontDefinitions& definitions, const std::string& name, std::vector<std::uint8_t> bytes,
              const paint::FontFamily& family) {
    // The bytes are moved into shared, constant font data, so copying the definitions does not
    // copy whole font files.
    definitions.font_data[name] = std::make_shared<const paint::FontData>(paint::FontData::from_owned(std::move(bytes)));
    auto& list = definitions.families[family];
    list.insert(list.begin(), name);
}

std::optional<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
    // Read errors (a folder of that name, a failing disk) count as unreadable, not as an empty file.
    auto bytes = platform::read_file(path_from_utf8(path));
    // Returning none, not an empty vector, lets the search go on to the next candidate.
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// Each font is optional: a missing one leaves its family with the built-in fonts, and bold falls
// back to the regular interface font.
paint::FontDefinitions interface_font_definitions(const FileReader& read) {
    paint::FontDefinitions d = paint::default_font_definitions();
    auto first_readable = [&](const std::vector<std::string>& candidates) -> std::optional<std::vector<std::uint8_t>> {
        // Stops at the first success, so later files are not read at all.
        for (const std::string& path : candidates)
            if (auto bytes = read(path)) return bytes;
        return std::nullopt;
    };
    auto ui = first_readable(ui_font_candidates());
    auto bold = first_readable(ui_bold_font_candidates());
    auto code = first_readable(code_font_candidates());
    if (ui) add_font(d, "ui", std::move(*ui), paint::FontFamily::proportional());
    if (code) add_font(d, "code", std::move(*code), paint::FontFamily::monospace());
    // Looked up only after "ui" was added, so the copy for bold starts with it. Copied earlier, a
    // system without a bold file would show bold text in the built-in font.
    auto proportional = d.families.find(paint::FontFamily::proportional());
    d.families[paint::FontFamily::named("bold")] =
        proportional != d.families.end() ? proportional->second : std::vector<std::string>{};
    // Must follow the assignment above, which would otherwise overwrite the list. With all files
    // found, bold holds "ui-bold", then "ui", then the built-in names.
    if (bold) add_font(d, "ui-bold", std::move(*bold), paint::FontFamily::named("bold"));
    return d;
}

// Definitions passed in are moved on without touching the disk; otherwise the candidate files are
// read during this call.
void setup_fonts(ImGuiContext* ctx, std::optional<paint::FontDefinitions> read) {
    shell::install_font_definitions(ctx, read ? std::move(*read) : interface_font_definitions());
}

}  // namespace quorvane::ui
