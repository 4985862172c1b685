/*
 * Lays out text, draws small controls and builds combo-box contents over Dear ImGui. The text
 * painters turn a string into a laid-out job, place it as a shape and hand that to
 * shell::add_shape; the functions that take a paint::Fonts do the layout without drawing, so
 * measuring and painting share the same rules. Widgets first settle a rectangle, then ask for the
 * pointer's state over it, then paint. The combo functions build a list of ComboEntry parallel to
 * the caller's data, show it and map the clicked index back to a value, so the order of both lists
 * has to agree.
 */
#include "ui/kit/widgets.h"
#include "ui/kit/glyphs.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/text.h"
#include "engine/args.h"
#include "model/action.h"
#include "base/numbers.h"
#include "model/config.h"
#include "paint/tessellator.h"
#include "shell/bridge.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

namespace {

using paint::Point2;
using paint::Rect;
using paint::Shape;
using paint::Srgba8;

using namespace chrome_detail;

// True where s can be cut at byte i without splitting a UTF-8 character: continuation bytes have
// the form 10xxxxxx, which the mask 0xC0 isolates. In "março" the ç takes bytes 3 and 4, so a cut
// at 3 is allowed and one at 4 is not. The end of the string and anything past it count as
// boundaries.
bool char_boundary(std::string_view s, std::size_t i) {
    return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// Indexed by month number minus one, as is month_names.
constexpr const char* month_abbreviations[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                 "jul", "ago", "set", "out", "nov", "dez"};
constexpr const char* month_names[12] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                         "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Starts on Monday, so that the ISO weekday number minus one is the index.
constexpr const char* weekday_names[7] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                          "sexta-feira",   "sábado",      "domingo"};

constexpr float kMinTextWidth = 4.0f;  // a one-line text narrower than this is not painted
constexpr float kLabelCellHeight = 17.0f;
constexpr float kSplitterReach = 2.0f;  // a split bar reacts this far beyond its sides
constexpr float kMenuEntryPaddingX = 32.0f;
// This floor takes over once the text line is taller than 17 points: a line of 18 would leave (21
// - 18) / 2 = 1.5, which is raised to 2 and makes the entry 22 high instead of 21.
constexpr float kMenuEntryMinPaddingY = 2.0f;
constexpr float kMenuSeparatorHeight = 7.0f;
constexpr float kMenuSeparatorInset = 10.0f;

// The ring magnifier, placed from the field's top right corner; its handle runs down to the right.
constexpr float kRingGlassInset = 17.0f;
// Measured from the top edge of the frame, not from its middle, so the ring keeps its place when
// the field's height changes.
constexpr float kRingGlassDrop = 14.0f;
constexpr float kRingGlassRadius = 5.0f;
// 3.6 along both axes is about 5.1 along the diagonal, so the handle begins right at the edge of
// the ring of radius 5.
constexpr float kRingHandleStart = 3.6f;  // along both axes from the centre
constexpr float kRingHandleEnd = 7.5f;
constexpr float kRingGlassStroke = 1.4f;

// False for an empty string, so a true result means there is at least one digit to parse.
bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// --- Text and rules -----------------------------------------------------------------------------

paint::TextJob one_line_job(std::string_view text, const paint::FontSpec& font, paint::Srgba8 colour,
                            float max_width) {
    paint::TextJob job = paint::TextJob::simple(std::string(text), font, colour, max_width);
    // These settings belong together: one row, cut at any character rather than only between
    // words, with the ellipsis marking the cut. Without newline_breaks off, a newline would use up
    // the single row and hide the text after it.
    job.row_limit = 1;
    job.break_inside_words = true;
    job.overflow_char = U'\u2026';
    job.newline_breaks = false;
    job.row_align = paint::AxisAlign::Min;
    job.round_output = true;
    return job;
}

std::optional<paint::Shape::Text> one_line_text(paint::Fonts& fonts, float x, float y, float max_width,
                                                std::string_view text, const paint::FontSpec& font,
                                                paint::Srgba8 colour) {
    // Written as a negated comparison so that a NaN width is refused as well as one of 4 or less.
    if (!(max_width > kMinTextWidth)) return std::nullopt;
    auto laid = fonts.layout_job(one_line_job(text, font, colour, max_width));
    const float h = laid->rect.height();
    Shape::Text shape;
    // y is the middle of the row, so half the height is taken off to get the top, and both
    // coordinates are rounded to whole points. With y = 20 and a height of 15 the top is 12.5,
    // rounded to 13.
    shape.pos = {std::round(x), std::round(y - h / 2.0f)};
    shape.text = std::move(laid);
    shape.fallback_colour = colour;
    return shape;
}

paint::Shape::Text centered_text(paint::Fonts& fonts, float x, float y, std::string_view text,
                                 const paint::FontSpec& font, paint::Srgba8 colour) {
    auto laid = fonts.layout_no_wrap(std::string(text), font, colour);
    // Taken before the layout is moved into the shape. Subtracting the middle of the laid-out
    // rectangle, not half its size, also centres a layout whose rectangle does not start at zero.
    // Unlike one_line_text, the position is not rounded.
    const Point2 middle = laid->rect.center();
    Shape::Text shape;
    shape.pos = {x - middle.x, y - middle.y};
    shape.text = std::move(laid);
    shape.fallback_colour = colour;
    return shape;
}

float paint_text(ImDrawList* list, float x, float y, float max_width, std::string_view text,
                 const paint::FontSpec& font, paint::Srgba8 colour) {
    auto shape = one_line_text(shell::fonts(), x, y, max_width, text, font, colour);
    if (!shape) return 0.0f;
    // This is the width after any cut, and it has to be read before the shape is moved away in the
    // next statement.
    const float width = shape->text->rect.width();
    shell::add_shape(list, Shape{std::move(*shape)});
    return width;
}

float text_width(std::string_view text, const paint::FontSpec& font) {
    // The colour is needed only to make a layout; the result uses nothing but the rectangle's
    // width.
    return shell::fonts().layout_no_wrap(std::string(text), font, Srgba8::black())->rect.width();
}

paint::Rect paint_centered_text(ImDrawList* list, float x, float y, std::string_view text,
                                const paint::FontSpec& font, paint::Srgba8 colour) {
    Shape::Text shape = centered_text(shell::fonts(), x, y, text, font, colour);
    // Computed while the shape still owns its text, since add_shape takes it by move.
    const Rect covered = paint::text_shape_rect(shape);
    shell::add_shape(list, Shape{std::move(shape)});
    return covered;
}

void paint_hline(ImDrawList* list, float x1, float x2, float y, paint::Srgba8 colour) {
    shell::add_shape(list, Shape{Shape::Segment{{Point2{x1, y}, Point2{x2, y}}, {1.0f, colour}}});
}

void paint_vline(ImDrawList* list, float x, float y1, float y2, paint::Srgba8 colour) {
    shell::add_shape(list, Shape{Shape::Segment{{Point2{x, y1}, Point2{x, y2}}, {1.0f, colour}}});
}

void show_label_cell(float width, std::string_view text) {
    // Dummy reserves the cell in the window's layout, and the text is then painted at the place it
    // was given. A negative width becomes an empty cell that still takes its 17 points of height;
    // paint_text gets the raw width and paints nothing for it.
    ImGui::Dummy({std::max(width, 0.0f), kLabelCellHeight});
    const ImVec2 min = ImGui::GetItemRectMin();
    paint_text(ImGui::GetWindowDrawList(), min.x, min.y + kLabelCellHeight / 2.0f, width, text,
               text_style_font(TextStyle::Body), kTextLabel);
}

// --- Widgets ------------------------------------------------------------------------------------

std::optional<paint::Point2> show_splitter(const paint::Rect& rect, std::string_view id_text, bool vertical) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Only the reacting area grows, and only across the bar; the painted rectangle stays as given.
    // A vertical bar from x = 100 to 104 reacts from 98 to 106.
    Rect area = rect;
    if (vertical) {
        area.min.x -= kSplitterReach;
        area.max.x += kSplitterReach;
    } else {
        area.min.y -= kSplitterReach;
        area.max.y += kSplitterReach;
    }
    const Hit hit = interact(area, id_of(id_text));
    const bool held = hit.held;
    // Held is tested too, so the resize cursor stays while a quick drag has carried the pointer
    // off the bar.
    if (hit.hovered || held) ImGui::SetMouseCursor(vertical ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);

