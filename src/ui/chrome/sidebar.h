#pragma once
// The workspace sidebar of a repository tab: the "WORKSPACE" header, the view selector, the filter
// field and the scrolled sections of references (branches as a folder tree, worktrees, tags,
// remotes with their branches, stashes, submodules). It edits only the tab's sidebar filter and
// its set of open sections; everything else leaves as an Action. Also the page shown when a
// repository could not be read, and the small text filters of the lists.
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paint/types.h"
#include "engine/refs.h"
#include "remote/account.h"
#include "engine/status.h"
#include "ui/kit/icons.h"

namespace quorvane {
struct Action;
struct RepoTab;
struct StatusListItem;
}  // namespace quorvane

namespace quorvane::ui {

// What one sidebar row did this frame.
struct SidebarRow {
    paint::Rect rect;
    bool hovered = false;
    bool clicked = false;         // primary click or keyboard activation
    bool double_clicked = false;  // the second click of a double click (also a click)
    unsigned int id = 0;          // of its click area
};

void show_sidebar(const paint::Rect& rect, RepoTab& tab, std::vector<Action>& actions);

// The scrolled body: nothing before the tab's first snapshot.
void show_sidebar_sections(RepoTab& tab, std::set<std::string>& open_sections, std::vector<Action>& actions);

// A 35-point section header; whether the section is open (a click toggles id for the next frame).
bool show_section_header(std::set<std::string>& open_sections, const std::string& id, std::string_view title,
                         IconKind icon, bool filtering);

// A 25-point row across the available width with its text indented by depth.
SidebarRow show_sidebar_row(int depth, std::string_view text, bool bold, bool selected);

void show_worktree_row(const Worktree& worktree, const RepoTab& tab, std::vector<Action>& actions);

// The "3↓ 2↑" pill ending at right_x; returns where the next thing to its left may end.
float paint_ahead_behind(float right_x, float centre_y, std::uint32_t ahead, std::uint32_t behind);
// Its text: the behind count with "↓", then the ahead count with "↑", each left out when 0.
std::string ahead_behind_pill_text(std::uint32_t ahead, std::uint32_t behind);

void show_add_remote_row(std::vector<Action>& actions);


void show_repo_error_page(const paint::Rect& rect, const std::string& error_text, std::vector<Action>& actions);

// Filters: the lower-cased filter is contained in the lower-cased text; an empty filter matches
// everything. matches_filter and matches_lowercase_filter take a filter already lower-cased.
bool matches_filter(std::string_view lower_filter, std::string_view text);
bool matches_lowercase_filter(std::string_view lower_filter, std::string_view text);
bool stash_matches_filter(std::string_view lower_filter, const Stash& stash);
bool submodule_matches_filter(std::string_view lower_filter, const std::string& path);
bool remote_repo_matches_filter(std::string_view lower_filter, const RemoteRepo& repo);

// Whether the working-copy file of an item, in the staged or the unstaged list, is selected.
bool contains_selected_file(const RepoTab& tab, const StatusListItem& item, bool staged);
bool contains_selected_file(const RepoTab& tab, const StatusEntry& entry, bool staged);

}  // namespace quorvane::ui
