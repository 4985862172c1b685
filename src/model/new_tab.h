#pragma once
// The new-tab page: the sections it shows, the texts of its forms and the rules those forms
// follow (names derived from addresses, the clone's destination and depth, repository checks).
// The tab list holds it like a repository tab.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>

#include "model/bookmarks.h"
#include "remote/account.h"
#include "remote/listing.h"

namespace quorvane {

enum class NewTabSection : std::uint8_t { Local = 0, Remoto = 1, Clonar = 2, Adicionar = 3, Criar = 4 };

// The remote repositories panel's state, kept by its page for as long as the tab.
struct RemotePanelState {
    std::string repo_search;
    std::optional<AccountKey> selected_account;
    std::optional<RepoOwner> selected_owner;  // none: "Todas"
};

// A listed repository handed to the clone form: its checked clone address. The page shows its
// Clonar section with this as the source, the name taken from the address and the destination
// suggested under the projects folder, as when the source is typed.
struct RemoteCloneChoice {
    std::string source;
};

// A bookmark list's own state besides its filter: collapsed folders, the rows kept between
// frames and the target of its open context menu.
struct BookmarkListState {
    std::set<std::string> collapsed_folders;
    BookmarkListCache cache;
    std::filesystem::path menu_bookmark;  // the bookmark whose menu is open
    std::string menu_folder;              // the folder whose menu is open
};

// The fields of the new-tab pages and of the new-worktree form that a folder chooser fills.
enum class FolderField : std::uint8_t { CloneSource, CloneDestination, AddPath, CreateDestination, WorktreeFolder };

struct NewTabPage {
    std::string search_text;
    std::string clone_source;
    std::string clone_destination;
    std::string clone_name;
    std::string clone_branch;
    std::string clone_depth;
    std::string add_path;
    std::string add_name;
    std::string create_destination;
    std::string create_name;
    std::string folder_choice;  // shared by the clone, add and create pages; empty is the root
    std::string new_folder_name;
    std::string last_suggested_destination;
    BookmarkListState local_list;  // the local page's collapsed folders and rows
    bool skip_submodules = false;
    NewTabSection section = NewTabSection::Local;
    RemotePanelState remote;
    // A folder the chooser gave, taken by its field at the next frame.
    std::optional<std::pair<FolderField, std::string>> picked;
};

// The default repository name of a folder path or clone address: the last part, without a
// trailing ".git" and separators.
std::string repo_name_from_location(std::string_view text);

// After the clone source changed: the destination and the name follow the source until the user
// edits the destination.
void follow_clone_source(NewTabPage& page, const std::string& projects_dir);

// An empty depth, or an unsigned 32-bit decimal of at least 1 (a leading "+" allowed).
bool is_acceptable_clone_depth(std::string_view trimmed_depth);

// A destination folder that already lists an entry (the clone refuses it).
bool destination_has_files(const std::filesystem::path& destination);

// Whether the clone can start, and the reasons the page shows when it cannot.
struct CloneCheck {
    bool enabled = false;
    bool destination_has_files = false;
    bool source_is_option = false;  // the address begins with "-"
};
CloneCheck check_clone_form(const NewTabPage& page);

// The working folder of the clone: the destination when it is a folder, else its nearest
// existing ancestor, else the temporary folder.
std::filesystem::path clone_working_folder(const std::filesystem::path& destination);

// Whether an entry of that name is there (any kind whose metadata can be read).
bool has_entry(const std::filesystem::path& path);

// A folder that is, or lies inside, a working copy: absolute, an existing folder (not a link),
// with a ".git" entry in it or in an ancestor.
bool is_repository_folder(const std::filesystem::path& path);

// Whether the "Procurar" picker starts at the field's text, the default folder, or where the
// platform chooses (an empty path).
std::filesystem::path picker_start_folder(std::string_view field_text, const std::string& default_folder);

// A path typed into a form: the text trimmed.
std::filesystem::path form_path(std::string_view text);

}  // namespace quorvane