    fill_rect(list, rect, kPanelBackground);
    const Point2 c = rect.center();
    if (vertical) {
        paint_vline(list, c.x, rect.min.y, rect.max.y, kRule);
    } else {
        paint_hline(list, rect.min.x, rect.max.x, c.y, kRule);
    }
    if (!held) return std::nullopt;
    // The pointer's screen position, not a distance moved; it is returned in each frame the bar is
    // held, even when the pointer rests, and the caller works out the new split from it.
    return pt(ImGui::GetIO().MousePos);
}

WidgetResponse show_search_field(std::string& text, std::string_view hint, float width, const SearchFieldLook& look) {
    // The same pointer decides the push here and the pop further down, so the font stack stays
    // balanced when no font is set.
    ImFont* font = look.font ? shell::imgui_font(*look.font) : nullptr;
    if (font) ImGui::PushFont(font);
    // The inner field has a fixed label, so the string's address is what keeps several search
    // fields in one window apart. The string must stay at the same address between frames, or the
    // field becomes a new item and loses its editing state.
    ImGui::PushID(&text);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {look.padding.x, look.padding.y});
    ImGui::SetNextItemWidth(width);
    const Point2 at = pt(ImGui::GetCursorScreenPos());
    // Worked out after the font and the padding are pushed, because the frame height is the font
    // size plus twice the vertical padding. CalcItemWidth also resolves a negative width, which
    // the toolkit reads as a distance from the right edge.
    const Rect frame{at, {at.x + ImGui::CalcItemWidth(), at.y + ImGui::GetFrameHeight()}};
    const ImGuiStyle& style = ImGui::GetStyle();
    // Drawn before the pushes below, while the style still has the caller's frame colour and
    // border, and before the input so that the text lies on top of it.
    ImGui::RenderFrame(im(frame.min), im(frame.max), ImGui::GetColorU32(ImGuiCol_FrameBg), true, style.FrameRounding);

    // The field itself stops short of the magnifier, without a frame of its own: the toolkit lets
    // text run to the end of a field, past its inner margin.
    for (ImGuiCol colour : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
        ImGui::PushStyleColor(colour, toolkit_colour(Srgba8::transparent()));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Replaces the width set above, which served to compute the frame. The lower limit of 1
    // matters because zero or less would not be taken as a plain width: a negative value means
    // aligning to the right edge.
    ImGui::SetNextItemWidth(std::max(frame.width() - look.glass_room, 1.0f));
    // The toolkit wants a null-terminated string, which a string_view does not promise.
    const std::string hint_text(hint);
    WidgetResponse r;
    r.changed = ImGui::InputTextWithHint("##search", hint_text.c_str(), &text);
    // Two style variables, the frame padding and the border size; the three colours are those of
    // the loop above. A push added above needs its pop counted here.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    ImGui::PopID();
    if (font) ImGui::PopFont();
    r.rect = frame;
    // These queries refer to the last submitted item, the inner field, so they must come before
    // any other item. The room kept for the magnifier is outside that item and counts as neither
    // hovered nor clicked.
    r.hovered = ImGui::IsItemHovered();
    r.active = ImGui::IsItemActive();
    r.lost_focus = ImGui::IsItemDeactivated();
    // Editing also ends by Escape or by a click elsewhere, so the key is checked in the very frame
    // in which the field was deactivated.
    r.enter_pressed = r.lost_focus && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
    // Reports the press of the button, not its release.
    r.clicked = r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);

    // The frame is the item the layout goes on from and the one the caller asks about.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // SameLine continues from CursorPosPrevLine, and the window's content size follows
    // CursorMaxPos. Both know only the shortened inner field, so they are pushed out to the
    // frame's right edge; without this the next widget on the row would overlap the magnifier.
    window->DC.CursorPosPrevLine.x = std::max(window->DC.CursorPosPrevLine.x, frame.max.x);
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, frame.max.x);
    // Makes GetItemRectMin and GetItemRectMax report the whole frame to the caller.
    GImGui->LastItemData.Rect = ImRect(im(frame.min), im(frame.max));

    ImDrawList* list = ImGui::GetWindowDrawList();
    if (look.glass == SearchGlass::Icon) {
        // Tested after the input has run, so the icon goes away in the same frame as the first
        // typed character.
        if (text.empty())
            paint_icon(list, IconKind::Search, frame.max.x - kSearchIconInset, frame.center().y, kSearchIconSize,
                       kFrameOutline);
    } else if (look.glass == SearchGlass::Ring) {
        // For a frame whose top right corner is (400, 50) the centre is (383, 64), and the handle
        // runs from (386.6, 67.6) to (390.5, 71.5).
        const Point2 c{frame.max.x - kRingGlassInset, frame.min.y + kRingGlassDrop};
        shell::add_shape(list, Shape{Shape::Circle{c, kRingGlassRadius, Srgba8::transparent(),
                                                   {kRingGlassStroke, kTextDisabled}}});
        line(list, {c.x + kRingHandleStart, c.y + kRingHandleStart}, {c.x + kRingHandleEnd, c.y + kRingHandleEnd},
             kRingGlassStroke, kTextDisabled);
    }
    return r;
}

