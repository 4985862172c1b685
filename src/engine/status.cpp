/*
 * Reads the state of a working tree from git and from files in the git directory. The changed
 * files come from `git status`, whose records are split and decoded here, and its failure is
 * passed on as an error. The operation under way, the merge heads and the merge message are found
 * by asking git for its directory and looking for known names there; for them a failure just means
 * none. Separate helpers search file texts for conflict marker lines.
 */
#include "engine/status.h"

#include <system_error>

#include "base/paths.h"
#include "platform/files.h"
#include "engine/runner.h"
#include "base/text.h"

namespace quorvane {

namespace {

// A UTF-8 text file in the git directory; none when it is missing, unreadable or not UTF-8.
std::optional<std::string> read_git_dir_text(const std::filesystem::path& folder, const char* name) {
    // Asks git on each call, so every reader built on this costs one child process.
    auto git_dir = find_git_dir(folder);
    if (!git_dir) return std::nullopt;
    // Opened close-on-exec: the other reader threads start git children meanwhile.
    auto text = platform::read_file(*git_dir / name);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return std::move(text).value();
}

// 40 digits for SHA-1 and 64 for SHA-256, in either letter case; shortened ids are refused.
bool is_full_object_id(std::string_view text) {
    if (text.size() != 40 && text.size() != 64) return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace

bool is_conflict_status(char32_t x, char32_t y) {
    // `UD`, `AA` and `DD` are conflicts, while `AM` is an ordinary added and then modified file.
    return x == U'U' || y == U'U' || (x == U'A' && y == U'A') || (x == U'D' && y == U'D');
}

// For "R  new\0old\0" the records are "R  new", "old" and an empty one. The first gives index
// status `R`, worktree status space, path `new` and original path `old`.
std::vector<StatusEntry> parse_status_records(std::string_view text) {
    std::vector<StatusEntry> entries;
    std::vector<std::string_view> records;
    for (;;) {
        std::size_t end = text.find('\0');
        // Views into `text`, so nothing is copied yet. The terminator of the last record leaves an
        // empty one behind, which the length test below drops.
        records.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string_view record = records[i];
        // The two letters and the space are ASCII in every record git writes; a record whose
        // third character is not a space is no entry.
        std::size_t first_length = 0, second_length = 0;
        if (record.size() < 3) continue;
        char32_t x = decode_code_point(record, 0, first_length);
        // Keeps the second decode inside the record when the first character takes up all of it.
        if (first_length >= record.size()) continue;
        char32_t y = decode_code_point(record, first_length, second_length);
        // 2 for two ASCII letters; measured because a decoded character may take several bytes.
        std::size_t space = first_length + second_length;
        if (space >= record.size() || record[space] != ' ') continue;
        StatusEntry entry;
        entry.index_status = x;
        entry.worktree_status = y;
        entry.path = std::string(record.substr(space + 1));
        // With `-z` the old name follows as a record of its own. It must be consumed before the
        // empty-path test, or a dropped entry's old name would be read as the next entry.
        if (x == U'R' || x == U'C' || y == U'R' || y == U'C') {
            if (i + 1 < records.size()) entry.orig_path = std::string(records[++i]);
        }
        // A damaged index can make git print a record without a path: that is no file.
        if (entry.path.empty()) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The parser depends on `-z`, which ends records with NUL and leaves paths unquoted. A clean tree
// prints nothing and gives an empty list.
Result<std::vector<StatusEntry>> load_status(const std::filesystem::path& folder) {
    // The bytes as git gives them: a path that is not UTF-8 names its file only so.
    auto output = run_git(folder, {"status", "--porcelain", "-z", "--ignore-submodules=dirty",
                                           "--untracked-files=all", "--no-ahead-behind"});
    if (!output) return make_error(output.error());
    return parse_status_records(*output);
}

std::optional<std::filesystem::path> find_git_dir(const std::filesystem::path& folder) {
    auto output = run_git(folder, {"rev-parse", "--git-dir"});
    if (!output) return std::nullopt;
    // git may answer with a relative path such as `.git` or an absolute one; `/` drops `folder`
    // when the right side is absolute, so both work. The trimming removes the newline git prints.
    return folder / std::string(trim_end_whitespace(*output));
}

OperationState read_operation_state(const std::filesystem::path& folder) {
    auto git_dir = find_git_dir(folder);
    if (!git_dir) return OperationState::None;
    struct Marker {
        const char* name;
        OperationState state;
    };
    // The order matters: a stopped rebase can also leave a CHERRY_PICK_HEAD, so the rebase folders
    // are looked at first. `git am` uses `rebase-apply` too and is reported as a rebase.
    for (const Marker& m : {Marker{"rebase-merge", OperationState::Rebase}, Marker{"rebase-apply", OperationState::Rebase},
                            Marker{"MERGE_HEAD", OperationState::Merge},
                            Marker{"CHERRY_PICK_HEAD", OperationState::CherryPick},
                            Marker{"REVERT_HEAD", OperationState::Revert}}) {
        std::error_code ec;
        auto status = std::filesystem::symlink_status(*git_dir / m.name, ec);
        // A marker that cannot be examined counts as absent.
        if (!ec && status.type() != std::filesystem::file_type::not_found) return m.state;
    }
    return OperationState::None;
}

// A merge of several branches has one id on each line; without a merge the list is empty.
std::vector<std::string> read_merge_heads(const std::filesystem::path& folder) {
    std::vector<std::string> heads;
    auto text = read_git_dir_text(folder, "MERGE_HEAD");
    if (!text) return heads;
    for_each_line(*text, [&](std::string_view line) {
        std::string_view id = trim_whitespace(line);
        // These go onto a command line: only a full object id is taken, never an option.
        if (is_full_object_id(id)) heads.emplace_back(id);
    });
    return heads;
}

// None means there is no readable file, while a file holding only comments gives an empty text.
// "Merge x\n# note\n" gives "Merge x".
std::optional<std::string> read_merge_message(const std::filesystem::path& folder) {
    auto text = read_git_dir_text(folder, "MERGE_MSG");
    if (!text) return std::nullopt;
    std::string joined;
    bool first = true;
    for (const auto& line : strip_comment_lines(*text)) {
        // A flag rather than a test for empty text, so that a leading blank line keeps its line
        // break.
        if (!first) joined += '\n';
        joined += line;
        first = false;
    }
    return std::string(trim_end_whitespace(joined));
}

std::vector<std::string> strip_comment_lines(std::string_view text) {
    std::vector<std::string> lines;
    for_each_line(text, [&](std::string_view line) {
        // Only a `#` in the first column makes a comment; an indented one belongs to the message.
        if (!line.starts_with('#')) lines.emplace_back(line);
    });
    return lines;
}

bool has_conflict_marker_line(std::string_view text) {
    constexpr std::size_t kMarkerSize = 7;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const char first = line.empty() ? '\0' : line.front();
        // Seven equal signs, then the end of the line, a blank, a tab or the CR of a CRLF ending.
        // "<<<<<<< HEAD" has its first other character at 7, a space, and matches. Eight `=` fail,
        // because the character at 7 is another `=`. The size test before the index keeps a line
        // of exactly seven from being read past its end.
        if ((first == '<' || first == '=' || first == '>' || first == '|') && line.size() >= kMarkerSize &&
            line.find_first_not_of(first) >= kMarkerSize &&
            (line.size() == kMarkerSize || line[kMarkerSize] == ' ' || line[kMarkerSize] == '\t' ||
             line[kMarkerSize] == '\r'))
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> files_with_conflict_markers(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& paths) {
    std::vector<std::string> marked;
    for (const auto& path : paths) {
        // `paths` are UTF-8 and relative to `folder`. The conversion matters on Windows, where a
        // path built from plain chars is read in the system's code page.
        auto text = platform::read_file(folder / path_from_utf8(path));
        // A file that cannot be read, such as a deleted one, is left out just like one without
        // markers.
        if (text && has_conflict_marker_line(*text)) marked.push_back(path);
    }
    return marked;
}

}  // namespace quorvane
