/*
 * Draws a repository tab's sidebar anew each frame and turns clicks into Actions appended to the
 * caller's vector. show_sidebar paints the fixed block at the top, then opens a scroll area in
 * which show_sidebar_sections walks the references of the tab's snapshot. Section headers decide
 * from one shared set of open keys whether their rows are drawn; rows go through show_sidebar_row,
 * which lays out, hit-tests and paints, and the caller adds marks, a context menu and the meaning
 * of a click. Order matters inside a row: the context menu attaches to the item submitted last,
 * and ids pushed before a row are popped after its menu.
 */
#include "ui/chrome/sidebar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <utility>

#include "engine/args.h"
#include "model/action.h"
#include "model/config.h"
#include "model/dialog_constructors.h"
#include "base/text.h"
#include "model/repo_tab.h"
#include "model/tab_details.h"
#include "ui/chrome/branch_tree.h"
#include "ui/kit/clicks.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/probe.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/glyphs.h"
#include "ui/menus/ref_menus.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;
using paint::Srgba8;

namespace {

const paint::FontSpec body = text_style_font(TextStyle::Body);
const paint::FontSpec small = text_style_font(TextStyle::Small);

// The ring before the current branch or worktree.
constexpr float kRingRadius = 3.6f;
constexpr float kRingStroke = 2.0f;
// Columns of a row from its left edge: the ring and the section icons, the view names.
constexpr float kMarkColumn = 37.0f;
constexpr float kModeLabelLeft = 45.0f;
// A row's text may run up to 38 points before the row's right edge at whatever depth, because the
// room is measured from the indented start of the text.
constexpr float kRowTextRightRoom = 38.0f;
// At a branch row's right end: the ahead/behind pill, then the worktree icon before it.
constexpr float kPillRightMargin = 11.0f;
constexpr float kPillPadding = 8.0f;  // both sides together
constexpr float kPillHalfHeight = 7.5f;
constexpr std::uint8_t kPillRadius = 4;
constexpr float kPillGap = 4.0f;
constexpr float kWorktreeIconGap = 7.0f;  // from the pill to the icon's centre
constexpr float kWorktreeIconSize = 12.0f;
// A worktree row: its branch at the right end, the folder name before it.
constexpr float kWorktreeRightMargin = 14.0f;
constexpr float kWorktreeTextGap = 8.0f;
// A section header: taller than a row, its content a little below the middle.
constexpr float kSectionHeight = 35.0f;
// Added to the middle of the header: in a 35-point header the triangle, icon and title are centred
// at 17.5 + 3 = 20.5 points from its top.
constexpr float kSectionDrop = 3.0f;
constexpr float kSectionTriangleLeft = 15.0f;
constexpr float kSectionIconSize = 17.0f;
constexpr float kSectionTitleRightRoom = 58.0f;
constexpr float kRemoteTriangleLeft = 30.0f;
constexpr float kSectionsBottomGap = 12.0f;
// The workspace block at the top: title, the view selector, a rule and the filter.
constexpr float kWorkspaceMiddle = 21.0f;
constexpr float kWorkspaceIconLeft = 38.0f;
constexpr float kWorkspaceIconSize = 20.0f;
// The block's offsets depend on each other. Three view rows of 25 points from 38 end at 113, the
// rule lies at 115.5, the filter takes 123 to 147 and the scroll area starts at 148. Another view
// or a taller row means moving everything below it.
constexpr float kModesTop = 38.0f;
constexpr float kModeLabelRoom = 86.0f;
constexpr float kModeCountRight = 22.0f;  // the count's centre, from the right edge
constexpr float kRuleLeft = 8.0f;
constexpr float kRuleRight = 16.0f;
constexpr float kRuleMiddle = 115.5f;
constexpr float kFilterLeft = 9.0f;
constexpr float kFilterRight = 18.0f;
constexpr float kFilterTop = 123.0f;
constexpr float kFilterBottom = 147.0f;
constexpr float kFilterFieldCut = 10.0f;
constexpr float kTreeTop = 148.0f;

void paint_ring(ImDrawList* list, Point2 centre) {
    paint::Shape::Circle ring;
    ring.centre = centre;
    ring.radius = kRingRadius;
    ring.stroke = {kRingStroke, kTextLabel};
    shell::add_shape(list, paint::Shape{ring});
}

// erase returns how many keys it removed, so 0 means the key was absent and has to be inserted;
// one lookup serves both directions when the key was present.
void toggle(std::set<std::string>& set, const std::string& key) {
    if (!set.erase(key)) set.insert(key);
}

// A row of the view selector.
void show_mode_row(const Rect& row, ViewMode view, std::string_view label, bool current,
                   std::optional<std::size_t> count, float label_width, float count_x, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The click id is built from the label, so two views must not share one.
    const Hit hit = interact(row, id_of(std::string("mode") + std::string(label)));
    Srgba8 colour = kText;
    // The current view's fill wins over the hover fill. A click on the current row still appends
    // its ShowView.
    if (current) {
        fill_rect(list, row, kSidebarCurrentView);
        colour = Srgba8::white();
    } else if (hit.hovered) {
        fill_rect(list, row, kHoverFill);
    }
    const float cy = row.center().y;
    paint_text(list, row.min.x + kModeLabelLeft, cy, label_width, label, body, colour);
    if (count) paint_centered_text(list, count_x, cy, std::to_string(*count), small, colour);
    if (hit.clicked) actions.push_back(Action::ShowView{view});
}

// What the branch rows need besides their names, held by reference: it must not outlive the
// show_branch_tree call it is made for. A const BranchLeafData still lets a row append to actions,
// since constness does not reach through the reference.
struct BranchLeafData {
    const RepoRefs& refs;
    const RepoTab& tab;
    std::vector<Action>& actions;
};

// One branch of the folder tree. The tree hands over only names, so the branch's commit and counts
// are looked up again by full_name; name is just the text to paint.
void show_branch_leaf_row(const BranchLeafData& data, int depth, const std::string& name,
                          const std::string& full_name) {
    const LocalBranch* branch = nullptr;
    for (const LocalBranch& b : data.refs.local_branches)
        if (b.name == full_name) {
            branch = &b;
            break;
        }
    // Leaves before anything is pushed, so the id stack stays balanced when no branch has this
    // name.
    if (!branch) return;
    const bool is_head = data.refs.head_branch && *data.refs.head_branch == full_name;
    // Leaf texts can repeat: feature/login and fix/login may both be painted as login. The full
    // name on the id stack keeps the ids made beneath it apart.
    ImGui::PushID(full_name.c_str());
    const SidebarRow row = show_sidebar_row(depth, name, is_head, is_head);
    if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max))) probe_rect("sidebar/branch/" + full_name, im(row.rect.min), im(row.rect.max));
    // Called without an id, this takes the last submitted item, so it has to follow the row
    // directly; another item in between would receive the menu instead. EndPopup belongs only to a
    // true result.
    if (ImGui::BeginPopupContextItem()) {
        show_branch_menu(data.actions, *branch, data.refs.head_branch, data.tab);
        ImGui::EndPopup();
    }
    ImGui::PopID();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float cy = row.rect.center().y;
    if (is_head) paint_ring(list, {row.rect.min.x + kMarkColumn + kSidebarDepthIndent * depth, cy});
    // x is the left limit of what has been painted so far. Without a pill it is simply the margin,
    // which puts the worktree icon's centre 11 + 7 = 18 points from the row's right edge.
    const float x = paint_ahead_behind(row.rect.max.x - kPillRightMargin, cy, branch->ahead, branch->behind);
    if (find_worktree_of_branch(data.refs, full_name))
        paint_icon(list, IconKind::Worktrees, x - kWorktreeIconGap, cy, kWorktreeIconSize, kSidebarIcon);
    // The head's double click only shows its commit; another branch's single click waits when
    // its tip is not listed (the notice about that is modal).
    if (is_head) {
        // The second click of a double click counts as a click too, so a double click on the head
        // asks for the same commit twice.
        if (row.clicked) data.actions.push_back(Action::ShowCommit{branch->commit_id});
        return;
    }
    // The waiting condition tests row.clicked first, so tab_has_commit is evaluated only in a
    // frame with a click and not for each branch in each frame.
    switch (take_row_click(row.id, row.clicked, row.double_clicked,
                           row.clicked && !tab_has_commit(data.tab, branch->commit_id))) {
        case RowClick::Double: data.actions.push_back(make_checkout_branch_action(data.refs.worktrees, full_name)); break;
        case RowClick::Single: data.actions.push_back(Action::ShowCommit{branch->commit_id}); break;
        case RowClick::None: break;
    }
}