WidgetResponse show_hover_button(const paint::Rect& rect, std::string_view id_text,
                                 std::optional<std::string_view> tooltip) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    WidgetResponse r;
    // The response carries only the part visible inside the clip rectangle, while the hit test and
    // the shade below use the full rectangle.
    r.rect = intersect(rect, clip_of(list));
    const Hit hit = interact(rect, id_of(id_text));
    r.hovered = hit.hovered;
    r.clicked = hit.clicked;
    r.active = hit.held;
    if (r.hovered) {
        // Painted during the call, so content drawn by the caller before it would end up under the
        // shade.
        fill_rect(list, rect, kHoverShade, Shape::CornerRadii::same(kHoverCornerRadius));
        if (tooltip) show_tooltip(*tooltip);
    }
    return r;
}

MenuStyleScope::MenuStyleScope(float min_width) {
    // No gaps between entries. The toolkit has no minimum height for widgets, so the buttons'
    // vertical padding (at least 2) makes a one-line entry 21 points high.
    const float padding_y = std::max(kMenuEntryMinPaddingY, (menu_entry_height - ImGui::GetTextLineHeight()) / 2.0f);
    // With a text line of 14 points the vertical padding is 3.5, and 14 + 7 gives the 21 points of
    // an entry.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kMenuEntryPaddingX, padding_y});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Must equal the number of PushStyleVar calls above, as colours_ must equal the number of
    // colour pushes below; the destructor pops exactly these counts.
    vars_ = 3;
    // Entries at rest have no fill; a submenu entry whose menu is open counts as selected and
    // takes the header colour, so it is light blue like a hovered one.
    const ImU32 blue = toolkit_colour(kMenuHighlight);
    ImGui::PushStyleColor(ImGuiCol_Header, blue);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, blue);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, blue);
    ImGui::PushStyleColor(ImGuiCol_Button, toolkit_colour(Srgba8::transparent()));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, blue);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, blue);
    colours_ = 6;
    if (min_width > 0.0f) {
        // Holds the menu at least this wide without taking a row.
        const ImVec2 at = ImGui::GetCursorPos();
        ImGui::Dummy({min_width, 0.0f});
        ImGui::SetCursorPos(at);
    }
}

