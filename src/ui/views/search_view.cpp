/*
 * Draws a tab's search screen and turns input there into changes of tab.search, a stored split
 * fraction and appended Actions. show_search_view works from top to bottom each frame: the bar,
 * the header, the results or a message in their place, then the details and the split bar. The
 * header and the rows take the same SearchColumns, which keeps titles above their cells. A clicked
 * row is handled after the list's windows are closed and before the details are drawn, so newly
 * loaded details appear in the same frame. Searching is left to whoever handles RunSearch; this
 * code just reads search.results.
 */
#include "ui/views/search_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text.h"
#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/commit_details.h"
#include "ui/views/history_view.h"
#include "ui/views/metrics.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;
using paint::Srgba8;

namespace {

constexpr float kResultRowHeight = 19.0f;
// A result's text starts 6 in and keeps 3 from its cell's right edge.
constexpr float kResultTextInset = 6.0f;
constexpr float kResultTextCut = 9.0f;
// The author column takes a share of the width within limits; the description what is left, less
// the room of the scroll bar.
constexpr float kAuthorShare = 0.16f;
constexpr float kMinAuthorWidth = 110.0f;
constexpr float kMaxAuthorWidth = 240.0f;
constexpr float kScrollBarRoom = 10.0f;
// The search bar: the field leaves room for "Procurar em:" and the mode combo.
constexpr float kBarHeight = 30.0f;
constexpr float kBarInsetX = 5.0f;
constexpr float kBarInsetY = 3.0f;
// Holds the label, the combo's 160 and the gaps between them. A bar 990 wide gives the field 730;
// below 380 the field stays at its minimum of 120.
constexpr float kBarRightRoom = 260.0f;
constexpr float kMinFieldWidth = 120.0f;
constexpr float kModeComboWidth = 160.0f;

// The rows of the visible range; the id of a row clicked this frame.
std::optional<std::string> paint_search_result_row(const std::vector<Commit>& results,
                                                   const std::optional<std::string>& selected,
                                                   const SearchColumns& columns, std::vector<Action>& actions) {
    std::optional<std::string> clicked;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    // The clipper yields just the rows in view, so a long result list costs little per frame. It
    // computes positions from the height passed to Begin, which must therefore equal what take_row
    // consumes.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(results.size()), kResultRowHeight);
    while (clipper.Step()) {
        for (int n = clipper.DisplayStart; n < clipper.DisplayEnd; ++n) {
            const Commit& commit = results[static_cast<std::size_t>(n)];
            const Rect row = take_row(kResultRowHeight);
            // Every row uses the label "result", so the index on the ID stack is what keeps their
            // hit areas distinct.
            ImGui::PushID(n);
            const Hit hit = interact(row, ImGui::GetID("result"));
            ImGui::PopID();
            // Compared by id and not by position, so the highlight follows the commit if the list
            // is replaced. Without a selection no row matches; a selected row keeps its fill even
            // under the pointer.
            const bool is_selected = selected && *selected == commit.id;
            if (is_selected)
                fill_rect(list, row, kSelectedCommitRow);
            else if (hit.hovered)
                fill_rect(list, row, kHoverFill);
            const Srgba8 colour = is_selected ? kTextOnSelection : kText;
            const float cy = row.center().y;
            float x = row.min.x;
            // Each call paints one cell and moves x past it, so the calls below must keep the
            // order of the header's titles.
            const auto cell = [&](float w, std::string_view text) {
                paint_text(list, x + kResultTextInset, cy, w - kResultTextCut, text, body, colour);
                x += w;
            };
            cell(columns.description, commit.subject);
            cell(columns.date, format_short_date(commit.date));
            cell(columns.author, std::string(commit.author) + " <" + std::string(commit.email) + ">");
            cell(columns.commit, commit.short_id);
            if (hit.clicked) clicked = std::string(commit.id);
            // Appended apart from the returned id: a click selects within this view, while a
            // double click also asks for the commit to be shown.
            if (hit.double_clicked) actions.push_back(Action::ShowCommit{std::string(commit.id)});
        }
    }
    return clicked;
}

}  // namespace

