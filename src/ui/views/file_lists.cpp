/*
 * Draws the working-copy view each frame and turns the pointer's work on it into selection edits
 * and Actions. show_status_lists divides its rectangle and runs show_file_list for the staged
 * list, then for the unstaged one, and only then draws the diff, so a click handled this frame
 * comes before the diff's mode is chosen. A row's click passes through click_status_row or
 * secondary_click_status_row, which edit the tab's selection and name the file for
 * select_status_file. Both lists share that one selection, whose entries carry the staged flag.
 * Stage and unstage commands leave as lists of paths.
 */
#include "ui/views/file_lists.h"
#include "ui/views/diff_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "base/text.h"
#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/shapes.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/kit/glyphs.h"
#include "ui/views/file_menu.h"
#include "ui/views/metrics.h"
#include "ui/views/text_button.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;

namespace {

// The filter bar: the sort combo at its left with the spinner after it, the search field at its
// right end.
constexpr float kFilterBarHeight = 27.0f;
constexpr float kBarInsetLeft = 2.0f;
constexpr float kBarInsetY = 2.0f;
constexpr float kBarInsetRight = 6.0f;
constexpr float kSortComboWidth = 170.0f;
constexpr float kSpinnerGap = 6.0f;
constexpr float kSpinnerStroke = 1.5f;
constexpr float kSearchWidth = 230.0f;
// A file row: the path leaves room for the stage button at its right end.
constexpr float kPathRightRoom = 64.0f;
constexpr float kStageButtonCentre = 15.0f;  // from the row's right end
constexpr float kStageButtonSide = 18.0f;
constexpr float kStageGlyphHalf = 4.5f;
constexpr float kStageGlyphStroke = 1.8f;
// A list's header, inset from its edges.
constexpr float kHeaderInsetX = 5.0f;
constexpr float kHeaderInsetY = 2.0f;

// The staged flag is part of the key, so a path with changes in both lists can be selected in one
// and not in the other.
bool is_selected(const RepoTab& tab, const std::string& path, bool staged) {
    return tab.selected_files.contains(StatusFileChoice{path, staged});
}

// Being current is separate from being selected: a Ctrl click can take a row out of selected_files
// and still make it the current file.
bool is_current(const RepoTab& tab, const std::string& path, bool staged) {
    return tab.selected_file && tab.selected_file->first == path && tab.selected_file->second == staged;
}

void show_filter_bar(const Rect& bar, RepoTab& tab) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, bar, kPanelBackground);
    paint_hline(list, bar.min.x, bar.max.x, bar.min.y + kFilterBarHeight - 0.5f, kRule);
    ImGui::PushID("status-filters");
    const Rect inner{{bar.min.x + kBarInsetLeft, bar.min.y + kBarInsetY}, {bar.max.x - kBarInsetRight, bar.max.y - kBarInsetY}};
    static const std::pair<FileSortOrder, std::string> orders[] = {
        {FileSortOrder::ByStatus, "Ordenado por estado"},
        {FileSortOrder::ByPath, "Ordenado por caminho"},
        {FileSortOrder::ByName, "Ordenado por nome"},
    };
    const float field_height = ImGui::GetFrameHeight();
    // One y serves both fields, centred by the toolkit's frame height, so they stay in line when
    // the font or the padding changes.
    const float y = inner.center().y - field_height / 2;
    ImGui::SetCursorScreenPos({inner.min.x, y});
    ImGui::SetNextItemWidth(kSortComboWidth);
    // Starts at the first order so that the combo has a label even when tab.file_sort matches no
    // entry.
    const auto* current = &orders[0];
    for (const auto& o : orders)
        if (o.first == tab.file_sort) current = &o;
    if (ImGui::BeginCombo("##file-sort", current->second.c_str())) {
        show_option_contents<FileSortOrder>(tab.file_sort, orders);
        ImGui::EndCombo();
    }
    // The spinner is only painted, and the search field is placed from the right end, so neither
    // field moves when loading starts or stops.
    if (tab.loading())
        paint_spinner(list, {inner.min.x + kSortComboWidth + kSpinnerGap + kSpinnerSize / 2, inner.center().y},
                      kSpinnerSize, kTextMuted, kSpinnerStroke);
    ImGui::SetCursorScreenPos({inner.max.x - kSearchWidth, y});
    show_search_field(tab.status_filter, "Pesquisar", kSearchWidth);
    ImGui::PopID();
}