// The pops act on whatever is on top of the toolkit's stacks, so styles pushed after this scope
// began must be popped before it ends. Copying is deleted because a second object would pop the
// same entries again.
MenuStyleScope::~MenuStyleScope() {
    ImGui::PopStyleColor(colours_);
    ImGui::PopStyleVar(vars_);
}

void show_menu_separator() {
    // Kept at 1 or more so that the row still has a width when no room is left.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::Dummy({width, kMenuSeparatorHeight});
    const Rect r{pt(ImGui::GetItemRectMin()), pt(ImGui::GetItemRectMax())};
    // In a menu 200 points wide the line runs from 10 to 190, 3.5 points below the top of its row.
    const float y = r.center().y;
    paint_hline(ImGui::GetWindowDrawList(), r.min.x + kMenuSeparatorInset, r.max.x - kMenuSeparatorInset, y,
                kMenuSeparator);
}

// --- Dates --------------------------------------------------------------------------------------

std::string format_short_date(std::string_view text) {
    const std::string original(text);
    // 16 bytes reach just past the minutes, as in "2024-03-05 09:07"; seconds and an offset may
    // follow and are ignored, so the time is shown as written, without conversion to another zone.
    if (text.size() < 16) return original;
    // These are the start and end of each piece taken below. Checking them first keeps arbitrary
    // input from being cut inside a multi-byte character; such text comes back unchanged.
    for (std::size_t cut : {0, 4, 5, 7, 8, 10, 11, 13, 14, 16})
        if (!char_boundary(text, cut)) return original;
    const auto year = parse_u32(text.substr(0, 4));
    const auto month = parse_u32(text.substr(5, 2));
    const auto day = parse_u32(text.substr(8, 2));
    const auto hour = parse_u32(text.substr(11, 2));
    // The month is checked for range because it indexes the table: 03 picks entry 2, "mar".
    if (!year || !month || !day || !hour || *month < 1 || *month > 12) return original;
    std::string out = std::to_string(*day);
    out += ' ';
    out += month_abbreviations[*month - 1];
    out += ' ';
    out += std::to_string(*year);
    out += ' ';
    out += std::to_string(*hour);
    out += ':';
    // The minutes are copied as text, which keeps their leading zero, while the day and the hour
    // went through a number and lost theirs: "05" becomes 5 and "09" becomes 9.
    out += text.substr(14, 2);
    return out;
}

