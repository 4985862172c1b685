#pragma once
// The history of one file: the commits that changed it, newest first, with the file's status and
// its former path in each.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/commit.h"
#include "base/result.h"

namespace quorvane {

struct FileLogEntry {
    Commit commit;
    std::string path;                     // the file's path in this commit
    std::optional<std::string> old_path;  // renames and copies only
    char status = 'M';
};

inline constexpr std::size_t FILE_LOG_LIMIT = 500;

// Runs on the calling thread. `follow` continues the history across renames.
Result<std::vector<FileLogEntry>> load_file_log(const std::filesystem::path& repo_folder, const std::string& path,
                                                bool follow);

}  // namespace quorvane