SearchColumns compute_search_columns(float view_width, float min_date, float min_commit) {
    SearchColumns c;
    // The defaults act as minimums: a needed date width of 120 replaces 116, one of 100 leaves it.
    c.date = std::max(c.date, min_date);
    c.commit = std::max(c.commit, min_commit);
    c.author = std::clamp(kAuthorShare * view_width, kMinAuthorWidth, kMaxAuthorWidth);
    // At a width of 1000 the author takes 160 and the description 1000 - 116 - 160 - 64 - 10 =
    // 650. The result is not clamped: with default columns it reaches 0 at 300 and is negative
    // below that, so callers must expect this.
    c.description = view_width - c.date - c.author - c.commit - kScrollBarRoom;
    return c;
}

void show_search_bar(RepoTab& tab, float width, std::vector<Action>& actions) {
    SearchState& search = tab.search;
    // The request is cleared as it is read, so focus is taken once and not every frame. ImGui
    // applies it to the next widget, so nothing may come between this and the field.
    if (std::exchange(search.focus_field, false)) ImGui::SetKeyboardFocusHere();
    const WidgetResponse field =
        show_search_field(search.text, "Digite o que procurar e tecle Enter", std::max(width - kBarRightRoom, kMinFieldWidth));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Procurar em:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kModeComboWidth);
    static const std::pair<SearchMode, std::string> modes[] = {{SearchMode::Messages, "Mensagens"},
                                                               {SearchMode::ChangedContent, "Conteúdo alterado"},
                                                               {SearchMode::Authors, "Autores"}};
    bool mode_changed = false;
    // The mode's numeric value indexes the table, so the entries must stay in the order of
    // SearchMode's values.
    if (ImGui::BeginCombo("##search-mode", modes[static_cast<std::size_t>(search.mode)].second.c_str())) {
        mode_changed = show_option_contents<SearchMode>(search.mode, modes);
        ImGui::EndCombo();
    }
    // Enter runs the search whatever the text; a new mode reruns it just when the text is not
    // blank. The action carries no data: text and mode stay in tab.search.
    if (field.enter_pressed || (mode_changed && !trim_whitespace(search.text).empty()))
        actions.push_back(Action::RunSearch{});
}