// One tag of the folder tree. It acts on the first click without take_row_click, as a double click
// has no meaning of its own here.
void show_tag_leaf_row(const RepoRefs& refs, std::vector<Action>& actions, int depth, const std::string& name,
                       const std::string& full_name) {
    ImGui::PushID(full_name.c_str());
    const SidebarRow row = show_sidebar_row(depth, name, false, false);
    if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max))) probe_rect("sidebar/tag/" + full_name, im(row.rect.min), im(row.rect.max));
    if (ImGui::BeginPopupContextItem()) {
        show_tag_menu(actions, full_name, refs);
        ImGui::EndPopup();
    }
    ImGui::PopID();
    // The full reference name keeps a tag distinct from a branch of the same name: v1/beta is
    // asked for as refs/tags/v1/beta.
    if (row.clicked) actions.push_back(Action::ShowRevision{"refs/tags/" + full_name});
}

void show_remote_branch_leaf_row(const Remote& remote, std::vector<Action>& actions, int depth,
                                 const std::string& name, const std::string& full_name) {
    // full_name arrives without the remote's name, so it is put back here: origin and feature/x
    // give origin/feature/x. The menu and the dialog below need both forms.
    const std::string remote_branch = remote.name + "/" + full_name;
    ImGui::PushID(full_name.c_str());
    const SidebarRow row = show_sidebar_row(depth, name, false, false);
    if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max))) probe_rect("sidebar/remote-branch/" + remote_branch, im(row.rect.min), im(row.rect.max));
    if (ImGui::BeginPopupContextItem()) {
        show_remote_branch_menu(actions, remote_branch, full_name, remote);
        ImGui::EndPopup();
    }
    ImGui::PopID();
    // Showing the revision may tell that its commit is not listed, in a modal notice: the single
    // click waits.
    switch (take_row_click(row.id, row.clicked, row.double_clicked, true)) {
        case RowClick::Double:
            // A double click replaces the waiting single click, so the revision is requested here
            // as well, ahead of the dialog in the list.
            actions.push_back(Action::ShowRevision{"refs/remotes/" + remote_branch});
            actions.push_back(open_dialog_action(new_track_remote_branch_dialog(remote_branch, full_name)));
            break;
        case RowClick::Single: actions.push_back(Action::ShowRevision{"refs/remotes/" + remote_branch}); break;
        case RowClick::None: break;
    }
}

