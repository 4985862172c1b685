#pragma once
// The state of the file-history window: one file of one repository and its loaded history.
#include <filesystem>
#include <string>
#include <vector>

#include "model/config.h"
#include "engine/filelog.h"

namespace quorvane {

struct FileLogState {
    std::filesystem::path repo_folder;
    std::string file;  // relative to the repository
    bool follow_renames = true;
    std::vector<FileLogEntry> entries;
    std::string error;  // the failed load's text; empty after a good one
};

// Builds the state for the file and loads its history at once, on the calling thread. Never
// fails: a failed load is kept as the state's error.
FileLogState open_file_log(const std::filesystem::path& repo_folder, const std::string& file, const Config& config);

}  // namespace quorvane
