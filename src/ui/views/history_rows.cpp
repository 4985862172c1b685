/*
 * Draws the visible part of the commit table and turns clicks into actions for the caller.
 * show_history_rows opens the scroll area, applies a waiting scroll request and lets a clipper
 * pick the rows; each of those goes to paint_history_row or, after the last commit, to
 * paint_paging_row. A commit row plans its badges with plan_ref_badges, which only computes, and
 * then paints them with paint_ref_badges, so both must agree on a badge's width. The scroll
 * helpers rest on rows that are all kHistoryRowHeight tall.
 */
#include "ui/views/history_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "model/action.h"
#include "model/config.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/kit/glyphs.h"
#include "ui/views/commit_menu.h"
#include "ui/views/metrics.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;
using paint::Srgba8;

namespace {

// The ring and dot before the HEAD commit's subject.
constexpr float kHeadMarkerCentre = 10.0f;  // from the description's left edge
constexpr float kHeadRingRadius = 4.6f;
constexpr float kHeadDotRadius = 2.4f;
constexpr float kHeadMarkerRoom = 15.0f;
// The description: the reference badges take at most the room the subject leaves, down to a share.
constexpr float kSubjectMinShare = 0.4f;
constexpr float kMoreGap = 6.0f;  // after "+n"
// A reference badge: the icon box, the name, and the ahead count in a pill at its end.
constexpr float kBadgeRoom = 28.0f;  // the box and the margins around the name
constexpr float kBadgeHalfHeight = 8.0f;
constexpr float kBadgeIconBox = 16.0f;
constexpr float kBadgeIconSize = 11.0f;
constexpr float kBadgeNameLeft = 21.0f;
constexpr float kCountPadding = 10.0f;
constexpr float kCountHalfHeight = 7.0f;
constexpr float kMaxBadgeName = 240.0f;
constexpr float kMinBadgeName = 36.0f;  // a shorter room leaves the badge out
constexpr float kBadgeGap = 5.0f;
constexpr std::uint8_t kBadgeRadius = 2;
// The graph: its lanes start a little in; a node sits in the middle of its lane and row.
constexpr float kGraphInset = 3.0f;
constexpr float kLaneStroke = 2.0f;
constexpr float kNodeInLane = 6.0f;  // from the lane's left edge to the node's centre
constexpr float kNodeRadius = 4.0f;
constexpr float kWorkingCopyNodeRadius = 5.2f;
constexpr float kWorkingCopyDotRadius = 2.6f;

Srgba8 colour_of(Rgb c) { return {c.r, c.g, c.b, 255}; }

std::string author_text(const Commit& c) {
    std::string out(c.author);
    out += " <";
    out += c.email;
    out += '>';
    return out;
}

// Paints text and tells whether it was cut.
bool paint_cut_text(ImDrawList* list, float x, float y, float max_width, std::string_view text,
                    const paint::FontSpec& font, Srgba8 colour, bool measure) {
    paint_text(list, x, y, max_width, text, font, colour);
    // The text's natural width is measured again to learn whether it was cut, and only when the
    // caller needs the answer.
    return measure && text_width(text, font) > max_width;
}

void paint_head_marker(ImDrawList* list, const Rect& description, float cy) {
    list->PushClipRect(im(description.min), im(description.max), true);
    const Point2 c{description.min.x + kHeadMarkerCentre, cy};
    shell::add_shape(list,
                     paint::Shape{paint::Shape::Circle{c, kHeadRingRadius, kContentBackground, {1.0f, kHeadMarker}}});
    shell::add_shape(list, paint::Shape{paint::Shape::Circle{c, kHeadDotRadius, kHeadMarker, {}}});
    list->PopClipRect();
}

struct RowContext {
    const HistoryRowsInput& in;
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    const paint::FontSpec bold = bold_font(kBodyTextSize);
};

void paint_paging_row(const RowContext& ctx, const Rect& row) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    paint_centered_text(list, row.center().x, row.center().y, "Carregando mais commits…", ctx.body, kPagingText);
    const RepoTab& tab = ctx.in.tab;
    // Being drawn is the trigger: this runs in each frame that has the row in view. No request
    // goes out while a load is running, or when fewer commits came than the limit allowed, such as
    // 180 of 200.
    if (!tab.loading() && ctx.in.snapshot.commits.size() >= tab.query.max_count)
        ctx.in.actions.push_back(Action::LoadMore{});
}