std::string folder_name(const Worktree& worktree) { return path_display_name(worktree.path); }

}  // namespace

// --- Filters ------------------------------------------------------------------------------------

bool matches_filter(std::string_view lower_filter, std::string_view text) {
    // An empty filter would be found at position 0 anyway; returning early spares lower-casing the
    // text of every row while no filter is set.
    if (lower_filter.empty()) return true;
    // Only the text is lower-cased here. A filter passed as Main would not match main, so callers
    // lower-case it once beforehand.
    return to_lower(text).find(lower_filter) != std::string::npos;
}

// Same test as matches_filter under a second name; it does not lower-case the filter either.
bool matches_lowercase_filter(std::string_view lower_filter, std::string_view text) {
    return matches_filter(lower_filter, text);
}

// Searches the subject only; typing a stash's selector does not find it.
bool stash_matches_filter(std::string_view lower_filter, const Stash& stash) {
    return matches_filter(lower_filter, stash.subject);
}

bool submodule_matches_filter(std::string_view lower_filter, const std::string& path) {
    return matches_filter(lower_filter, path);
}

bool remote_repo_matches_filter(std::string_view lower_filter, const RemoteRepo& repo) {
    return matches_filter(lower_filter, repo.full_name) || matches_filter(lower_filter, repo.name);
}