std::string format_long_date(std::string_view text) {
    const std::string original(text);
    if (text.empty()) return {};
    if (text.size() < 10 || !char_boundary(text, 10)) return original;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    // The size check above makes these index accesses valid. The digit checks are what allow the
    // results of parse_u32 to be dereferenced below without a test, as at most four digits fit
    // easily in 32 bits.
    if (text[4] != '-' || text[7] != '-' || !all_digits(y) || !all_digits(m) || !all_digits(d)) return original;
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*parse_u32(y))},
                                           std::chrono::month{*parse_u32(m)},
                                           std::chrono::day{*parse_u32(d)}};
    // Rejects dates that have the right form but do not exist, such as 2024-02-30 or month 13. It
    // has to come before the weekday is computed and the month is used as an index.
    if (!date.ok()) return original;
    // 2024-03-05 gives 2, and weekday_names[1] is "terça-feira".
    const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding();  // 1 = Monday
    std::string_view time;
    // The time is the eight bytes after the separator, copied without parsing; whatever follows,
    // such as an offset, is dropped. A text with no seconds is shorter than 19 bytes and yields no
    // time at all.
    if (text.size() >= 19 && char_boundary(text, 11) && char_boundary(text, 19)) time = text.substr(11, 8);

    std::string out = weekday_names[weekday - 1];
    out += ", ";
    out += std::to_string(static_cast<unsigned>(date.day()));
    out += " de ";
    out += month_names[static_cast<unsigned>(date.month()) - 1];
    out += " de ";
    out += std::to_string(static_cast<int>(date.year()));
    out += ' ';
    out += time;
    return out;
}

// --- Actions ------------------------------------------------------------------------------------

Action make_run_git_action(const std::filesystem::path& repo_path, std::string_view title,
                           std::vector<std::string> args) {
    RunGit request;
    request.title = std::string(title);
    request.repo_path = repo_path;
    // A request holds a list of commands, each a list of arguments; here the list has just one.
    request.commands.push_back(std::move(args));
    return Action{Action::RunGit{std::move(request)}};
}