// What one row did this frame.
struct RowResponse {
    // Not set for a click on the stage button, so staging a file leaves the selection as it was.
    bool clicked = false;
    bool secondary_clicked = false;
    bool stage_clicked = false;
};

RowResponse paint_status_file_row(const Rect& row, const StatusListItem& item, bool staged, bool selected,
                                  bool current) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const std::string& path = item.entry.path;
    RowResponse out;
    // The digit keeps the two lists apart when both hold the same path: "row1a.txt" is the staged
    // row, "row0a.txt" the unstaged one.
    const Hit hit = interact(row, id_of(fmt::format("row{}{}", staged ? 1 : 0, path)), false, true);
    if (hit.visible && probing()) probe_item((staged ? "status/staged/" : "status/unstaged/") + path);
    // The first match wins, so a row that is both selected and current takes the selection's
    // colour, and hovering shows only on rows that are neither.
    if (selected) {
        fill_rect(list, row, kSelectedFileRow);
    } else if (current) {
        fill_rect(list, row, kCurrentFileRow);
    } else if (hit.hovered) {
        fill_rect(list, row, kHoverFill);
    }
    paint_hline(list, row.min.x, row.max.x, row.max.y - 0.5f, kColumnRule);
    const float cy = row.center().y;
    add_status_badge(list, row.min.x + kFileBadgeCentre, cy, item.letter);
    // Git's bytes are kept for the commands; the screen shows them as text.
    const std::string text = decode_utf8_lossy(
        staged && item.entry.orig_path ? fmt::format("{} → {}", *item.entry.orig_path, path) : path);
    paint_text(list, row.min.x + kFilePathLeft, cy, row.width() - kPathRightRoom, text, text_style_font(TextStyle::Body),
               kText);

    const Rect button =
        Rect::from_center_size({row.max.x - kStageButtonCentre, cy}, {kStageButtonSide, kStageButtonSide});
    out.stage_clicked = show_stage_button(button, path, staged);
    // The row's hit area runs under the button as well. Testing the pointer besides stage_clicked
    // keeps a click that lands on the button from also selecting the row.
    const bool over_button = button.contains(pt(ImGui::GetIO().MousePos));
    out.clicked = hit.clicked && !out.stage_clicked && !over_button;
    // Acts on release, wherever the press began: the row hovered at that moment answers.
    out.secondary_clicked = hit.hovered && !over_button && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
    return out;
}

}  // namespace

std::vector<std::string> list_action_paths(std::span<const StatusEntry> entries, bool staged) {
    std::vector<std::string> paths;
    for (const auto& e : entries) {
        paths.push_back(e.path);
        // Only an index status of R adds the source. For a.txt renamed to b.txt the staged list
        // sends b.txt and a.txt, while the unstaged list sends b.txt alone.
        if (staged && e.index_status == U'R' && e.orig_path) paths.push_back(*e.orig_path);
    }
    return paths;
}

std::vector<std::string> list_action_paths(std::span<const StatusListItem> rows, bool staged) {
    // Copies the entries so that the rename rule stays in the other overload alone; the order of
    // the rows is kept.
    std::vector<StatusEntry> entries;
    entries.reserve(rows.size());
    for (const auto& r : rows) entries.push_back(r.entry);
    return list_action_paths(entries, staged);
}

