/*
 * Lays out and draws the history page: a filter bar, a commit table, a split bar and a lower area
 * for what is selected. show_history_view runs once per frame: it computes the layout from the
 * stored fraction, draws the controls, measures the columns for header and rows alike, and hands
 * the rows to show_history_rows. Filter and order choices are written straight into the tab, while
 * commands such as a refresh or a jump to a commit go to the caller's action list. A drag of the
 * split bar is stored last, so it shows in the next frame.
 */
#include "ui/views/history_view.h"
#include "ui/views/file_lists.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include <fmt/format.h>

#include "base/text.h"
#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/shapes.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/commit_details.h"
#include "ui/views/history_rows.h"
#include "ui/views/metrics.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;

namespace {

constexpr float kFilterBarHeight = 26.0f;
constexpr float kSplitHeight = 4.0f;
// The filter bar's contents, inset from its edges.
constexpr float kFilterInsetLeft = 2.0f;
constexpr float kFilterInsetTop = 2.0f;
constexpr float kFilterInsetRight = 6.0f;
constexpr float kFilterInsetBottom = 2.0f;
constexpr float kBranchComboWidth = 118.0f;
constexpr float kOptionGap = 10.0f;
constexpr float kSpinnerGap = 8.0f;
constexpr float kGotoFieldWidth = 78.0f;
constexpr float kAuthorFieldWidth = 130.0f;
constexpr float kAuthorFieldGap = 8.0f;
// The author column takes a share of the row within limits.
constexpr float kAuthorShare = 0.12f;
constexpr float kMinAuthorWidth = 108.0f;
constexpr float kMaxAuthorWidth = 190.0f;
// The graph column: a lane's width per lane and a margin, within limits.
constexpr float kGraphMargin = 14.0f;
constexpr float kEmptyGraphWidth = 25.0f;
constexpr float kMinGraphWidth = 80.0f;
constexpr float kGraphShare = 0.3f;
// The commit list keeps at least this height, and leaves the details at least kMinDetailsHeight.
constexpr float kMinListHeight = 80.0f;
constexpr float kMinDetailsHeight = 100.0f;

// To the nearest integer, halves away from zero.
float round_half_away(float x) { return std::round(x); }

// A right edge that falls left of the left one gives a cell of zero width, not an inverted one, as
// can happen to the description in a narrow row.
Rect cell(float left, float right, float top, float bottom) { return {{left, top}, {std::max(right, left), bottom}}; }

std::string branch_filter_text(const HistoryBranchFilter& filter) {
    if (std::holds_alternative<HistoryBranchFilter::AllBranches>(filter.value)) return "Todos os ramos";
    if (std::holds_alternative<HistoryBranchFilter::CurrentBranch>(filter.value)) return "Ramo atual";
    return std::get<HistoryBranchFilter::Branch>(filter.value).name;
}

}  // namespace

// The sample texts are built once but measured on each call, so the result follows a change of
// font.
CellTextWidths measure_cell_texts(std::initializer_list<paint::FontSpec> fonts) {
    // The widest texts the cells show: a short date of each month and an id of each hex digit.
    static const std::vector<std::string> dates = [] {
        std::vector<std::string> out;
        for (int month = 1; month <= 12; ++month)
            out.push_back(format_short_date(fmt::format("2024-{:02}-28 23:59:00 +0000", month)));
        return out;
    }();
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (char digit : std::string_view("0123456789abcdef")) out.emplace_back(7, digit);
        return out;
    }();
    CellTextWidths widest;
    for (const paint::FontSpec& font : fonts) {
        for (const std::string& text : dates) widest.date = std::max(widest.date, text_width(text, font));
        for (const std::string& text : ids) widest.id = std::max(widest.id, text_width(text, font));
    }
    return widest;
}

// Both fonts count because the HEAD row is drawn in bold. A measured width can only raise the
// default in HistoryColumnWidths, and kCellTextCut is the amount the rows take off again before
// they cut a text.
HistoryColumnWidths measure_history_column_widths(const paint::FontSpec& body, const paint::FontSpec& bold) {
    const CellTextWidths widest = measure_cell_texts({body, bold});
    HistoryColumnWidths widths;
    widths.date = std::max(widths.date, std::ceil(widest.date) + kCellTextCut);
    widths.commit = std::max(widths.commit, std::ceil(widest.id) + kCellTextCut);
    return widths;
}

