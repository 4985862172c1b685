#pragma once
// The state of the file-history window: one file of one repository, its loaded history and the
// selected commit's header and file diff.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/details.h"
#include "engine/filelog.h"
#include "model/config.h"
#include "model/tab_details.h"

namespace quorvane {

struct FileLogState {
    std::filesystem::path repo_folder;
    std::string file;  // relative to the repository
    bool follow_renames = true;
    std::vector<FileLogEntry> entries;
    std::size_t selected = 0;
    std::optional<CommitInfo> commit;  // the selected commit's header; none while nothing is selected
    std::string error;                 // the last failed load's text; empty after a good one
    DiffSlot file_diff;                // the file's change in the selected commit
};

// Builds the state for the file and loads its history and newest commit at once, on the calling
// thread. Never fails: a failed load is kept as the state's error.
FileLogState open_file_log(const std::filesystem::path& repo_folder, const std::string& file, const Config& config);

// Reads the history again (after the rename switch changed) and selects the newest entry.
void reload_file_log(FileLogState& state, const Config& config);

// Shows entry index: its header and the file's diff in it. Outside the entries nothing is shown;
// a header that cannot be read keeps what was shown and sets the error.
void select_file_log_commit(FileLogState& state, std::size_t index, const DiffOptions& options);

}  // namespace quorvane