// One commit row, or the uncommitted row when commit is null.
void paint_history_row(const RowContext& ctx, std::size_t i, const Rect& row, const Commit* commit,
                       const GraphRow* graph_row) {
    const HistoryRowsInput& in = ctx.in;
    const RepoSnapshot& snapshot = in.snapshot;
    const RepoRefs& refs = snapshot.refs;
    ImDrawList* list = ImGui::GetWindowDrawList();

    ImGui::PushID(static_cast<int>(i));
    const Hit hit = interact(row, ImGui::GetID("row"));
    if (hit.visible && probing())
        probe_item(commit ? "history/" + std::string(commit->short_id.substr(0, 7)) : "history/uncommitted");
    // A right-button release selects the row too, so the selection follows the commit whose menu
    // opens.
    const bool secondary = hit.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right);

    const bool selected = commit ? (in.tab.selection.commit_id() && *in.tab.selection.commit_id() == commit->id)
                                 : in.tab.selection.is_uncommitted();
    if (selected)
        fill_rect(list, row, kSelectedCommitRow);
    else if (hit.hovered)
        fill_rect(list, row, kHoverFill);
    const Srgba8 colour = selected ? kTextOnSelection : kText;
    const float cy = row.center().y;
    // The strip for the scroll bar is left out, as in the table's header, so both compute the same
    // column edges.
    const Rect band{row.min, {std::max(row.min.x, in.rect.max.x - kHistoryScrollStrip), row.max.y}};
    const HistoryColumns cols = compute_history_columns(band, in.graph_width, in.column_widths);

    const bool is_head = commit && refs.head_commit && *refs.head_commit == commit->id;
    // The marked node shows where the working copy stands: on the uncommitted row, or on the HEAD
    // commit when the status is empty.
    if (graph_row) paint_graph_cell(list, row, cols, *graph_row, !commit || (snapshot.status.empty() && is_head));

    const paint::FontSpec& description_font = (!commit || is_head) ? ctx.bold : ctx.body;
    const paint::FontSpec& cell_font = is_head ? ctx.bold : ctx.body;
    std::string_view subject;
    if (commit) {
        subject = commit->subject;
    } else {
        subject = refs.head_branch ? "Mudanças ainda sem commit" : "Mudanças ainda sem commit (fora de um ramo)";
    }

    const Rect& d = cols.description;
    float x = d.min.x + kCellTextInset;
    bool cut = false;
    // Cell texts are checked for a cut only in the hovered commit row, the one case where a
    // tooltip can follow.
    const bool measure = hit.hovered && commit;
    if (is_head) {
        paint_head_marker(list, d, cy);
        x += kHeadMarkerRoom;
    }
    if (commit) {
        std::vector<RefLabel> shown;
        for (const RefLabel& label : commit->refs)
            if (is_ref_label_shown(in.config, label)) shown.push_back(label);
        if (!shown.empty()) {
            const float subject_w = text_width(subject, description_font);
            // The subject keeps its own width, but at most 40% of the column: in a 400-point
            // column a 300-point subject keeps 160 and a 90-point one keeps 90. Badges may use the
            // rest.
            const float limit = d.max.x - kCellTextInset - std::min(subject_w, kSubjectMinShare * d.width());
            const BadgePlan plan =
                plan_ref_badges(shown, refs, x, limit, [&](std::string_view s) { return text_width(s, ctx.body); });
            for (const PlannedBadge& b : plan.badges) {
                paint_ref_badges(list, b.x, cy, b.text_width, shown[b.label], b.count, b.extra);
                cut |= b.shortened;
            }
            x = plan.end_x;
            if (plan.left_out > 0) {
                const std::string more = "+" + std::to_string(plan.left_out);
                x += paint_text(list, x, cy, d.max.x - x, more, description_font, colour) + kMoreGap;
                cut = true;
            }
        }
    }
    cut |= paint_cut_text(list, x, cy, d.max.x - x - kCellTextInset, subject, description_font, colour, measure);

    const std::string date = format_short_date(commit ? commit->date : std::string_view(snapshot.loaded_at));
    const std::string author = commit ? author_text(*commit) : "*";
    const std::string_view id = commit ? commit->short_id.substr(0, 7) : std::string_view("*");
    const auto cell = [&](const Rect& c, std::string_view text) {
        return paint_cut_text(list, c.min.x + kCellTextInset, cy, c.width() - kCellTextCut, text, cell_font, colour,
                              measure);
    };
    cut |= cell(cols.date, date);
    cut |= cell(cols.author, author);
    cut |= cell(cols.commit, id);

    if (commit && hit.hovered && cut) {
        show_tooltip(history_row_tooltip(*commit, author, date));
    }

    // A commit already selected sends no second SelectCommit, while the uncommitted row sends its
    // action on each click.
    if (hit.clicked || secondary) {
        if (!commit)
            in.actions.push_back(Action::SelectUncommitted{});
        else if (!selected)
            in.actions.push_back(Action::SelectCommit{std::string(commit->id)});
    }
    if (hit.double_clicked) {
        if (!commit)
            in.actions.push_back(Action::ShowView{ViewMode::Status});
        else
            in.actions.push_back(open_dialog_action(new_checkout_commit_dialog(std::string(commit->id), true)));
    }
    // The popup takes its id from the PushID above, so it has to be handled before PopID;
    // otherwise the rows would share one menu.
    if (commit && hit.visible && ImGui::BeginPopupContextItem("commit-menu")) {
        show_commit_menu(*commit, in.tab, in.actions);
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

}  // namespace