// A selection is the pair of path and list: a file with both staged and unstaged changes can be
// selected in one list and not in the other.
bool contains_selected_file(const RepoTab& tab, const StatusEntry& entry, bool staged) {
    return tab.selected_files.contains(StatusFileChoice{entry.path, staged});
}

bool contains_selected_file(const RepoTab& tab, const StatusListItem& item, bool staged) {
    return contains_selected_file(tab, item.entry, staged);
}

// --- Rows ---------------------------------------------------------------------------------------

SidebarRow show_sidebar_row(int depth, std::string_view text, bool bold, bool selected) {
    SidebarRow row;
    row.rect = take_row(kSidebarRowHeight);
    // The click id comes from the text, so callers whose texts can repeat or are empty push an id
    // of their own first.
    const Hit hit = interact(row.rect, id_of(text));
    row.hovered = hit.hovered;
    row.clicked = hit.clicked;
    row.double_clicked = hit.double_clicked;
    row.id = hit.id;
    if (probing()) probe_rect("sidebar/" + std::string(text), im(row.rect.min), im(row.rect.max));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Only the painted background is inset; the click area is the whole row, edges included.
    const Rect background{{row.rect.min.x + kSidebarRowInset, row.rect.min.y},
                          {row.rect.max.x - kSidebarRowInset, row.rect.max.y}};
    // Selection takes precedence, so a selected row does not change its look under the pointer.
    if (selected)
        fill_rect(list, background, kSidebarSelection);
    else if (hit.hovered)
        fill_rect(list, background, kHoverFill);
    const float x = row.rect.min.x + kSidebarTextIndent + kSidebarDepthIndent * depth;
    paint_text(list, x, row.rect.center().y, row.rect.max.x - x - kRowTextRightRoom, text,
               bold ? bold_font(kStrongTextSize) : body,
               kText);
    return row;
}

// Draws a header and tells the caller whether to draw the rows below it. While a filter is typed
// each section counts as open, but the set is left as it was, so clearing the filter brings back
// the earlier layout.
bool show_section_header(std::set<std::string>& open_sections, const std::string& id, std::string_view title,
                         IconKind icon, bool filtering) {
    const Rect rect = take_row(kSectionHeight);
    const Hit hit = interact(rect, id_of("section:" + id));
    if (hit.visible && probing()) probe_item("sidebar/section/" + id);
    if (probing()) probe_rect("sidebar-section/" + std::string(title), im(rect.min), im(rect.max));
    const bool open = filtering || open_sections.contains(id);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float cy = rect.center().y + kSectionDrop;
    ShapeList shapes;
    paint_disclosure_triangle(shapes, rect.min.x + kSectionTriangleLeft, cy, open, open ? kText : kFrameOutline);
    add_shapes(list, shapes);
    paint_icon(list, icon, rect.min.x + kMarkColumn, cy, kSectionIconSize, kSidebarIcon);
    paint_text(list, rect.min.x + kSidebarTextIndent, cy, rect.width() - kSectionTitleRightRoom, title,
               bold_font(kStrongTextSize),
               kTextMuted);
    // Toggled after open was read, so the triangle and the returned value agree within this frame.
    // A click during filtering still changes the set, which becomes visible only once the filter
    // is cleared.
    if (hit.clicked) toggle(open_sections, id);
    return open;
}

// The space is added only when both counts are present: behind 0 and ahead 2 give "2↑". With both
// at 0 the text is empty, which paint_ahead_behind takes as no pill.
std::string ahead_behind_pill_text(std::uint32_t ahead, std::uint32_t behind) {
    std::string text;
    if (behind != 0) text = std::to_string(behind) + "\u2193";
    if (ahead != 0) {
        if (!text.empty()) text += ' ';
        text += std::to_string(ahead) + "\u2191";
    }
    return text;
}