// Commit, author and date are set from the right edge inward, each from the one before, and the
// description takes what remains. For a row from 0 to 1000 with a date width of 100, a commit
// width of 70 and a graph of 80: commit 930 to 1000, author 810 to 930, date 710 to 810,
// description 80 to 710.
HistoryColumns compute_history_columns(const Rect& row, float graph_width, const HistoryColumnWidths& widths) {
    const float l = row.min.x, r = row.max.x, t = row.min.y, b = row.max.y;
    HistoryColumns c;
    c.commit = cell(r - widths.commit, r, t, b);
    const float aw = std::clamp(kAuthorShare * (r - l), kMinAuthorWidth, kMaxAuthorWidth);
    c.author = cell(c.commit.min.x - aw, c.commit.min.x, t, b);
    c.date = cell(c.author.min.x - widths.date, c.author.min.x, t, b);
    c.graph = cell(l, l + graph_width, t, b);
    c.description = cell(l + graph_width, c.date.min.x, t, b);
    return c;
}

// The width is held between 80 and 30% of the view, so at most 300 in a view of 1000. In a view of
// 200 the share is only 60, and the upper limit is raised to 80 because std::clamp needs its
// limits in order. The 25 points for an empty graph end up as 80 too.
float history_graph_width(std::optional<std::size_t> widest_row, float view_width) {
    const float natural =
        widest_row ? static_cast<float>(*widest_row) * kLaneWidth + kGraphMargin : kEmptyGraphWidth;
    return std::clamp(natural, kMinGraphWidth, std::max(kGraphShare * view_width, kMinGraphWidth));
}

// The fraction applies to the height without the filter bar and the split bar. A height of 630
// leaves g = 600; at 0.5 the list gets 300, header included, the split bar lies from 326 to 330,
// and the lower area from there to 630. At a height of 150 g is 120, and the list keeps its 80
// although only 40 remain below.
HistoryLayout compute_history_layout(const Rect& rect, float history_fraction) {
    const float top = rect.min.y, g = rect.height() - kFilterBarHeight - kSplitHeight;
    const float list = std::clamp(round_half_away(history_fraction * g), kMinListHeight,
                                  std::max(g - kMinDetailsHeight, kMinListHeight));
    const float l = rect.min.x, r = rect.max.x;
    HistoryLayout out;
    out.list_height = list;
    out.filter_bar = {{l, top}, {r, top + kFilterBarHeight}};
    out.header = {{l, top + kFilterBarHeight}, {r, top + kFilterBarHeight + kTableHeaderHeight}};
    out.rows = {{l, top + kFilterBarHeight + kTableHeaderHeight + 1}, {r, top + kFilterBarHeight + list}};
    out.splitter = {{l, top + kFilterBarHeight + list}, {r, top + kFilterBarHeight + list + kSplitHeight}};
    out.lower = {{l, out.splitter.max.y}, {r, std::max(rect.max.y, out.splitter.max.y)}};
    return out;
}

float dragged_history_fraction(const Rect& rect, float pointer_y) {
    const float g = rect.height() - kFilterBarHeight - kSplitHeight;
    if (!(g > 0)) return kMinListFraction;
    return std::clamp((pointer_y - (rect.min.y + kFilterBarHeight)) / g, kMinListFraction, kMaxListFraction);
}

// The filter must be in lower case already, as only the commit's texts are lowered here; a capital
// letter in it would not match.
bool matches_author_filter(std::string_view lower_filter, const Commit& commit) {
    return to_lower(commit.author).find(lower_filter) != std::string::npos ||
           to_lower(commit.email).find(lower_filter) != std::string::npos;
}

