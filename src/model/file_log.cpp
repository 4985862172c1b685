#include "model/file_log.h"

namespace quorvane {

FileLogState open_file_log(const std::filesystem::path& repo_folder, const std::string& file, const Config&) {
    FileLogState state;
    state.repo_folder = repo_folder;
    state.file = file;
    if (auto entries = load_file_log(repo_folder, file, state.follow_renames))
        state.entries = std::move(*entries);
    else
        state.error = entries.error();
    return state;
}

}  // namespace quorvane