// HEAD gets no badge here because paint_history_row marks it with a ring, a dot and bold text. The
// return after the switch covers a value outside the four cases.
bool is_ref_label_shown(const Config& config, const RefLabel& label) {
    switch (label.kind) {
        case RefKind::Head: return false;
        case RefKind::Tag: return config.show_tag_labels;
        case RefKind::LocalBranch:
        case RefKind::RemoteBranch: return config.show_branch_labels;
    }
    return false;
}

// Labels are joined on the first line, as in "main, origin/main"; without any, the text starts at
// the subject with no empty line. Labels hidden by the settings are listed too, since only HEAD is
// skipped.
std::string history_row_tooltip(const Commit& commit, std::string_view author, std::string_view short_date) {
    std::string tip;
    for (const RefLabel& label : commit.refs) {
        if (label.kind == RefKind::Head) continue;
        if (!tip.empty()) tip += ", ";
        tip += label.name;
    }
    if (!tip.empty()) tip += '\n';
    tip += commit.subject;
    tip += '\n';
    tip += author;
    tip += '\n';
    tip += short_date;
    tip += " · ";
    tip += commit.short_id.substr(0, 7);
    return tip;
}

float history_scroll_offset(std::size_t row, float area_height) {
    // Row 100 in a 600-point area gives 1900 - 200 = 1700. Row 5 gives 95 - 200, which becomes 0,
    // the top of the list.
    return std::max(0.0f, kHistoryRowHeight * static_cast<float>(row) - area_height / 3.0f);
}

// Places badges from left to right and stops at the first that does not fit. From x 100 with limit
// 300, a name measured at 60 gets 61, and the next badge starts at 100 + 28 + 61 + 5 = 194. A name
// measured at 99 then wants 100 but has 300 - 194 - 28 = 78, so it is shortened. The next start is
// 305, and a third label is left out.
BadgePlan plan_ref_badges(const std::vector<RefLabel>& shown, const RepoRefs& refs, float x, float limit,
                          const std::function<float(std::string_view)>& measure) {
    BadgePlan plan;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const RefLabel& label = shown[k];
        PlannedBadge badge;
        badge.label = k;
        if (label.kind == RefKind::LocalBranch) {
            for (const LocalBranch& b : refs.local_branches) {
                if (b.name != label.name) continue;
                // Only a local branch that is ahead gets a count. Its pill is measured before the
                // name because it takes room from it.
                if (b.ahead != 0) {
                    badge.count = std::to_string(b.ahead);
                    badge.extra = measure(*badge.count) + kCountPadding;
                }
                break;
            }
        }
        const float w = std::ceil(measure(label.name)) + 1;
        const float tw = std::min({w, kMaxBadgeName, limit - x - kBadgeRoom - badge.extra});
        // A name of 36 points or more may be shortened down to 36; a narrower one must fit whole.
        // With 40 points left a 100-point name is cut and with 30 left it is dropped, while a
        // 25-point name still fits.
        if (tw < std::min(w, kMinBadgeName)) {
            // This label and all after it are counted, even if a later, shorter name would fit, so
            // the badges keep the order of the labels.
            plan.left_out = shown.size() - k;
            break;
        }
        badge.x = x;
        badge.text_width = tw;
        badge.shortened = tw < w;
        x += kBadgeRoom + tw + badge.extra + kBadgeGap;
        plan.badges.push_back(std::move(badge));
    }
    plan.end_x = x;
    return plan;
}

