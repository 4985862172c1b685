#pragma once
// The file config.json that holds the Config. Reading never fails: whatever is wrong with the
// file, the defaults are used. Writing goes through config.tmp, flushed to the disk and renamed
// over config.json.
#include <filesystem>
#include <optional>

#include "base/result.h"
#include "model/config.h"

namespace quorvane {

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

// The path when it names an existing file (links followed), else none.
std::optional<std::filesystem::path> existing_file(std::filesystem::path path);

}  // namespace quorvane
