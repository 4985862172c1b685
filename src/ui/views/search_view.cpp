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

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;
using paint::Srgba8;

namespace {

constexpr float kResultRowHeight = 19.0f;

// The rows of the visible range; the id of a row clicked this frame.
std::optional<std::string> paint_search_result_row(const std::vector<Commit>& results,
                                                   const std::optional<std::string>& selected,
                                                   const SearchColumns& columns, std::vector<Action>& actions) {
    std::optional<std::string> clicked;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(results.size()), kResultRowHeight);
    while (clipper.Step()) {
        for (int n = clipper.DisplayStart; n < clipper.DisplayEnd; ++n) {
            const Commit& commit = results[static_cast<std::size_t>(n)];
            const Rect row = take_row(kResultRowHeight);
            ImGui::PushID(n);
            const Hit hit = interact(row, ImGui::GetID("result"));
            ImGui::PopID();
            const bool is_selected = selected && *selected == commit.id;
            if (is_selected)
                fill_rect(list, row, kSelectedCommitRow);
            else if (hit.hovered)
                fill_rect(list, row, kHoverFill);
            const Srgba8 colour = is_selected ? kTextOnSelection : kText;
            const float cy = row.center().y;
            float x = row.min.x;
            const auto cell = [&](float w, std::string_view text) {
                paint_text(list, x + 6, cy, w - 9, text, body, colour);
                x += w;
            };
            cell(columns.description, commit.subject);
            cell(columns.date, format_short_date(commit.date));
            cell(columns.author, std::string(commit.author) + " <" + std::string(commit.email) + ">");
            cell(columns.commit, commit.short_id);
            if (hit.clicked) clicked = std::string(commit.id);
            if (hit.double_clicked) actions.push_back(Action::ShowCommit{std::string(commit.id)});
        }
    }
    return clicked;
}

}  // namespace

SearchColumns compute_search_columns(float view_width, float min_date, float min_commit) {
    SearchColumns c;
    c.date = std::max(c.date, min_date);
    c.commit = std::max(c.commit, min_commit);
    c.author = std::clamp(0.16f * view_width, 110.0f, 240.0f);
    c.description = view_width - c.date - c.author - c.commit - 10;
    return c;
}

void show_search_bar(RepoTab& tab, float width, std::vector<Action>& actions) {
    SearchState& search = tab.search;
    const WidgetResponse field =
        show_search_field(search.text, "Digite o que procurar e tecle Enter", std::max(width - 260, 120.0f));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Procurar em:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160);
    static const std::pair<SearchMode, std::string> modes[] = {{SearchMode::Messages, "Mensagens"},
                                                               {SearchMode::ChangedContent, "Conteúdo alterado"},
                                                               {SearchMode::Authors, "Autores"}};
    bool mode_changed = false;
    if (ImGui::BeginCombo("##search-mode", modes[static_cast<std::size_t>(search.mode)].second.c_str())) {
        mode_changed = show_option_contents<SearchMode>(search.mode, modes);
        ImGui::EndCombo();
    }
    if (field.enter_pressed || (mode_changed && !trim_whitespace(search.text).empty()))
        actions.push_back(Action::RunSearch{});
}

void show_search_view(const Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    const float top = rect.min.y, left = rect.min.x, right = rect.max.x, w = rect.width();
    const float g = rect.height() - 30 - 4;
    const float e = top + 31 + std::round(config.history_fraction * g);
    const ImGuiWindowFlags still =
        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    fill_rect(list, rect, kContentBackground);

    // Search bar.
    fill_rect(list, {{left, top}, {right, top + 30}}, kPanelBackground);
    paint_hline(list, left, right, top + 30, kRule);
    const Rect inset{{left + 5, top + 3}, {right - 5, top + 27}};
    ImGui::SetCursorScreenPos(im(inset.min));
    if (ImGui::BeginChild("search-bar", {std::max(inset.width(), 1.0f), inset.height()}, false, still)) {
        ImGui::SetCursorPosY(std::max((inset.height() - ImGui::GetFrameHeight()) / 2.0f, 0.0f));
        show_search_bar(tab, ImGui::GetContentRegionAvail().x, actions);
    }
    ImGui::EndChild();

    // Header.
    // A cell's text starts 6 in and keeps 3 from its right edge.
    const CellTextWidths widest = measure_cell_texts({body});
    const SearchColumns columns = compute_search_columns(w, std::ceil(widest.date) + 9, std::ceil(widest.id) + 9);
    const std::pair<float, const char*> titles[] = {{columns.description, "Descrição"},
                                                    {columns.date, "Data"},
                                                    {columns.author, "Autor"},
                                                    {columns.commit, "Commit"}};
    float x = left;
    for (const auto& [cw, title] : titles) {
        if (cw > 0) paint_centered_text(list, x + cw / 2, top + 41, title, body, kTextLabel);
        x += cw;
        paint_vline(list, x, top + 31, top + 51, kColumnRule);
    }
    paint_hline(list, left, right, top + 51, kRule);

    // Results.
    SearchState& search = tab.search;
    const Rect rows{{left, top + 52}, {right, std::max(e, top + 52)}};
    const auto centred = [&](std::string_view text, Srgba8 colour) {
        paint_centered_text(list, rows.center().x, rows.center().y, text, body, colour);
    };
    std::optional<std::string> clicked;
    if (!search.results) {
        centred("Os resultados aparecem aqui", kTextMuted);
    } else if (!search.results->ok()) {
        centred(search.results->error(), kDanger);
    } else if (search.results->value().empty()) {
        centred("Nenhum commit encontrado", kTextMuted);
    } else if (rows.is_positive()) {
        ImGui::SetCursorScreenPos(im(rows.min));
        if (ImGui::BeginChild("search-rows", {rows.width(), rows.height()}, false, still)) {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.0f});
            if (ImGui::BeginChild("search-results", {rows.width(), rows.height()}, false,
                                  ImGuiWindowFlags_NoBackground))
                clicked = paint_search_result_row(search.results->value(), search.selected, columns, actions);
            ImGui::EndChild();
            ImGui::PopStyleVar();
        }
        ImGui::EndChild();
    }
    if (clicked) {
        auto loaded = load_commit_details(tab.path, *clicked, config);
        if (loaded)
            search.details = std::move(loaded.value());
        else
            actions.push_back(Action::ShowError{loaded.error()});
        search.selected = *clicked;
    }

    // Details and split bar.
    show_commit_details({{left, e + 4}, {right, std::max(rect.max.y, e + 4)}}, "search", tab.path, search.details,
                        config, actions);
    if (auto p = show_splitter({{left, e}, {right, e + 4}}, "search-split", false))
        config.history_fraction = std::clamp((p->y - (top + 31)) / g, 0.15f, 0.85f);
}

}  // namespace quorvane::ui
