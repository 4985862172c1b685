#pragma once
// What the detail views show: the header and changed files of one commit, the diff of one file
// of a commit, and the staged and unstaged diffs of one file of the working copy. Each loader
// runs git on the calling thread and waits for it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/diff.h"
#include "base/result.h"

namespace quorvane {

struct StatusEntry;

struct CommitInfo {
    std::string id;
    std::string short_id;
    std::vector<std::string> parents;  // empty for a root commit
    std::string author_name;
    std::string author_email;
    std::string date;  // committer date as git writes %ci
    std::string committer_name;
    std::string message;  // the raw body without trailing white space
    bool operator==(const CommitInfo&) const = default;
};

struct ChangedFile {
    std::string path;                     // the path after the commit, git's bytes
    std::optional<std::string> old_path;  // renames and copies only
    char status = 'M';                    // A, C, D, M, R, T, U or X
    bool operator==(const ChangedFile&) const = default;
};

// git's id of the empty tree: the left side of the diffs of a root commit.
inline constexpr const char* EMPTY_TREE_ID = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";
// Untracked files above this size are not read.
inline constexpr std::size_t UNTRACKED_FILE_LIMIT = 1048576;
// A NUL byte among the first bytes of this many makes an untracked file binary.
inline constexpr std::size_t BINARY_PROBE_LENGTH = 8000;

Result<CommitInfo> load_commit_info(const std::filesystem::path& repo_folder, const std::string& revision);
// The files of the commit against its first parent (all files of a root commit), in git's order.
Result<std::vector<ChangedFile>> load_commit_files(const std::filesystem::path& repo_folder, const CommitInfo& info);

DiffResult diff_commit_file(const std::filesystem::path& repo_folder, const CommitInfo& info, const ChangedFile& file,
                            const DiffOptions& options);
DiffResult diff_staged_file(const std::filesystem::path& repo_folder, const StatusEntry& entry,
                            const DiffOptions& options);
// The unstaged change of a tracked file; an untracked file's whole content as added lines
// (a symbolic link shows its target path, as git shows links); a conflicted file as it stands
// in the work tree, markers and both sides included, against HEAD (nothing to apply from it).
DiffResult diff_worktree_file(const std::filesystem::path& repo_folder, const StatusEntry& entry,
                              const DiffOptions& options);

}  // namespace quorvane