std::optional<StatusFileChoice> click_status_row(RepoTab& tab, std::span<const StatusListItem> rows,
                                                 std::size_t index, bool staged, bool ctrl, bool shift) {
    // An index past the end changes nothing, neither the selection nor the current file.
    if (index >= rows.size()) return std::nullopt;
    StatusFileChoice clicked{rows[index].entry.path, staged};
    // Tested before Shift, so Ctrl wins when both are held. It toggles this row alone: erase
    // answers 0 when the row was not selected, and then it is inserted. Entries of the other list
    // stay, so a selection can span both lists.
    if (ctrl) {
        if (!tab.selected_files.erase(clicked)) tab.selected_files.insert(clicked);
        return clicked;
    }
    if (shift) {
        // The range runs from the current file when that is in this list, else from the clicked
        // row, which then is selected alone. With the current file at row 7, a Shift click on row
        // 5 selects rows 5 to 7.
        std::size_t anchor = index;
        if (tab.selected_file && tab.selected_file->second == staged) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].entry.path == tab.selected_file->first) anchor = i;
        }
        // Drops the other list's entries too, so a range never mixes staged and unstaged files.
        tab.selected_files.clear();
        for (std::size_t i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            tab.selected_files.insert({rows[i].entry.path, staged});
        // The current file stays as it is, so the next Shift click measures from the same anchor.
        return std::nullopt;
    }
    // A plain click replaces the selection of both lists.
    tab.selected_files = {clicked};
    return clicked;
}

std::optional<StatusFileChoice> secondary_click_status_row(RepoTab& tab, std::span<const StatusListItem> rows,
                                                           std::size_t index, bool staged) {
    if (index >= rows.size()) return std::nullopt;
    StatusFileChoice clicked{rows[index].entry.path, staged};
    // A row already in the selection leaves it whole, so the context menu can act on all the
    // selected files.
    if (tab.selected_files.contains(clicked)) return std::nullopt;
    tab.selected_files = {clicked};
    return clicked;
}

std::vector<StatusEntry> file_menu_entries(const RepoTab& tab, std::span<const StatusListItem> rows,
                                           std::size_t index, bool staged) {
    std::vector<StatusEntry> entries;
    for (const auto& r : rows)
        if (is_selected(tab, r.entry.path, staged)) entries.push_back(r.entry);
    // With nothing selected in this list the row under the menu stands in; an index past the end
    // as well gives an empty result.
    if (entries.empty() && index < rows.size()) entries.push_back(rows[index].entry);
    return entries;
}

float dragged_details_fraction(float pointer_x, float left, float width) {
    // Guards the division below. With left 100 and width 800, a pointer at 500 gives (500 - 100) /
    // 800 = 0.5 before the limits apply.
    if (width <= 0) return 0.5f;
    return std::clamp((pointer_x - left) / width, kMinSideFraction, kMaxSideFraction);
}

bool show_stage_button(const Rect& rect, const std::string& path, bool staged) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The "move" prefix keeps this id apart from the "row" id of the row beneath, which is built
    // from the same flag and path.
    const Hit hit = interact(rect, id_of(fmt::format("move{}{}", staged ? 1 : 0, path)));
    fill_rect(list, rect, hit.hovered ? kCurrentFileRow : kPanelBackground,
              paint::Shape::CornerRadii::same(kHoverCornerRadius));
    const Point2 c = rect.center();
    const float d = kStageGlyphHalf;
    line(list, {c.x - d, c.y}, {c.x + d, c.y}, kStageGlyphStroke, kStageGlyph);
    // The second stroke turns the minus into a plus. Each stroke is 9 points long, twice
    // kStageGlyphHalf, in a square of 18.
    if (!staged) line(list, {c.x, c.y - d}, {c.x, c.y + d}, kStageGlyphStroke, kStageGlyph);
    if (hit.hovered) show_tooltip(staged ? "Retirar do commit" : "Preparar para o commit");
    return hit.clicked;
}