void show_search_view(const Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    const float top = rect.min.y, left = rect.min.x, right = rect.max.x, w = rect.width();
    // The bar and its rule, the list, the split bar and the details; g is what the list and the
    // details share.
    const float below_bar = top + kBarHeight + 1;
    // The header counts towards the list's share. With g = 600 and a fraction of 0.5, e lies 300
    // below below_bar, leaving 279 for the rows after the header's 20 and its rule. The bar's rule
    // is not subtracted here, so its one point comes out of the details.
    const float g = rect.height() - kBarHeight - kSplitterWidth;
    const float e = below_bar + std::round(config.history_fraction * g);
    const ImGuiWindowFlags still =
        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    fill_rect(list, rect, kContentBackground);

    // Search bar.
    fill_rect(list, {{left, top}, {right, top + kBarHeight}}, kPanelBackground);
    paint_hline(list, left, right, top + kBarHeight, kRule);
    const Rect inset{{left + kBarInsetX, top + kBarInsetY}, {right - kBarInsetX, top + kBarHeight - kBarInsetY}};
    ImGui::SetCursorScreenPos(im(inset.min));
    // ImGui reads a child size of zero as "fill the remaining space", hence the minimum width of
    // 1.
    if (ImGui::BeginChild("search-bar", {std::max(inset.width(), 1.0f), inset.height()}, false, still)) {
        ImGui::SetCursorPosY(std::max((inset.height() - ImGui::GetFrameHeight()) / 2.0f, 0.0f));
        show_search_bar(tab, ImGui::GetContentRegionAvail().x, actions);
    }
    // EndChild is due even when BeginChild returns false, unlike EndCombo, which belongs inside
    // its if.
    ImGui::EndChild();

    // Header.
    const CellTextWidths widest = measure_cell_texts({body});
    // Rounding up and adding the cut makes the widest text fit exactly: a date of 110.3 needs 111
    // + 9 = 120, and its cell then offers 120 - 9 = 111.
    const SearchColumns columns =
        compute_search_columns(w, std::ceil(widest.date) + kResultTextCut, std::ceil(widest.id) + kResultTextCut);
    const std::pair<float, const char*> titles[] = {{columns.description, "Descrição"},
                                                    {columns.date, "Data"},
                                                    {columns.author, "Autor"},
                                                    {columns.commit, "Commit"}};
    float x = left;
    for (const auto& [cw, title] : titles) {
        // A narrow view can leave the description no width; its title is then skipped, but x still
        // advances so the other titles stay over their cells.
        if (cw > 0) paint_centered_text(list, x + cw / 2, below_bar + kTableHeaderHeight / 2, title, body, kTextLabel);
        x += cw;
        paint_vline(list, x, below_bar, below_bar + kTableHeaderHeight, kColumnRule);
    }
    paint_hline(list, left, right, below_bar + kTableHeaderHeight, kRule);

    // Results.
    SearchState& search = tab.search;
    const float rows_top = below_bar + kTableHeaderHeight + 1;
    // With a small share e can lie above rows_top; the maximum gives an empty rectangle instead of
    // an inverted one, and is_positive then skips the list.
    const Rect rows{{left, rows_top}, {right, std::max(e, rows_top)}};
    const auto centred = [&](std::string_view text, Srgba8 colour) {
        paint_centered_text(list, rows.center().x, rows.center().y, text, body, colour);
    };
    std::optional<std::string> clicked;
    // Three states come before the rows: no search result yet, a failed search with its error
    // text, and a search that found nothing.
    if (!search.results) {
        centred("Os resultados aparecem aqui", kTextMuted);
    } else if (!search.results->ok()) {
        centred(search.results->error(), kDanger);
    } else if (search.results->value().empty()) {
        centred("Nenhum commit encontrado", kTextMuted);
    } else if (rows.is_positive()) {
        ImGui::SetCursorScreenPos(im(rows.min));
        if (ImGui::BeginChild("search-rows", {rows.width(), rows.height()}, false, still)) {
            // Rows must touch: vertical spacing would add to each row's 19 and break the clipper's
            // positions. It is pushed inside the outer child and popped before that child ends, as
            // ImGui expects of its style stack.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.0f});
            if (ImGui::BeginChild("search-results", {rows.width(), rows.height()}, false,
                                  ImGuiWindowFlags_NoBackground))
                clicked = paint_search_result_row(search.results->value(), search.selected, columns, actions);
            ImGui::EndChild();
            ImGui::PopStyleVar();
        }
        ImGui::EndChild();
    }
    // The rows are already painted, so the highlight moves on the next frame. If loading fails,
    // the error is reported and search.details is left as it was.
    if (clicked) {
        auto loaded = load_commit_details(tab.path, *clicked, config);
        if (loaded)
            search.details = std::move(loaded.value());
        else
            actions.push_back(Action::ShowError{loaded.error()});
        search.selected = *clicked;
    }

    // Details and split bar.
    const float details_top = e + kSplitterWidth;
    show_commit_details({{left, details_top}, {right, std::max(rect.max.y, details_top)}}, "search", tab.path,
                        search.details, config, actions);
    // Inverts the computation of e: with g = 600, a pointer 300 below below_bar stores 0.5, and
    // one 60 below gives 0.1, raised to 0.15. The new fraction takes effect on the next frame, as
    // this one is already laid out.
    if (auto p = show_splitter({{left, e}, {right, details_top}}, "search-split", false))
        config.history_fraction = std::clamp((p->y - below_bar) / g, kMinListFraction, kMaxListFraction);
}

}  // namespace quorvane::ui
