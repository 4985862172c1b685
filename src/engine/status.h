#pragma once
// The working copy: changed paths, the operation in progress and the merge state files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorvane {

struct StatusEntry {
    // Relative to the top level, "/" separators, the bytes as git prints them (not always UTF-8).
    std::string path;
    std::optional<std::string> orig_path;  // source of a rename or copy
    char32_t index_status = U' ';     // X
    char32_t worktree_status = U' ';  // Y; "??" marks an untracked path

    bool operator==(const StatusEntry&) const = default;
};

// An unmerged path: either letter 'U', or both 'A' or both 'D'.
bool is_conflict_status(char32_t index_status, char32_t worktree_status);
inline bool is_conflicted(const StatusEntry& entry) {
    return is_conflict_status(entry.index_status, entry.worktree_status);
}

// A change in the index to commit: a letter X other than ' ', '!' or '?', and no conflict.
inline bool has_staged_change(const StatusEntry& entry) {
    const char32_t x = entry.index_status;
    return x != U' ' && x != U'!' && x != U'?' && !is_conflicted(entry);
}
inline bool is_untracked(const StatusEntry& entry) { return entry.index_status == U'?'; }

enum class OperationState : std::uint8_t { Merge = 0, Rebase = 1, CherryPick = 2, Revert = 3, None = 255 };

Result<std::vector<StatusEntry>> load_status(const std::filesystem::path& folder);
// The records of "git status --porcelain -z" output.
std::vector<StatusEntry> parse_status_records(std::string_view text);

// None (255) when nothing is in progress or the git directory cannot be found.
OperationState read_operation_state(const std::filesystem::path& folder);
// The commit ids of MERGE_HEAD that are full hexadecimal object ids, in file order; empty when
// no merge is in progress.
std::vector<std::string> read_merge_heads(const std::filesystem::path& folder);
// MERGE_MSG without comment lines and trailing white space; none when it cannot be read as UTF-8.
std::optional<std::string> read_merge_message(const std::filesystem::path& folder);
// The lines of `text` that do not begin with "#".
std::vector<std::string> strip_comment_lines(std::string_view text);

// Whether the text has a line that begins with a conflict marker as git writes one: seven "<",
// "=", ">" or "|" followed by white space or the end of the line.
bool has_conflict_marker_line(std::string_view text);
// The paths (relative to the repository folder) whose working file still holds a conflict
// marker line, in the given order; a file that cannot be read holds none.
std::vector<std::string> files_with_conflict_markers(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& paths);

// The git directory of `folder` (absolute when git prints a relative one); none when git fails.
std::optional<std::filesystem::path> find_git_dir(const std::filesystem::path& folder);

}  // namespace quorvane
