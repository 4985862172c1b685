/*
 * Loads one file's history and keeps the selected entry's commit header and diff beside it in the
 * state. Opening goes through a reload, and a reload ends by selecting entry 0, so the three parts
 * are replaced together.
 */
#include "model/file_log.h"

namespace quorvane {

FileLogState open_file_log(const std::filesystem::path& repo_folder, const std::string& file, const Config& config) {
    FileLogState state;
    state.repo_folder = repo_folder;
    state.file = file;
    reload_file_log(state, config);
    return state;
}

void reload_file_log(FileLogState& state, const Config& config) {
    if (auto entries = load_file_log(state.repo_folder, state.file, state.follow_renames)) {
        state.entries = std::move(*entries);
        state.error.clear();
    } else {
        state.entries.clear();
        state.error = entries.error();
    }
    // After a failed load the entries are empty, so index 0 is out of range: the old commit and
    // diff are cleared while the error just set survives.
    select_file_log_commit(state, 0, diff_options_from(config));
}

void select_file_log_commit(FileLogState& state, std::size_t index, const DiffOptions& options) {
    state.selected = index;
    if (index >= state.entries.size()) {
        state.commit.reset();
        clear_diff_slot(state.file_diff);
        return;
    }
    const FileLogEntry& entry = state.entries[index];
    auto info = load_commit_info(state.repo_folder, std::string(entry.commit.id));
    if (!info) {
        state.error = info.error();
        return;
    }
    const ChangedFile change{entry.path, entry.old_path, entry.status};
    auto diff = diff_commit_file(state.repo_folder, info.value(), change, options);
    install_diff(state.file_diff, entry.path, static_cast<char32_t>(entry.status), std::move(diff));
    // The header is moved out last, because the diff above still reads it.
    state.commit = std::move(info.value());
    state.error.clear();
}

}  // namespace quorvane
