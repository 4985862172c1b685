#pragma once
// The menu bar of the title bar and its seven menus with their submenus. Nothing here performs
// work: an activated entry appends exactly one Action and closes the whole chain of menus, and a
// destructive entry appends the confirmation that holds its Action. The menus are drawn anew
// every frame from the active repository tab, so labels and enabled states follow its state.
// UI thread only, inside a frame.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "ui/kit/shortcut_table.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

// The seven titles in the current window's row, each opening its menu below it; stores the title
// rectangles with store_menu_rects. The caller clips the row; `tab` is the active repository tab,
// none for a new-tab page.
void draw_menu_bar(const RepoTab* tab, const Config& config, std::vector<Action>& actions);

inline constexpr std::string_view kNotAvailableNote = "Ainda não disponível no Quorvane";
inline constexpr std::string_view kTextEditingNote =
    "Dentro de um campo de texto, use Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V e Ctrl+A";

// A repository tab is active and its first load has arrived.
bool is_loaded(const RepoTab* tab);

// One entry of a menu: the label, the shortcut text at its right end (labels only; the keys are
// read elsewhere), drawn faded and inert when disabled. Activated, it appends make() and closes
// the menu chain; the Action is built only then.
void add_menu_entry(std::vector<Action>& actions, bool enabled, std::string_view label, std::string_view shortcut,
                    const std::function<Action()>& make);
// The same for an entry that needs a loaded repository tab.
void add_menu_entry(std::vector<Action>& actions, const RepoTab* tab, std::string_view label,
                    std::string_view shortcut, const std::function<Action(const RepoTab&)>& make);
// The entry of a keyboard shortcut: its text at the right end, enabled by the shortcut's rule for
// menu entries, appending the shortcut's Action.
void add_shortcut_entry(std::vector<Action>& actions, std::string_view label, ShortcutId id,
                        const ShortcutContext& context);
// A disabled entry whose note shows while the pointer rests on it.
void add_unavailable_entry(std::string_view label, std::string_view note);
// A submenu button, always enabled; contents draws the open submenu.
void add_submenu(std::string_view label, const std::function<void()>& contents);

void draw_file_menu(std::vector<Action>& actions);
void draw_edit_menu(std::vector<Action>& actions, const RepoTab* tab);
void draw_view_menu(std::vector<Action>& actions, const RepoTab* tab, const Config& config);
void draw_repository_menu(std::vector<Action>& actions, const RepoTab* tab);
void draw_actions_menu(std::vector<Action>& actions, const RepoTab* tab);
void draw_tools_menu(std::vector<Action>& actions);
void draw_help_menu(std::vector<Action>& actions);

// `selected` is the one selected working-copy entry (none unless exactly one is selected),
// `operation` the loaded snapshot's operation in progress.
void draw_conflicts_menu(std::vector<Action>& actions, const std::optional<StatusEntry>& selected,
                         const RepoTab* tab, std::optional<OperationState> operation);
void draw_lfs_menu(std::vector<Action>& actions, const RepoTab* tab);
void draw_git_flow_menu(std::vector<Action>& actions, const RepoTab* tab);

// The five lines of "Primeiros passos".
std::string getting_started_text();

}  // namespace quorvane::ui