// The pill grows leftwards from right_x. With right_x 289 and a text 20 points wide it is 28 wide,
// covers 261 to 289, and 257 is returned; without a text nothing is painted and 289 comes back
// unchanged.
float paint_ahead_behind(float right_x, float centre_y, std::uint32_t ahead, std::uint32_t behind) {
    const std::string text = ahead_behind_pill_text(ahead, behind);
    if (text.empty()) return right_x;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float w = text_width(text, bold_font(kSmallTextSize));
    const Rect pill{{right_x - (w + kPillPadding), centre_y - kPillHalfHeight}, {right_x, centre_y + kPillHalfHeight}};
    fill_rect(list, pill, Srgba8::black(), paint::Shape::CornerRadii::same(kPillRadius));
    paint_centered_text(list, pill.center().x, centre_y, text, bold_font(kSmallTextSize), Srgba8::white());
    return pill.min.x - kPillGap;
}

void show_worktree_row(const Worktree& worktree, const RepoTab& tab, std::vector<Action>& actions) {
    // The row below is given an empty text, so the path is what distinguishes one worktree's ids
    // from another's.
    ImGui::PushID(worktree.path.string().c_str());
    // No text is passed because the row's usual text room takes no account of the label at the
    // right end; both texts are painted further down, once the label has been measured.
    const SidebarRow row = show_sidebar_row(0, "", false, worktree.is_current);
    if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max)))
        probe_rect("sidebar/worktree/" + worktree.path.filename().string(), im(row.rect.min), im(row.rect.max));
    // The current worktree is open already, and a prunable one is shown as having lost its folder.
    // The flag governs both the menu and the double click.
    const bool can_open = !worktree.is_current && !worktree.prunable;
    if (ImGui::BeginPopupContextItem()) {
        show_worktree_menu(actions, can_open, worktree);
        ImGui::EndPopup();
    }
    ImGui::PopID();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float cy = row.rect.center().y;
    if (worktree.is_current) paint_ring(list, {row.rect.min.x + kMarkColumn, cy});

    std::string right_text;
    Srgba8 right_colour = kTextMuted;
    // A missing folder outranks branch and lock, neither of which is then shown. Otherwise a
    // locked worktree on main reads "main · travada", and one without a branch "sem ramo".
    if (worktree.prunable) {
        right_text = "pasta sumiu";
        right_colour = kDanger;
    } else {
        right_text = worktree.branch ? *worktree.branch : "sem ramo";
        if (worktree.locked) right_text += " \u00b7 travada";
    }
    const float w = text_width(right_text, small);
    const float right = row.rect.max.x - kWorktreeRightMargin, left = row.rect.min.x + kSidebarTextIndent;
    const float room = right - left;
    // The label gets at most half of the room and the folder name the rest less the gap. With 200
    // points of room, a 60-point label leaves the name 132; a 140-point label is held to 100 and
    // leaves 92.
    const float o = std::min(w, room / 2);
    // The extra point gives the label slack beyond its measured width.
    paint_text(list, right - o, cy, o + 1, right_text, small, right_colour);
    paint_text(list, left, cy, room - o - kWorktreeTextGap, folder_name(worktree), worktree.is_current ? bold_font(kStrongTextSize) : body,
               worktree.prunable ? kTextMuted : kText);

    // The head may be absent or present but empty; both mean there is no commit to show, and the
    // later dereferences of head rely on this check.
    const bool shows_commit = worktree.head && !worktree.head->empty();
    // With nothing to open, a double click has no meaning, so the single click need not wait for
    // one.
    if (!can_open) {
        if (row.clicked && shows_commit) actions.push_back(Action::ShowCommit{*worktree.head});
    } else {
        // The single click waits when the head is not listed (the notice about that is modal).
        switch (take_row_click(row.id, row.clicked, row.double_clicked,
                               row.clicked && shows_commit && !tab_has_commit(tab, *worktree.head))) {
            case RowClick::Double: actions.push_back(Action::OpenRepository{worktree.path}); break;
            case RowClick::Single:
                if (shows_commit) actions.push_back(Action::ShowCommit{*worktree.head});
                break;
            case RowClick::None: break;
        }
    }
    if (row.hovered) {
        // Gives the whole path and the whole label, since either may have been cut short in the
        // row.
        const std::string tip = worktree.path.string() + "\n" + right_text;
        show_tooltip(tip);
    }
}

