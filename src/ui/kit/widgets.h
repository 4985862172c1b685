#pragma once
// Small drawing and widget routines shared by the views, panels, dialogs and menus: one line of
// text cut to a width, measured and centred text, thin rules, the split bar, the search field, a
// hover-highlighted click area, the menu look, the two dates, the contents of the program's combo
// boxes and the request that runs one git command as the background job.
//
// The painters draw into the toolkit draw list they are given (its clip rectangle applies); the
// widgets work in the toolkit's current window. UI thread only, inside a frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/history.h"
#include "paint/shape.h"
#include "paint/text/fonts.h"
#include "paint/text/text_layout_types.h"
#include "paint/types.h"
#include "engine/refs.h"
#include "remote/account.h"
#include "ui/kit/metrics.h"

struct ImDrawList;

namespace quorvane {
struct Action;  // action.h
}

namespace quorvane::ui {

// --- Text and rules -----------------------------------------------------------------------------

// Paints text on one row with its left edge at x, vertically centred on y, cut to max_width and
// ended by "…" when cut; a newline does not start a row. Returns the painted width; a max_width of
// 4 points or less paints nothing and returns 0.
float paint_text(ImDrawList* list, float x, float y, float max_width, std::string_view text,
                 const paint::FontSpec& font, paint::Srgba8 colour);

// The width of text without a width limit (a newline starts a row; the widest row counts).
float text_width(std::string_view text, const paint::FontSpec& font);

// Paints text without a width limit, centred on (x, y); returns the rectangle it covers.
paint::Rect paint_centered_text(ImDrawList* list, float x, float y, std::string_view text,
                                const paint::FontSpec& font, paint::Srgba8 colour);

// 1-point rules.
void paint_hline(ImDrawList* list, float x1, float x2, float y, paint::Srgba8 colour);
void paint_vline(ImDrawList* list, float x, float y1, float y2, paint::Srgba8 colour);

// A cell of width x 17 points in the current window with text in proportional 12.4, #505f79.
void show_label_cell(float width, std::string_view text);

// The layout pieces of the painters above, over a given font store.
paint::TextJob one_line_job(std::string_view text, const paint::FontSpec& font, paint::Srgba8 colour,
                            float max_width);
std::optional<paint::Shape::Text> one_line_text(paint::Fonts& fonts, float x, float y, float max_width,
                                                std::string_view text, const paint::FontSpec& font,
                                                paint::Srgba8 colour);
paint::Shape::Text centered_text(paint::Fonts& fonts, float x, float y, std::string_view text,
                                 const paint::FontSpec& font, paint::Srgba8 colour);

// --- Widgets ------------------------------------------------------------------------------------

// What a widget did this frame.
struct WidgetResponse {
    paint::Rect rect;
    bool hovered = false;
    bool clicked = false;
    bool active = false;       // pressed, dragged or being edited
    bool changed = false;      // a text field's text was edited
    bool lost_focus = false;   // a text field stopped being edited
    bool enter_pressed = false;  // ... and it was by Enter
};

// A split bar over rect that reacts 2 points beyond its sides across the bar; vertical bars split
// left from right. Returns the pointer position while it is dragged.
std::optional<paint::Point2> show_splitter(const paint::Rect& rect, std::string_view id_text, bool vertical);

// The magnifier of a search field.
enum class SearchGlass : std::uint8_t {
    Icon,  // the Search icon, while the field is empty
    Ring,  // a ring with its handle, always (the new-tab page's large field)
    None,  // no magnifier (the new-tab page's list filter, a field like the page's others)
};

// How a search field looks; the defaults make the small field of the views and panels.
struct SearchFieldLook {
    std::optional<paint::FontSpec> font;  // none: the current font
    paint::Vector2 padding{kSearchFieldPaddingX, kSearchFieldPaddingY};  // left; top and bottom
    float glass_room = kSearchGlassRoom;  // the right end the text never enters, for the magnifier
    SearchGlass glass = SearchGlass::Icon;
};

// A one-line text field over text (its id is the string's address), width wide, with a greyed
// hint while empty and the magnifier at its right end. The frame spans the width; the text, the
// hint and the cursor stay left of the room kept for the magnifier.
WidgetResponse show_search_field(std::string& text, std::string_view hint, float width,
                                 const SearchFieldLook& look = {});

// A click area over rect, shaded while hovered; the caller draws its content over it.
WidgetResponse show_hover_button(const paint::Rect& rect, std::string_view id_text,
                                 std::optional<std::string_view> tooltip = std::nullopt);

// The look of one menu's entries: no gaps, buttons with 32 points of padding left and right and
// 21 points high for one line of text, plain text at rest and light blue (#91c9f7) when hovered,
// pressed or open. Holds until the returned scope ends, which must be before the menu's
// EndMenu/EndPopup; call it at the start of every menu and submenu.
inline constexpr float menu_entry_height = 21.0f;
class MenuStyleScope {
public:
    explicit MenuStyleScope(float min_width);
    ~MenuStyleScope();
    MenuStyleScope(const MenuStyleScope&) = delete;
    MenuStyleScope& operator=(const MenuStyleScope&) = delete;

private:
    int vars_ = 0;
    int colours_ = 0;
};
[[nodiscard]] inline MenuStyleScope apply_menu_style(float min_width) { return MenuStyleScope(min_width); }

// A line between menu entries, 7 points high.
void show_menu_separator();

// --- Dates --------------------------------------------------------------------------------------

// "2024-03-05 09:07:33 +0100" → "5 mar 2024 9:07"; the input itself when it does not parse.
std::string format_short_date(std::string_view text);
// "2024-03-05 09:07:33" → "terça-feira, 5 de março de 2024 09:07:33"; the input itself when the
// date does not parse; without a time the result ends in a space.
std::string format_long_date(std::string_view text);

// --- Actions ------------------------------------------------------------------------------------

// Action::RunGit running the one command args (without "git") in the repository folder.
Action make_run_git_action(const std::filesystem::path& repo_path, std::string_view title,
                           std::vector<std::string> args);
// Our side (or theirs) of a conflicted path, which is then marked resolved, behind its confirmation.
Action make_resolve_conflict_action(const std::filesystem::path& repo_path, const std::string& path, bool theirs);

// --- Combo-box contents -------------------------------------------------------------------------
// Each lists its entries as selectable labels inside an open combo box, the current value's entry
// selected, and stores the value of a clicked entry.

struct ComboEntry {
    std::string label;
    bool selected = false;
    bool enabled = true;
};

// Shows the entries; the index of the one clicked this frame.
std::optional<std::size_t> show_combo_entries(std::span<const ComboEntry> entries);

// The width of a closed combo box whose widest label is given: the label, the frame's padding and
// the arrow button.
float combo_width_for(std::string_view widest_label);

// The width of a closed combo box that shows any of the labels without cutting it.
template <class T, std::size_t N>
float combo_width_for(const std::pair<T, std::string> (&options)[N]) {
    float width = 0;
    for (const auto& option : options) width = std::max(width, combo_width_for(option.second));
    return width;
}

// One entry per (value, label) pair; returns whether a click changed the value.
template <class T>
bool show_option_contents(T& value, std::span<const std::pair<T, std::string>> options) {
    std::vector<ComboEntry> entries;
    entries.reserve(options.size());
    for (const auto& [v, label] : options) entries.push_back({label, v == value});
    const auto clicked = show_combo_entries(entries);
    if (!clicked || options[*clicked].first == value) return false;
    value = options[*clicked].first;
    return true;
}

// The allowed authentication kinds, services and protocols (false: HTTPS, true: SSH) with labels.
std::vector<std::pair<AuthKind, std::string>> account_auth_options(std::span<const AuthKind> allowed);
std::vector<std::pair<ServiceKind, std::string>> account_service_options(std::span<const ServiceKind> allowed);
std::vector<std::pair<bool, std::string>> account_protocol_options(std::span<const bool> allowed);

// One entry per local branch; one already checked out in a worktree is disabled and names it.
std::vector<ComboEntry> worktree_branch_entries(std::string_view current, std::span<const LocalBranch> branches,
                                                std::span<const Worktree> worktrees);
void show_worktree_branch_contents(std::string& branch, std::span<const LocalBranch> branches,
                                   std::span<const Worktree> worktrees);

// "Todas" (no filter), then one entry per (key, label) pair.
using OrgFilter = std::optional<std::pair<std::string, std::string>>;
std::vector<ComboEntry> org_filter_entries(const OrgFilter& current,
                                           std::span<const std::pair<std::string, std::string>> pairs);
void show_org_filter_contents(OrgFilter& filter, std::span<const std::pair<std::string, std::string>> pairs);

// "[Raiz]" (the empty name), then one entry per folder.
std::vector<ComboEntry> repo_folder_entries(std::string_view current, std::span<const std::string> folders);
void show_repo_folder_contents(std::string& folder, std::span<const std::string> folders);

// One entry per string.
void show_pick_list_contents(std::string& value, std::span<const std::string> items);

// "Todos os ramos", "Ramo atual", then one entry per local branch ("{} → {}" with its upstream).
std::vector<ComboEntry> branch_filter_entries(const HistoryBranchFilter& current,
                                              std::span<const LocalBranch> branches);
// The filter of entry index of branch_filter_entries.
HistoryBranchFilter branch_filter_for_entry(std::size_t index, std::span<const LocalBranch> branches);
void show_branch_filter_contents(HistoryBranchFilter& filter, std::span<const LocalBranch> branches);

}  // namespace quorvane::ui