// Returns a reference into the kept entry. A call with another snapshot or filter rewrites that
// entry, so the result has to be used before such a call.
const std::vector<std::size_t>& author_filter_indices(const RepoSnapshot& snapshot, const std::string& lower_filter) {
    // One entry per UI thread: the last list asked for, recognised by the snapshot's storage.
    struct Kept {
        const Commit* data = nullptr;
        const std::string* storage = nullptr;
        std::size_t size = 0;
        std::string loaded_at, filter;
        std::vector<std::size_t> indices;
    };
    static Kept kept;
    const auto& commits = snapshot.commits;
    const std::string* storage = commits.empty() ? nullptr : commits.front().storage.get();
    // The address of the commits is not enough, since a later snapshot can be given the same one;
    // storage, size, load time and filter must agree as well. As long as they do, the commits are
    // not searched again in each frame.
    if (kept.data != commits.data() || kept.storage != storage || kept.size != commits.size() ||
        kept.loaded_at != snapshot.loaded_at || kept.filter != lower_filter) {
        kept.data = commits.data();
        kept.storage = storage;
        kept.size = commits.size();
        kept.loaded_at = snapshot.loaded_at;
        kept.filter = lower_filter;
        kept.indices.clear();
        for (std::size_t i = 0; i < commits.size(); ++i)
            if (matches_author_filter(lower_filter, commits[i])) kept.indices.push_back(i);
    }
    return kept.indices;
}

// Blank text gives no action. Otherwise the first loaded commit whose id begins with the text
// wins, even if several do; " AB1 " is looked up as "ab1". No match, or no snapshot, gives the
// error message.
std::optional<Action> goto_commit_action(const RepoSnapshot* snapshot, std::string_view typed) {
    const std::string_view trimmed = trim_whitespace(typed);
    if (trimmed.empty()) return std::nullopt;
    const std::string prefix = to_lower(trimmed);
    if (snapshot) {
        for (const Commit& c : snapshot->commits)
            if (c.id.starts_with(prefix)) return Action{Action::ShowCommit{std::string(c.id)}};
    }
    return Action{Action::ShowError{"Nenhum commit carregado começa com \"" + prefix + "\"."}};
}

// Steps from the selected commit and stops at both ends, where the same commit is shown again. A
// selected commit that is not in the list gives no action, as there is no place to step from.
std::optional<Action> arrow_key_action(const RepoTab& tab, int delta) {
    if (delta == 0 || !tab.snapshot || tab.snapshot->commits.empty()) return std::nullopt;
    const auto& commits = tab.snapshot->commits;
    // -1 stands for no commit selected, so a delta of 1 goes to commit 0; a delta of -1 gives -2,
    // which the clamp turns into 0 as well.
    long j = -1;
    if (const std::string* id = tab.selection.commit_id()) {
        const auto found = std::find_if(commits.begin(), commits.end(), [&](const Commit& c) { return c.id == *id; });
        if (found == commits.end()) return std::nullopt;
        j = static_cast<long>(found - commits.begin());
    }
    const long n = std::clamp(j + delta, 0L, static_cast<long>(commits.size()) - 1);
    return Action{Action::ShowCommit{std::string(commits[static_cast<std::size_t>(n)].id)}};
}

bool show_branch_filter_combo(RepoTab& tab) {
    // Copied before the combo can edit the filter in place, since the comparison at the end is
    // what reports a change.
    const HistoryBranchFilter before = tab.query.branch_filter;
    ImGui::SetNextItemWidth(kBranchComboWidth);
    const std::string closed = branch_filter_text(tab.query.branch_filter);
    if (ImGui::BeginCombo("##branches", closed.c_str())) {
        std::span<const LocalBranch> branches;
        if (tab.snapshot) branches = tab.snapshot->refs.local_branches;
        show_branch_filter_contents(tab.query.branch_filter, branches);
        ImGui::EndCombo();
    }
    return !(before == tab.query.branch_filter);
}