float paint_ref_badges(ImDrawList* list, float x, float cy, float text_width, const RefLabel& label,
                       const std::optional<std::string>& count_text, float extra) {
    // plan_ref_badges moves x by the same sum plus the gap; change both together or the badges
    // overlap.
    const float total = kBadgeRoom + text_width + extra;
    const bool tag = label.kind == RefKind::Tag;
    paint::Shape::Rectangle outer;
    outer.rect = {{x, cy - kBadgeHalfHeight}, {x + total, cy + kBadgeHalfHeight}};
    outer.corner_radii = paint::Shape::CornerRadii::same(kBadgeRadius);
    outer.fill = kContentBackground;
    outer.stroke = {1.0f, kBadgeBorder};
    shell::add_shape(list, paint::Shape{outer});
    fill_rect(list, {{x, cy - kBadgeHalfHeight}, {x + kBadgeIconBox, cy + kBadgeHalfHeight}},
              tag ? kTagBadge : kBranchBadge, paint::Shape::CornerRadii::same(kBadgeRadius));
    paint_icon(list, tag ? IconKind::Tag : IconKind::Branch, x + kBadgeIconBox / 2, cy, kBadgeIconSize,
               kTextOnSelection);
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    paint_text(list, x + kBadgeNameLeft, cy, text_width, label.name, body, kText);
    if (count_text) {
        const Rect pill{{x + total - extra, cy - kCountHalfHeight}, {x + total - 1, cy + kCountHalfHeight}};
        fill_rect(list, pill, kAheadPill, paint::Shape::CornerRadii::same(1));
        paint_centered_text(list, pill.center().x, cy, *count_text, body, kText);
    }
    return total;
}

void paint_graph_cell(ImDrawList* list, const Rect& row, const HistoryColumns& columns, const GraphRow& graph_row,
                      bool marks_working_copy) {
    const Rect clip = clip_of(list);
    const float graph_right = std::max(columns.graph.max.x, columns.graph.min.x);
    // Only the sides are narrowed to the graph column. Top and bottom stay as already in force, so
    // a stroke is not cut at the row's edge.
    list->PushClipRect({columns.graph.min.x, clip.min.y}, {graph_right, clip.max.y}, true);
    const Point2 origin{columns.graph.min.x + kGraphInset, row.min.y};
    for (const LaneCell& cell : graph_row.cells) {
        const std::vector<GraphPoint> points = lane_edge_points(cell);
        const Srgba8 colour = colour_of(cell.color);
        if (points.size() == 2) {
            shell::add_shape(list, paint::Shape{paint::Shape::Segment{
                                       {Point2{origin.x + points[0].x, origin.y + points[0].y},
                                        Point2{origin.x + points[1].x, origin.y + points[1].y}},
                                       {kLaneStroke, colour}}});
            continue;
        }
        paint::Shape::Path path;
        path.points.reserve(points.size());
        for (const GraphPoint& p : points) path.points.push_back({origin.x + p.x, origin.y + p.y});
        path.stroke = {kLaneStroke, colour};
        shell::add_shape(list, paint::Shape{std::move(path)});
    }
    // The lane edges are drawn first so that the node covers them. In column 2 the centre lies 3 +
    // 2 * kLaneWidth + 6 points from the column's left edge.
    const Point2 node{origin.x + static_cast<float>(graph_row.node_column) * kLaneWidth + kNodeInLane,
                      row.min.y + kHistoryRowHeight / 2};
    const float radius = marks_working_copy ? kWorkingCopyNodeRadius : kNodeRadius;
    shell::add_shape(list, paint::Shape{paint::Shape::Circle{node, radius, colour_of(graph_row.node_color),
                                                             {1.0f, kTextOnSelection}}});
    if (marks_working_copy)
        shell::add_shape(list, paint::Shape{paint::Shape::Circle{node, kWorkingCopyDotRadius, kTextOnSelection, {}}});
    list->PopClipRect();
}

