#pragma once
// The file config.json that holds the Config. Reading never fails: whatever is wrong with the
// file, the defaults are used, and a file that is there but cannot be read is kept beside itself
// as config.json.bak (or .bak.1, .bak.2, ... when that name is taken) for the user to mend.
// Writing goes through a temporary file beside the real one, flushed to the disk and renamed over
// it; a config.json that is a symbolic link is written through to its target. Two instances may
// share the file: a save that finds it changed since this record was read keeps the other's
// edits of the lists (bookmarks, folders, accounts) together with this record's own.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/config.h"

namespace quorvane {

// The size and modification time of a file; equal stamps of a file that cannot be read count as
// "not changed".
struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};

    bool operator==(const FileStamp&) const = default;
};

struct ConfigLists {
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> folders;
    std::vector<Account> accounts;
};

struct ConfigOrigin {
    std::filesystem::path file;
    FileStamp stamp;
    std::optional<std::string> bytes;  // none: missing or unreadable
    // A file that was there but could not be read: why, and where its copy was kept (none when no
    // copy could be made; the reason is then in copy_error).
    std::optional<std::string> unreadable;
    std::optional<std::filesystem::path> copy;
    std::string copy_error;

    // The lists as the file held them: the base against which both writers' edits are found.
    // Those this record wrote are given; those read are read again from `bytes` when a save first
    // needs them (most saves do not, and a long list costs its copy at every start).
    const ConfigLists& lists() const;
    void set_lists(ConfigLists lists) { lists_ = std::move(lists); }

private:
    mutable std::mutex lists_mutex_;
    mutable std::optional<ConfigLists> lists_;
};

// config.json in $QUORVANE_CONFIG_DIR, else in the per-user configuration folder under
// "Quorvane"; none when there is no such folder.
std::optional<std::filesystem::path> config_file_path();

// Reads config_file_path(); any failure gives default_config(). Moves legacy github_users into
// accounts. The record remembers what the file held (Config::origin).
Config load_config();
Config load_config_file(const std::filesystem::path& file);

// The message shown at start when the file was there but could not be read; none otherwise.
std::optional<std::string> unreadable_config_message(const Config& config);

// The lists of `mine` with the edits `mine` made since the origin's lists applied to `theirs`:
// items are the same by path (bookmarks), name (folders) or identity key (accounts); an item both
// changed takes mine; a bookmark whose folder is gone moves to the root.
void merge_config_lists(const ConfigOrigin& origin, const Config& theirs, Config& mine);

// Writes the whole record, merged with another instance's list edits when the file changed since
// the record's origin; gives the record as written, whose origin is the file as it is now. A
// failure leaves the old file as it was.
Result<Config> save_config(const Config& config);
Result<Config> save_config_file(const Config& config, const std::filesystem::path& file);

// The path when it names an existing file (links followed), else none.
std::optional<std::filesystem::path> existing_file(std::filesystem::path path);

}  // namespace quorvane