void show_file_list(const Rect& rect, RepoTab& tab, const Config& config, bool staged, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // One vector serves the count, the header buttons, the clipper and the click handlers, so an
    // index taken while drawing stays valid for all of them this frame.
    const std::vector<StatusListItem> rows = list_status_files(tab, staged);
    std::vector<StatusListItem> selected;
    // Built from the rows, so a path that is still in the selection but no longer listed is not
    // sent, and the paths go out in list order.
    for (const auto& r : rows)
        if (is_selected(tab, r.entry.path, staged)) selected.push_back(r);

    // Header.
    const Rect head{rect.min, {rect.max.x, rect.min.y + kListHeaderHeight}};
    fill_rect(list, head, kPanelBackground);
    paint_hline(list, head.min.x, head.max.x, head.min.y + 0.5f, kRule);
    paint_hline(list, head.min.x, head.max.x, head.max.y - 0.5f, kRule);
    // Both lists name their buttons "all" and "some"; the pushed id tells them apart.
    ImGui::PushID(staged ? "staged-head" : "unstaged-head");
    const Rect inner{{head.min.x + kHeaderInsetX, head.min.y + kHeaderInsetY}, {head.max.x - kHeaderInsetX, head.max.y - kHeaderInsetY}};
    const float cy = inner.center().y;
    const paint::FontSpec font = text_style_font(TextStyle::Body);
    const std::string_view title = staged ? "Preparados para o commit" : "Fora do commit";
    const std::string count = fmt::format("  ({} {})", rows.size(), rows.size() == 1 ? "arquivo" : "arquivos");
    const std::string_view some = staged ? "Retirar selecionados" : "Preparar selecionados";
    const std::string_view all = staged ? "Retirar tudo" : "Preparar tudo";
    const float some_w = text_button_width(some, font), all_w = text_button_width(all, font);
    // Laid out from the right end: the button for the selected rows comes last, the one for all
    // rows before it, and the title and count share what remains.
    const float some_x = inner.max.x - some_w, all_x = some_x - kTextButtonGap - all_w;
    // The width paint_text returns places the count right after the title and is taken off the
    // count's room.
    const float title_w = paint_text(list, inner.min.x, cy, all_x - kTextButtonGap - inner.min.x, title, font, kText);
    paint_text(list, inner.min.x + title_w, cy, all_x - kTextButtonGap - inner.min.x - title_w, count, font, kTextMuted);
    const auto send = [&](std::span<const StatusListItem> items) {
        auto paths = list_action_paths(items, staged);
        if (staged) {
            actions.push_back(Action::UnstagePaths{std::move(paths)});
        } else {
            actions.push_back(Action::StagePaths{std::move(paths)});
        }
    };
    const float button_top = cy - kTextButtonHeight / 2;
    if (show_text_button(Rect::from_min_size({all_x, button_top}, {all_w, kTextButtonHeight}), "all", all, !rows.empty())
            .clicked)
        send(rows);
    if (show_text_button(Rect::from_min_size({some_x, button_top}, {some_w, kTextButtonHeight}), "some", some,
                         !selected.empty())
            .clicked)
        send(selected);
    ImGui::PopID();

    // Rows, only those in view.
    const Rect body{{rect.min.x, head.max.y + 1}, rect.max};
    // Leaves before any style or child area is pushed, so nothing remains open when the list is
    // too low for rows.
    if (!body.is_positive()) return;
    // Held until the child area is closed, so the current file does not change while rows are
    // still being drawn from the tab.
    std::optional<StatusFileChoice> make_current;
    ImGui::SetCursorScreenPos(im(body.min));
    // Without spacing each row advances by exactly kFileRowHeight, the step given to the clipper;
    // a gap would make the rows drift from the positions it works out.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::BeginChild(staged ? "staged" : "unstaged", {body.width(), body.height()}, false,
                      ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();  // the rows' context menus keep the popup margin
    ImDrawList* rows_list = ImGui::GetWindowDrawList();
    (void)rows_list;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()), kFileRowHeight);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const auto index = static_cast<std::size_t>(i);
            const StatusListItem& item = rows[index];
            const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
            const Rect row = Rect::from_min_size(pt(ImGui::GetCursorScreenPos()), {width, kFileRowHeight});
            const RowResponse r = paint_status_file_row(row, item, staged, is_selected(tab, item.entry.path, staged),
                                                        is_current(tab, item.entry.path, staged));
            if (r.stage_clicked) {
                // A span over the single item, so the row's button follows the same rename rule as
                // the header's buttons.
                auto paths = list_action_paths(std::span<const StatusListItem>(&item, 1), staged);
                if (staged) {
                    actions.push_back(Action::UnstagePaths{std::move(paths)});
                } else {
                    actions.push_back(Action::StagePaths{std::move(paths)});
                }
            }
            const ImGuiIO& io = ImGui::GetIO();
            if (r.clicked) {
                if (auto chosen = click_status_row(tab, rows, index, staged, io.KeyCtrl, io.KeyShift))
                    make_current = std::move(chosen);
            }
            // Named by path and not by index, so an open menu stays with its file when the rows
            // above it change.
            const std::string menu_id = fmt::format("menu{}{}", staged ? 1 : 0, item.entry.path);
            if (r.secondary_clicked) {
                // Runs before file_menu_entries below, so the menu already works on the selection
                // this click leaves.
                if (auto chosen = secondary_click_status_row(tab, rows, index, staged)) make_current = std::move(chosen);
                ImGui::OpenPopup(menu_id.c_str());
            }
            if (ImGui::BeginPopup(menu_id.c_str())) {
                const auto entries = file_menu_entries(tab, rows, index, staged);
                show_file_menu(entries, staged, item.entry, tab, actions);
                ImGui::EndPopup();
            }
            // The button and the row's hit area may have moved the cursor. Going back to the row's
            // corner and adding a Dummy makes the layout advance by one full row.
            ImGui::SetCursorScreenPos(im(row.min));
            ImGui::Dummy({width, kFileRowHeight});
        }
    }
    ImGui::EndChild();
    // Pops the item spacing; the window padding went right after BeginChild, which had already
    // used it.
    ImGui::PopStyleVar();
    if (make_current) select_status_file(tab, *make_current, config);
}

