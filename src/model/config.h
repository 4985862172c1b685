#pragma once
// The user's settings that survive a restart (Config) and their defaults. The text of config.json
// is in model/config_json.h, the file itself in model/config_file.h, the bookmark list's rules in
// model/bookmarks.h.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "remote/account.h"
#include "base/paths.h"

namespace quorvane {

// A repository in the user's list.
struct Bookmark {
    std::string name;
    StoredPath path;
    std::string folder;  // one of Config::folders; the empty text is the root of the list

    bool operator==(const Bookmark&) const = default;
};

// Renewed by every edit of the bookmarks or the folders (through model/bookmarks), so that what a
// view builds from them can be kept until they change without comparing the lists. A copy keeps
// its mark; no two edits share one. Not part of the record's value: equal records compare equal
// whatever their marks.
struct ListEditMark {
    std::uint64_t value = next_list_edit_mark();
    bool operator==(const ListEditMark&) const { return true; }

    static std::uint64_t next_list_edit_mark();
};

struct ConfigOrigin;  // model/config_file.h

// What config.json held when the record was read from it or last written there, for the next
// save to see another instance's writes. Shared by copies; not part of the record's value.
struct ConfigOriginRef {
    std::shared_ptr<const ConfigOrigin> value;
    bool operator==(const ConfigOriginRef&) const { return true; }
};

// The fields in the order of their keys in config.json; each key is the field's name (but for
// the edit mark and the origin, which are not written).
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
    ListEditMark lists_mark;
    ConfigOriginRef origin;  // none: not read from a file

    bool operator==(const Config&) const = default;
};

// The defaults, with projects_dir set to the user profile folder (empty when there is none).
Config default_config();

// Takes github_users out of the record and appends an account for each new name.
void migrate_legacy_github_users(Config& config);

}  // namespace quorvane