void show_add_remote_row(std::vector<Action>& actions) {
    const SidebarRow row = show_sidebar_row(0, "+ Adicionar remoto\u2026", false, false);
    if (row.clicked) actions.push_back(open_dialog_action(Dialog{Dialog::EditRemote{"origin", "", std::nullopt}}));
}


// --- The sidebar --------------------------------------------------------------------------------

void show_sidebar_sections(RepoTab& tab, std::set<std::string>& open_sections, std::vector<Action>& actions) {
    // From here on refs points into the snapshot, so the snapshot must stay in place until the
    // sections are drawn; changes leave as Actions instead.
    if (!tab.snapshot) return;
    const RepoRefs& refs = tab.snapshot->refs;
    // Lower-cased once per frame, as the filter functions and the tree builder are handed it ready
    // for use.
    const std::string f = to_lower(tab.sidebar_filter);
    const bool filtering = !f.empty();

    // Each section has its own id scope, so a branch and a tag both called v1 do not collide. Push
    // and pop stand outside the if, which keeps them paired when the section is closed.
    ImGui::PushID("branches");
    if (show_section_header(open_sections, "branches", "RAMOS", IconKind::Branch, filtering)) {
        // The tree is rebuilt from the snapshot each frame, so a changed filter or new references
        // need no invalidation.
        const BranchTreeNode tree = build_branch_tree(std::span<const LocalBranch>(refs.local_branches), f);
        const BranchLeafData data{refs, tab, actions};
        show_branch_tree(tree, "branches", 0, open_sections,
                         [&](int depth, const std::string& name, const std::string& full) {
                             show_branch_leaf_row(data, depth, name, full);
                         });
        // With a commit checked out but no branch, this row takes the place of the highlighted
        // head. It ignores the filter and does nothing when clicked.
        if (!refs.head_branch && refs.head_commit) show_sidebar_row(0, "(fora de um ramo)", true, true);
    }
    ImGui::PopID();

    // A single entry leaves nothing to switch to, so the section is omitted together with its row
    // for adding a worktree.
    if (refs.worktrees.size() > 1) {
        ImGui::PushID("worktrees");
        if (show_section_header(open_sections, "worktrees", "WORKTREES", IconKind::Worktrees, filtering)) {
            for (const Worktree& w : refs.worktrees) {
                // A match on the folder name or the branch is enough; the parent folders are not
                // searched. The branch is optional and is tested before it is read.
                if (matches_filter(f, folder_name(w)) || (w.branch && matches_filter(f, *w.branch)))
                    show_worktree_row(w, tab, actions);
            }
            if (show_sidebar_row(0, "+ Nova worktree\u2026", false, false).clicked)
                actions.push_back(open_dialog_action(new_worktree_dialog(tab, std::nullopt)));
        }
        ImGui::PopID();
    }

    ImGui::PushID("tags");
    if (show_section_header(open_sections, "tags", "ETIQUETAS", IconKind::Tag, filtering)) {
        const BranchTreeNode tree = build_branch_tree(std::span<const std::string>(refs.tags), f);
        show_branch_tree(tree, "tags", 0, open_sections, [&](int depth, const std::string& name, const std::string& full) {
            show_tag_leaf_row(refs, actions, depth, name, full);
        });
    }
    ImGui::PopID();

    ImGui::PushID("remotes");
    if (show_section_header(open_sections, "remotes", "REMOTOS", IconKind::Cloud, filtering)) {
        for (const Remote& remote : refs.remotes) {
            // The slash is part of the prefix so that origin does not also claim the branches of a
            // remote named origin2.
            const std::string prefix = remote.name + "/";
            // Remotes share the set of open keys with the sections; without "remote:" a remote
            // named tags would open and close along with the tags section.
            const std::string open_key = "remote:" + remote.name;
            const bool expanded = filtering || open_sections.contains(open_key);
            ImGui::PushID(open_key.c_str());
            const SidebarRow row = show_sidebar_row(0, remote.name, false, false);
            if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max))) probe_rect("sidebar/remote/" + remote.name, im(row.rect.min), im(row.rect.max));
            if (ImGui::BeginPopupContextItem()) {
                show_remote_menu(actions, remote, tab);
                ImGui::EndPopup();
            }
            // Painted after the row, since the row's hover fill would otherwise cover the
            // triangle.
            ShapeList shapes;
            paint_disclosure_triangle(shapes, row.rect.min.x + kRemoteTriangleLeft, row.rect.center().y, expanded,
                                      kTextMuted);
            add_shapes(ImGui::GetWindowDrawList(), shapes);
            // expanded was read before this, so the branches appear or vanish in the next frame.
            // The remote's own row stays listed under a filter even if none of its branches match.
            if (row.clicked) toggle(open_sections, open_key);
            if (expanded) {
                const BranchTreeNode tree = build_branch_tree(std::span<const std::string>(refs.remote_branches), prefix, f);
                show_branch_tree(tree, prefix, 1, open_sections,
                                 [&](int depth, const std::string& name, const std::string& full) {
                                     show_remote_branch_leaf_row(remote, actions, depth, name, full);
                                 });
            }
            ImGui::PopID();
        }
        show_add_remote_row(actions);
    }
    ImGui::PopID();

    ImGui::PushID("stashes");
    if (show_section_header(open_sections, "stashes", "GUARDADOS", IconKind::Stash, filtering)) {
        for (const Stash& stash : refs.stashes) {
            if (!stash_matches_filter(f, stash)) continue;
            // Stash subjects may repeat, so the selector tells the rows apart.
            ImGui::PushID(stash.selector.c_str());
            const SidebarRow row = show_sidebar_row(0, stash.subject, false, false);
            if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max))) probe_rect("sidebar/stash/" + stash.selector, im(row.rect.min), im(row.rect.max));
            if (ImGui::BeginPopupContextItem()) {
                show_stash_menu(actions, stash);
                ImGui::EndPopup();
            }
            ImGui::PopID();
            // The single click shows the changes in a modal viewer: it waits.
            switch (take_row_click(row.id, row.clicked, row.double_clicked, true)) {
                // Opens only the dialog: the single click was held back, so the viewer does not
                // come up first.
                case RowClick::Double: actions.push_back(open_dialog_action(new_apply_stash_dialog(stash))); break;
                case RowClick::Single: actions.push_back(Action::ShowStash{stash.selector}); break;
                case RowClick::None: break;
            }
        }
    }
    ImGui::PopID();

    if (!refs.submodules.empty()) {
        ImGui::PushID("submodules");
        if (show_section_header(open_sections, "submodules", "SUBMÓDULOS", IconKind::Submodule, filtering)) {
            for (const std::string& path : refs.submodules) {
                if (!submodule_matches_filter(f, path)) continue;
                // No id is pushed here: the path is the row's text and thereby already its id.
                const SidebarRow row = show_sidebar_row(0, path, false, false);
                if (probing() && ImGui::IsRectVisible(im(row.rect.min), im(row.rect.max))) probe_rect("sidebar/submodule/" + path, im(row.rect.min), im(row.rect.max));
                if (ImGui::BeginPopupContextItem()) {
                    show_submodule_menu(actions, tab, path);
                    ImGui::EndPopup();
                }
                // Submodule paths are relative to the repository: /work/app and libs/zlib open
                // /work/app/libs/zlib. A single click does nothing, so there is none to hold back.
                if (row.double_clicked) actions.push_back(Action::OpenRepository{tab.path / path});
            }
        }
        ImGui::PopID();
    }
    // An empty item, so that the scrolled content ends 12 points below the last row.
    ImGui::Dummy({1, kSectionsBottomGap});
}