// For row 100 in a 600-point area the offset is 1700, so 2300 points must have been laid out. Near
// the end the whole list is enough: of 1000 rows, row 990 would need 19210, capped to 19000. The
// half point absorbs rounding, and an offset of 0 needs no waiting.
bool history_scroll_ready(float laid_out_height, std::size_t row_count, std::size_t row, float area_height) {
    const float offset = history_scroll_offset(row, area_height);
    if (offset <= 0.0f) return true;
    const float full = kHistoryRowHeight * static_cast<float>(row_count);
    const float needed = std::min(full, offset + area_height);
    return laid_out_height + 0.5f >= needed;
}

void show_history_rows(const HistoryRowsInput& in) {
    // Vertical spacing would make rows take more than the fixed height that the clipper and the
    // scroll offsets count on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.0f});
    // The path in the id gives each repository its own scroll area, and so its own scroll
    // position.
    const std::string id = "history" + in.tab.path.string();
    // The toolkit clamps a scroll to what the area held in the last frame: the request waits
    // until the rows it needs were laid out there.
    if (in.tab.scroll_to_row) {
        ImGuiWindow* parent = ImGui::GetCurrentWindow();
        // BeginChild derives the same id from this string in the same window, so the child can be
        // found before it is begun.
        const ImGuiID child_id = parent->GetID(id.c_str());
        float laid_out = 0.0f;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if ((w->Flags & ImGuiWindowFlags_ChildWindow) && w->ChildId == child_id && w->WasActive)
                laid_out = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y;
        const float height = std::max(in.rect.height(), 1.0f);
        if (history_scroll_ready(laid_out, in.row_count, *in.tab.scroll_to_row, height)) {
            // -1 leaves the horizontal scroll alone. The call acts on the next window begun, so it
            // has to stay ahead of BeginChild with no other window between, and the request is
            // cleared only once it is used.
            ImGui::SetNextWindowScroll({-1.0f, history_scroll_offset(*in.tab.scroll_to_row, height)});
            in.tab.scroll_to_row.reset();
        }
    }
    if (ImGui::BeginChild(id.c_str(), {std::max(in.rect.width(), 1.0f), std::max(in.rect.height(), 1.0f)}, false,
                          ImGuiWindowFlags_NoBackground)) {
        const RowContext ctx{in};
        const std::size_t u = in.has_uncommitted ? 1 : 0;
        const auto& commits = in.snapshot.commits;
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(in.row_count), kHistoryRowHeight);
        std::vector<GraphRow> graph_rows;
        while (clipper.Step()) {
            const auto first = static_cast<std::size_t>(clipper.DisplayStart);
            const auto end = static_cast<std::size_t>(clipper.DisplayEnd);
            // The graph is asked by list row, so the uncommitted row counts in first. A filtered
            // list can skip commits between its rows, which would break the lanes, so it gets no
            // graph.
            if (!in.filtered) graph_rows = in.snapshot.graph.rows(first, end - first);
            for (std::size_t i = first; i < end; ++i) {
                const Rect row = take_row(kHistoryRowHeight);
                // graph_rows starts at first: row 40 of a step that begins at 30 is element 10.
                // The bounds check covers an answer with fewer rows than asked for.
                const GraphRow* graph_row =
                    !in.filtered && i - first < graph_rows.size() ? &graph_rows[i - first] : nullptr;
                if (in.filtered) {
                    paint_history_row(ctx, i, row, &commits[(*in.filtered)[i]], nullptr);
                } else if (i < u) {
                    paint_history_row(ctx, i, row, nullptr, graph_row);
                } else if (i - u < commits.size()) {
                    // With an uncommitted row u is 1: row 0 is that row, row 1 is commits[0], and
                    // the row after the last commit is the paging row.
                    paint_history_row(ctx, i, row, &commits[i - u], graph_row);
                } else {
                    paint_paging_row(ctx, row);
                }
            }
        }
    }
    // EndChild is due even when BeginChild returned false.
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

}  // namespace quorvane::ui
