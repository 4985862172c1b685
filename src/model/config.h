#pragma once
// The user's settings that survive a restart (Config) and the file config.json that holds them.
// Reading never fails: whatever is wrong with the file, the defaults are used. Writing goes
// through config.tmp, flushed to the disk and renamed over config.json.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/account.h"
#include "base/paths.h"
#include "base/result.h"

namespace quorvane {

// A repository in the user's list.
struct Bookmark {
    std::string name;
    std::filesystem::path path;
    std::string folder;  // one of Config::folders; the empty text is the root of the list

    bool operator==(const Bookmark&) const = default;
};

// The fields in the order of their keys in config.json; each key is the field's name.
struct Config {
    std::vector<std::filesystem::path> tabs;  // folders of the open repository tabs, in tab order
    std::size_t active_tab = 0;               // index into tabs
    std::vector<Bookmark> bookmarks;          // sorted by name, no two with equal paths
    std::vector<std::string> folders;         // bookmark folder names
    std::vector<std::string> github_users;    // legacy; moved into accounts when read
    std::vector<Account> accounts;
    bool show_org_repos = true;
    bool show_branch_labels = true;
    bool show_tag_labels = true;
    std::string projects_dir;  // default_config: the user profile folder
    std::uint32_t diff_context = 3;
    bool ignore_whitespace = false;
    bool show_whitespace = true;
    std::size_t tab_width = 4;
    bool fetch_automatically = true;
    std::size_t fetch_minutes = 10;
    bool fetch_prune = false;
    bool fetch_tags = false;
    bool pull_commit = true;
    bool push_tags = false;
    bool allow_force_push = false;
    bool refresh_on_changes = true;
    bool show_bookmarks = false;
    float sidebar_width = 207.0f;
    float history_fraction = 0.49f;
    float details_fraction = 0.5f;

    bool operator==(const Config&) const = default;
};

// The defaults, with projects_dir set to the user profile folder (empty when there is none).
Config default_config();

// config.json in $QUORVANE_CONFIG_DIR, else in the per-user configuration folder under
// "Quorvane"; none when there is no such folder.
std::optional<std::filesystem::path> config_file_path();

// Reads config_file_path(); any failure gives default_config(). Moves legacy github_users into
// accounts.
Config load_config();
Config load_config_file(const std::filesystem::path& file);

// Writes the whole record. Before replacing a config.json that cannot be read, keeps it beside
// itself as config.json.bak (or .bak.1, .bak.2, ... when that name is taken).
Result<void> save_config(const Config& config);
Result<void> save_config_file(const Config& config, const std::filesystem::path& file);

// The reader's rules on the file's bytes, without the legacy migration; the error says why.
Result<Config> parse_config(std::string_view bytes);
// The file's exact text.
Result<std::string> format_config(const Config& config);
// Takes github_users out of the record and appends an account for each new name.
void migrate_legacy_github_users(Config& config);

// Adds a root bookmark named after the folder unless one with an equal path exists, then sorts
// the list by lower-cased name (stable).
void add_bookmark(Config& config, const std::filesystem::path& path);
// The path when it names an existing file (links followed), else none.
std::optional<std::filesystem::path> existing_file(std::filesystem::path path);

}  // namespace quorvane