void show_history_options(RepoTab& tab, std::vector<Action>& actions) {
    // Changes from the three controls are gathered in this flag, so a frame sends one Refresh at
    // most.
    bool changed = show_branch_filter_combo(tab);
    ImGui::SameLine(0, kOptionGap);
    changed |= ImGui::Checkbox("Mostrar ramos remotos", &tab.query.show_remote_branches);
    ImGui::SameLine(0, kOptionGap);
    // topo_order picks the element as 0 or 1, so the entry for false must stay first.
    static const std::pair<bool, std::string> orders[] = {{false, "Ordem por data"}, {true, "Ordem por origem"}};
    ImGui::SetNextItemWidth(combo_width_for(orders));
    if (ImGui::BeginCombo("##order", orders[tab.query.topo_order ? 1 : 0].second.c_str())) {
        changed |= show_option_contents<bool>(tab.query.topo_order, orders);
        ImGui::EndCombo();
    }
    if (tab.loading()) {
        ImGui::SameLine(0, kSpinnerGap);
        ImGui::Dummy({kSpinnerSize, kSpinnerSize});
        const Rect r{pt(ImGui::GetItemRectMin()), pt(ImGui::GetItemRectMax())};
        paint_spinner(ImGui::GetWindowDrawList(), im(r.center()), kSpinnerSize, kTextMuted);
    }
    if (changed) actions.push_back(Action::Refresh{});
}

void show_history_goto(const RepoSnapshot* snapshot, std::string& author_filter, std::string& goto_text,
                       std::vector<Action>& actions) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The positions are worked out from the right edge back. With the edge at 1000, a spacing of 8
    // and a label of 40, the goto field starts at 922, the label at 874 and the author field at
    // 736.
    const float right = ImGui::GetWindowContentRegionMax().x;
    const float label_w = ImGui::CalcTextSize("Ir para:").x;
    const float goto_x = right - kGotoFieldWidth, label_x = goto_x - spacing - label_w;
    const float author_x = label_x - kAuthorFieldGap - kAuthorFieldWidth;
    const float y = ImGui::GetCursorPosY();

    ImGui::SameLine();
    ImGui::SetCursorPos({author_x, y});
    show_search_field(author_filter, "Filtrar por autor", kAuthorFieldWidth);
    ImGui::SameLine();
    // Bare text sits higher than text inside a frame; the padding brings both to one line.
    ImGui::SetCursorPos({label_x, y + ImGui::GetStyle().FramePadding.y});
    ImGui::TextUnformatted("Ir para:");
    ImGui::SameLine();
    ImGui::SetCursorPos({goto_x, y});
    ImGui::SetNextItemWidth(kGotoFieldWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kSearchFieldPaddingX, kSearchFieldPaddingY});  // as the field beside it
    ImGui::InputTextWithHint("##goto", "SHA", &goto_text);
    ImGui::PopStyleVar();
    // The field is also left by a click elsewhere, so the key decides whether the text is acted
    // on.
    const bool entered = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
    if (entered)
        if (auto action = goto_commit_action(snapshot, goto_text)) actions.push_back(std::move(*action));
}