Action make_resolve_conflict_action(const std::filesystem::path& repo_path, const std::string& path, bool theirs) {
    const std::string title = theirs ? "Resolver com a versão deles" : "Resolver com a minha versão";
    // The commands get the path's bytes as they are. Only the question shown to the user uses the
    // lossy decoding, so a name that is not valid UTF-8 still reaches git unaltered.
    RunGit request{title, repo_path, build_resolve_conflict_commands(path, theirs)};
    return confirm_action(title, "\"" + decode_utf8_lossy(path) + "\" ficará com essa versão e será marcado como resolvido.",
                          "Resolver", Action::RunGit{std::move(request)});
}

// --- Combo-box contents -------------------------------------------------------------------------

float combo_width_for(std::string_view widest_label) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Passes the end explicitly, since a string_view need not be null-terminated.
    const ImVec2 size = ImGui::CalcTextSize(widest_label.data(), widest_label.data() + widest_label.size());
    // GetFrameHeight stands for the square arrow button. The sum is rounded up so that a fraction
    // of a point cannot cut the label: 80.3 + 2 * 4 + 21 = 109.3 becomes 110.
    return std::ceil(size.x + style.FramePadding.x * 2 + ImGui::GetFrameHeight());
}

std::optional<std::size_t> show_combo_entries(std::span<const ComboEntry> entries) {
    std::optional<std::size_t> clicked;
    // The loop goes on after a click, so the list is still drawn whole in that frame.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ComboEntry& e = entries[i];
        // The index serves as the id, so entries with equal labels remain separate items.
        ImGui::PushID(static_cast<int>(i));
        const ImGuiSelectableFlags flags = e.enabled ? 0 : ImGuiSelectableFlags_Disabled;
        if (ImGui::Selectable(shown_by_toolkit(e.label).data(), e.selected, flags) && e.enabled) clicked = i;
        // Gives the current entry the initial focus when the list opens, which also brings it into
        // view in a long list.
        if (e.selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    return clicked;
}

std::vector<std::pair<AuthKind, std::string>> account_auth_options(std::span<const AuthKind> allowed) {
    std::vector<std::pair<AuthKind, std::string>> out;
    for (AuthKind kind : allowed) out.emplace_back(kind, std::string(auth_display_name(kind)));
    return out;
}

std::vector<std::pair<ServiceKind, std::string>> account_service_options(std::span<const ServiceKind> allowed) {
    std::vector<std::pair<ServiceKind, std::string>> out;
    for (ServiceKind kind : allowed) out.emplace_back(kind, std::string(service_display_name(kind)));
    return out;
}

// std::vector<bool> packs its values and cannot be viewed as a span, so the caller has to keep the
// allowed values in an array of bool.
std::vector<std::pair<bool, std::string>> account_protocol_options(std::span<const bool> allowed) {
    std::vector<std::pair<bool, std::string>> out;
    for (bool ssh : allowed) out.emplace_back(ssh, ssh ? "SSH" : "HTTPS");
    return out;
}

std::vector<ComboEntry> worktree_branch_entries(std::string_view current, std::span<const LocalBranch> branches,
                                                std::span<const Worktree> worktrees) {
    std::vector<ComboEntry> out;
    for (const LocalBranch& b : branches) {
        // Selection is decided from the bare name, before the label may get its suffix below. The
        // current branch can therefore be both selected and disabled.
        ComboEntry e{b.name, b.name == current};
        for (const Worktree& w : worktrees) {
            // A worktree without a branch matches nothing. The first worktree that has the branch
            // out supplies the name in the label.
            if (w.branch && *w.branch == b.name) {
                e.label = b.name + "  (aberto em " + path_display_name(w.path) + ")";
                e.enabled = false;
                break;
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

void show_worktree_branch_contents(std::string& branch, std::span<const LocalBranch> branches,
                                   std::span<const Worktree> worktrees) {
    const auto entries = worktree_branch_entries(branch, branches, worktrees);
    // Entry i belongs to branch i. The name is taken from the branch and not from the label, which
    // may carry the worktree suffix.
    if (const auto clicked = show_combo_entries(entries)) branch = branches[*clicked].name;
}

std::vector<ComboEntry> org_filter_entries(const OrgFilter& current,
                                           std::span<const std::pair<std::string, std::string>> pairs) {
    std::vector<ComboEntry> out{{"Todas", !current.has_value()}};
    // Key and label must both match for an entry to be selected, so a filter whose label has since
    // changed selects none.
    for (const auto& pair : pairs) out.push_back({pair.second, current && *current == pair});
    return out;
}

void show_org_filter_contents(OrgFilter& filter, std::span<const std::pair<std::string, std::string>> pairs) {
    const auto entries = org_filter_entries(filter, pairs);
    if (const auto clicked = show_combo_entries(entries)) {
        if (*clicked == 0) {
            filter.reset();
        } else {
            // Entry 0 is "Todas", so the pairs are shifted by one: a click on entry 3 stores
            // pairs[2].
            filter = pairs[*clicked - 1];
        }
    }
}

std::vector<ComboEntry> repo_folder_entries(std::string_view current, std::span<const std::string> folders) {
    std::vector<ComboEntry> out{{"[Raiz]", current.empty()}};
    for (const std::string& f : folders) out.push_back({f, f == current});
    return out;
}

void show_repo_folder_contents(std::string& folder, std::span<const std::string> folders) {
    const auto entries = repo_folder_entries(folder, folders);
    // The same shift by one as in the organisation filter: entry 0 stands for the root and stores
    // the empty name.
    if (const auto clicked = show_combo_entries(entries)) folder = *clicked == 0 ? std::string() : folders[*clicked - 1];
}

void show_pick_list_contents(std::string& value, std::span<const std::string> items) {
    std::vector<ComboEntry> entries;
    entries.reserve(items.size());
    // A value that is not among the items selects nothing and stays as it is until an entry is
    // clicked.
    for (const std::string& item : items) entries.push_back({item, item == value});
    if (const auto clicked = show_combo_entries(entries)) value = items[*clicked];
}

std::vector<ComboEntry> branch_filter_entries(const HistoryBranchFilter& current,
                                              std::span<const LocalBranch> branches) {
    std::vector<ComboEntry> out;
    out.push_back({"Todos os ramos", current == HistoryBranchFilter{HistoryBranchFilter::AllBranches{}}});
    out.push_back({"Ramo atual", current == HistoryBranchFilter{HistoryBranchFilter::CurrentBranch{}}});
    for (const LocalBranch& b : branches) {
        // The label may include the upstream, as in "main → origin/main", so it cannot serve as
        // the value; branch_filter_for_entry goes by index instead.
        std::string label = b.upstream ? b.name + " \u2192 " + *b.upstream : b.name;
        out.push_back({std::move(label), current == HistoryBranchFilter{HistoryBranchFilter::Branch{b.name}}});
    }
    return out;
}

HistoryBranchFilter branch_filter_for_entry(std::size_t index, std::span<const LocalBranch> branches) {
    if (index == 0) return HistoryBranchFilter::AllBranches{};
    if (index == 1) return HistoryBranchFilter::CurrentBranch{};
    // Indexes 0 and 1 have returned already, so the subtraction cannot wrap below zero. An index
    // past the last branch falls back to showing all branches.
    if (index - 2 >= branches.size()) return HistoryBranchFilter::AllBranches{};
    return HistoryBranchFilter::Branch{branches[index - 2].name};
}

void show_branch_filter_contents(HistoryBranchFilter& filter, std::span<const LocalBranch> branches) {
    const auto entries = branch_filter_entries(filter, branches);
    // The index is valid only for the same branches the entries were built from. A change to the
    // fixed entries at the top of branch_filter_entries needs the matching change in
    // branch_filter_for_entry.
    if (const auto clicked = show_combo_entries(entries)) filter = branch_filter_for_entry(*clicked, branches);
}

}  // namespace quorvane::ui