// Lays out the block at the top by fixed offsets from rect, then gives the remaining height to the
// scrolled sections. Only that lower part scrolls, so the views and the filter stay in reach.
void show_sidebar(const Rect& rect, RepoTab& tab, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kPanelBackground);
    const float y0 = rect.min.y + kWorkspaceMiddle;
    paint_icon(list, IconKind::Monitor, rect.min.x + kWorkspaceIconLeft, y0, kWorkspaceIconSize, kSidebarIcon);
    paint_text(list, rect.min.x + kSidebarTextIndent, y0, rect.width() - kSectionTitleRightRoom, "WORKSPACE",
               bold_font(kStrongTextSize),
               kTextMuted);

    struct Mode {
        ViewMode view;
        const char* label;
    };
    const Mode modes[] = {{ViewMode::Status, "Status dos arquivos"},
                          {ViewMode::History, "Histórico"},
                          {ViewMode::Search, "Pesquisa"}};
    float y = rect.min.y + kModesTop;
    for (const Mode& m : modes) {
        const Rect row{{rect.min.x + kSidebarRowInset, y}, {rect.max.x - kSidebarRowInset, y + kSidebarRowHeight}};
        std::optional<std::size_t> count;
        // The count stays unset before the first snapshot and for an unchanged working copy, so no
        // 0 is painted.
        if (m.view == ViewMode::Status && tab.snapshot && !tab.snapshot->status.empty())
            count = tab.snapshot->status.size();
        show_mode_row(row, m.view, m.label, tab.view == m.view, count, rect.width() - kModeLabelRoom,
                      rect.max.x - kModeCountRight, actions);
        y += kSidebarRowHeight;
    }
    paint_hline(list, rect.min.x + kRuleLeft, rect.max.x - kRuleRight, rect.min.y + kRuleMiddle, kRule);

    const Rect filter{{rect.min.x + kFilterLeft, rect.min.y + kFilterTop}, {rect.max.x - kFilterRight, rect.min.y + kFilterBottom}};
    ImGui::SetCursorScreenPos(im(filter.min));
    // ImGui reads a child size of 0 or less as relative to the space left, so a sidebar narrower
    // than its margins would get a wide child; the minimum of 1 prevents that. The height is
    // always 24 and needs no such guard.
    if (ImGui::BeginChild("sidebar-filter", {std::max(filter.width(), 1.0f), filter.height()}, false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar)) {
        show_search_field(tab.sidebar_filter, "Filtrar", filter.width() - kFilterFieldCut);
    }
    // EndChild is due whatever BeginChild returned, unlike EndPopup; the same holds for the scroll
    // area below.
    ImGui::EndChild();

    const Rect tree{{rect.min.x, rect.min.y + kTreeTop}, rect.max};
    ImGui::SetCursorScreenPos(im(tree.min));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    // The scroll area's id holds the repository's folder: each repository keeps its own offset.
    ImGui::PushID(("sidebar" + tab.path.string()).c_str());
    const bool tree_open = ImGui::BeginChild("sidebar-tree", {std::max(tree.width(), 1.0f), std::max(tree.height(), 1.0f)},
                                             false, ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();  // the rows' context menus keep the popup margin
    if (tree_open) {
        // Without vertical spacing the rows adjoin, leaving no dead strips between their click
        // areas; the horizontal spacing is kept.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
        // The set is moved out while the sections edit it and moved back afterwards. In between
        // tab.open_sections has no dependable content, so whatever receives tab during the call
        // must use the passed set, and an early exit before the move back would lose the open
        // state.
        std::set<std::string> open = std::move(tab.open_sections);
        show_sidebar_sections(tab, open, actions);
        tab.open_sections = std::move(open);
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    ImGui::PopID();
}

// Fills rect with a red heading, the error's text and a retry button that appends Refresh. It
// scrolls if the text is longer than the area.
void show_repo_error_page(const Rect& rect, const std::string& error_text, std::vector<Action>& actions) {
    ImGui::SetCursorScreenPos(im(rect.min));
    if (ImGui::BeginChild("repo-error", {std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)}, false,
                          ImGuiWindowFlags_NoBackground)) {
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kDanger));
        ImGui::TextUnformatted("Não foi possível ler o repositório.");
        ImGui::PopStyleColor();
        // Has to come before the text is drawn: the message comes from outside and may hold
        // characters the interface's own texts do not use.
        shell::ensure_glyphs(error_text);
        // 0 wraps at the right edge of the child window, so long messages do not run out of view.
        ImGui::PushTextWrapPos(0.0f);
        // Drawn unformatted, so a percent sign in the message is not taken for a format code.
        ImGui::TextUnformatted(error_text.c_str());
        ImGui::PopTextWrapPos();
        if (ImGui::Button("Tentar de novo")) actions.push_back(Action::Refresh{});
    }
    ImGui::EndChild();
}

}  // namespace quorvane::ui