void show_history_view(const Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const HistoryLayout layout = compute_history_layout(rect, config.history_fraction);
    const float top = rect.min.y, left = rect.min.x, right = rect.max.x;
    const paint::FontSpec body = text_style_font(TextStyle::Body);

    // Filter bar.
    fill_rect(list, layout.filter_bar, kPanelBackground);
    paint_hline(list, left, right, top + kFilterBarHeight - 0.5f, kRule);
    const Rect inset{{left + kFilterInsetLeft, top + kFilterInsetTop},
                     {right - kFilterInsetRight, top + kFilterBarHeight - kFilterInsetBottom}};
    ImGui::SetCursorScreenPos(im(inset.min));
    // The children with these flags must not scroll: the bar has a fixed height, and the rows
    // scroll in a child of their own inside the second one.
    const ImGuiWindowFlags still =
        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::BeginChild("history-filters", {std::max(inset.width(), 1.0f), inset.height()}, false, still)) {
        ImGui::SetCursorPosY(std::max((inset.height() - ImGui::GetFrameHeight()) / 2.0f, 0.0f));
        // Kept so that the second group starts at the same height, as the items of the first move
        // the cursor down.
        const float y = ImGui::GetCursorPosY();
        show_history_options(tab, actions);
        ImGui::SetCursorPosY(y);
        show_history_goto(tab.snapshot ? &*tab.snapshot : nullptr, tab.author_filter, tab.commit_jump, actions);
    }
    ImGui::EndChild();

    // The table.
    const Rect list_area{{left, top + kFilterBarHeight}, {right, top + kFilterBarHeight + layout.list_height}};
    fill_rect(list, list_area, kContentBackground);
    if (!tab.snapshot) {
        paint_centered_text(list, list_area.center().x, list_area.center().y,
                            tab.load_error ? "Não foi possível ler o repositório" : "Lendo o repositório…", body,
                            kTextMuted);
    } else {
        const RepoSnapshot& snapshot = *tab.snapshot;
        const float graph_width = history_graph_width(
            snapshot.graph.empty() ? std::nullopt : std::optional<std::size_t>(snapshot.graph.max_width()),
            rect.width());

        // Column header.
        const Rect header_row{{left, layout.header.min.y}, {right - kHistoryScrollStrip, layout.header.max.y}};
        const HistoryColumnWidths widths = measure_history_column_widths(body, bold_font(kBodyTextSize));
        // The header gives up the scroll strip as the rows do and uses the same graph and column
        // widths, so its titles stand over their columns.
        const HistoryColumns h = compute_history_columns(header_row, graph_width, widths);
        const float hy = layout.header.center().y;
        const std::pair<const Rect*, const char*> titles[] = {{&h.graph, "Gráfico"},
                                                              {&h.description, "Descrição"},
                                                              {&h.date, "Data"},
                                                              {&h.author, "Autor"},
                                                              {&h.commit, "Commit"}};
        for (const auto& [c, title] : titles) {
            paint_text(list, c->min.x + kCellTextInset, hy, c->width() - kCellTextInset, title, body, kTextLabel);
            paint_vline(list, c->max.x, layout.header.min.y, layout.header.max.y, kColumnRule);
        }
        paint_hline(list, left, right, layout.header.max.y, kRule);

        // Rows.
        const std::string filter = to_lower(trim_whitespace(tab.author_filter));
        const std::vector<std::size_t>* filtered = nullptr;
        std::size_t count = 0;
        const bool uncommitted = snapshot.has_uncommitted_row();
        if (!filter.empty()) {
            // The list belongs to author_filter_indices and stays as it is while the rows are
            // drawn below. A filtered table shows commits only, without the uncommitted and paging
            // rows.
            filtered = &author_filter_indices(snapshot, filter);
            count = filtered->size();
        } else {
            // 200 commits with an uncommitted row and more to load make 202 rows;
            // show_history_rows tells the rows apart by the same arithmetic.
            count = (uncommitted ? 1 : 0) + snapshot.commits.size() + (snapshot.has_more ? 1 : 0);
        }
        ImGui::SetCursorScreenPos(im(layout.rows.min));
        const ImVec2 rows_size{std::max(layout.rows.width(), 1.0f), std::max(layout.rows.height(), 1.0f)};
        if (ImGui::BeginChild("history-rows", rows_size, false, still)) {
            show_history_rows(HistoryRowsInput{tab, layout.rows, count, filtered, uncommitted, snapshot,
                                               actions, graph_width, widths, config});
        }
        ImGui::EndChild();

        // Keyboard.
        if (filter.empty() && !ImGui::GetIO().WantTextInput && !ImGui::IsAnyItemActive()) {
            const bool down = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow));
            const bool up = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow));
            // Both keys in one frame cancel out to 0, for which arrow_key_action gives no action.
            const int delta = (down ? 1 : 0) - (up ? 1 : 0);
            if (auto action = arrow_key_action(tab, delta)) actions.push_back(std::move(*action));
        }
    }

    // Lower area.
    if (tab.selection.is_uncommitted()) {
        show_status_lists(layout.lower, tab, config, actions);
    } else if (tab.details_pending && !tab.details) {
        fill_rect(ImGui::GetWindowDrawList(), layout.lower, kContentBackground);  // read in the next frame
    } else {
        show_commit_details(layout.lower, "history", tab.path, tab.details, config, actions);
    }

    // Split bar.
    if (auto p = show_splitter(layout.splitter, "history-split", false))
        config.history_fraction = dragged_history_fraction(rect, p->y);
}

}  // namespace quorvane::ui
