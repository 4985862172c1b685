#pragma once
// The unified diff of one file: the options of a diff run, the runner and the parser.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorvane {

enum class DiffLineKind : std::uint8_t { Context = 0, Added = 1, Removed = 2, Note = 3 };

struct DiffLine {
    std::string text;  // without the sign and the line feed; a carriage return stays
    std::optional<std::uint32_t> old_line;
    std::optional<std::uint32_t> new_line;
    DiffLineKind kind = DiffLineKind::Context;
    bool operator==(const DiffLine&) const = default;
};

struct DiffHunk {
    std::vector<DiffLine> lines;
    std::uint32_t old_start = 0;
    std::uint32_t new_start = 0;
    bool operator==(const DiffHunk&) const = default;
};

struct Diff {
    std::vector<std::string> header;  // the non-empty lines before the first hunk, git's bytes
    std::vector<DiffHunk> hunks;
    bool binary = false;
    bool lossy = false;      // a hunk line was not UTF-8 and was decoded with U+FFFD
    bool truncated = false;  // DIFF_LINE_LIMIT hunk lines were stored and the rest dropped
    // Made with white space ignored: its context lines need not be the file's lines, so no patch
    // may be built from it.
    bool whitespace_ignored = false;
    bool operator==(const Diff&) const = default;
};

struct DiffOptions {
    std::uint32_t context_lines = 3;
    bool ignore_whitespace = false;
};

using DiffResult = Result<Diff>;

inline constexpr std::size_t DIFF_LINE_LIMIT = 20000;

// "diff", "--no-color", "--no-ext-diff", "--no-textconv", "-M", "--unified=N" (at most a million
// lines), the fixed "a/" and
// "b/" prefixes, and "-w" when asked; callers append revisions or "--cached".
std::vector<std::string> build_diff_args(const DiffOptions& options);

// Runs `args` followed by "--" and the paths in the repository and parses git's output; hunk
// lines that are not UTF-8 are decoded with replacement characters and the diff marked lossy (the
// header keeps git's bytes); a diff made
// with one of git's options that ignore white space is marked whitespace_ignored.
DiffResult run_diff(const std::filesystem::path& repo_folder, std::vector<std::string> args,
                    const std::vector<std::string>& paths);

// Parses the diff text of one file; never fails. `lossy` is left false.
Diff parse_diff(std::string_view text);

}  // namespace quorvane