void show_status_lists(const Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kContentBackground);
    const Rect bar{rect.min, {rect.max.x, rect.min.y + kFilterBarHeight}};
    show_filter_bar(bar, tab);

    const float w = rect.width();
    const float top = bar.max.y;
    // Rounded so that the lists, the split bar and the diff meet on a whole coordinate.
    const float split = std::round(rect.min.x + config.details_fraction * w);
    const float h = rect.max.y - top;
    // An odd height gives the extra point to the staged list: 401 points become 201 above and 200
    // below.
    const float middle = top + std::round(h / 2);
    show_file_list({{rect.min.x, top}, {split, middle}}, tab, config, true, actions);
    show_file_list({{rect.min.x, middle}, {split, rect.max.y}}, tab, config, false, actions);

    const Rect splitter{{split, top}, {split + kSplitterWidth, rect.max.y}};
    // The lists are already drawn by now, so a drag shows from the next frame on.
    if (auto pointer = show_splitter(splitter, "status-split", true))
        config.details_fraction = dragged_details_fraction(pointer->x, rect.min.x, w);

    // The current file's diff: from the staged list against HEAD, else the working copy's.
    const Rect diff_rect{{split + kSplitterWidth, top}, rect.max};
    fill_rect(list, diff_rect, kContentBackground);
    // The second member of selected_file is the staged flag, read after both lists have handled
    // their clicks.
    const DiffMode mode = tab.selected_file && tab.selected_file->second ? DiffMode::Staged : DiffMode::WorkingTree;
    show_diff_panel(diff_rect, "status-diff", tab.file_diff, mode, config, actions);
}

}  // namespace quorvane::ui
