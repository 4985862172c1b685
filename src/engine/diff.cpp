#include "engine/diff.h"

#include <algorithm>
#include <cstring>

#include "engine/runner.h"
#include "base/numbers.h"
#include "base/text.h"

namespace quorvane {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }


// The start number of one side of a hunk header piece such as "-12,3" or "+7".
std::optional<std::uint32_t> parse_side(std::string_view piece, char sign) {
    if (piece.empty() || piece.front() != sign) return std::nullopt;
    piece.remove_prefix(1);
    return parse_u32(piece.substr(0, piece.find(',')));
}

struct HunkStart {
    std::uint32_t old_start;
    std::uint32_t new_start;
};

std::optional<HunkStart> parse_hunk_header(std::string_view line) {
    std::string_view pieces[3];
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < 3) {
        while (i < line.size() && is_space(line[i])) ++i;
        if (i >= line.size()) break;
        std::size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        pieces[count++] = line.substr(start, i - start);
    }
    if (count < 3) return std::nullopt;
    auto old_start = parse_side(pieces[1], '-');
    if (!old_start) return std::nullopt;
    auto new_start = parse_side(pieces[2], '+');
    if (!new_start) return std::nullopt;
    return HunkStart{*old_start, *new_start};
}


}  // namespace

// Lines read beyond the hunk-line limit for the file headers and hunk headers around them.
constexpr std::size_t kDiffHeaderAllowance = 1000;
constexpr std::uint32_t kLargestContext = 1000000;

std::vector<std::string> build_diff_args(const DiffOptions& options) {
    // The prefixes are fixed so that a user's diff.noprefix cannot make the patches built from
    // these diffs name other paths once git apply strips their first component.
    // git's line counters overflow near 2^31 and then print hunk headers no patch can use; far
    // fewer lines of context than that already show more than DIFF_LINE_LIMIT lines.
    const std::uint32_t context = std::min(options.context_lines, kLargestContext);
    std::vector<std::string> args = {"diff",         "--no-color",   "--no-ext-diff",
                                     "--no-textconv", "-M",          "--unified=" + std::to_string(context),
                                     "--src-prefix=a/", "--dst-prefix=b/"};
    if (options.ignore_whitespace) args.push_back("-w");
    return args;
}

DiffResult run_diff(const std::filesystem::path& repo_folder, std::vector<std::string> args,
                    const std::vector<std::string>& paths) {
    static constexpr std::string_view kIgnoringWhitespace[] = {
        "-w", "-b", "--ignore-all-space", "--ignore-space-change", "--ignore-space-at-eol", "--ignore-blank-lines",
        "--ignore-cr-at-eol"};
    bool whitespace_ignored = false;
    for (const auto& arg : args)
        for (auto option : kIgnoringWhitespace) whitespace_ignored = whitespace_ignored || arg == option;
    args.push_back("--");
    args.insert(args.end(), paths.begin(), paths.end());
    // Headers and hunk lines beyond what parse_diff keeps are never read.
    auto output = run_git_cut(repo_folder, args, DIFF_LINE_LIMIT + kDiffHeaderAllowance);
    if (!output) return make_error(output.error());
    // The header keeps git's bytes, as patches built from it must name the file's own path; only
    // the lines shown are decoded.
    Diff diff = parse_diff(output->text);
    for (DiffHunk& hunk : diff.hunks) {
        for (DiffLine& line : hunk.lines) {
            if (is_valid_utf8(line.text)) continue;
            line.text = decode_utf8_lossy(std::move(line.text));
            diff.lossy = true;
        }
    }
    diff.whitespace_ignored = whitespace_ignored;
    if (output->cut) diff.truncated = true;
    return diff;
}

Diff parse_diff(std::string_view text) {
    Diff diff;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::uint32_t old_counter = 0;
    std::uint32_t new_counter = 0;
    std::size_t stored = 0;
    bool seen_file_header = false;
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    bool more = true;
    while (more) {
        const char* feed =
            cursor < end ? static_cast<const char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)))
                         : nullptr;
        if (!feed) {
            feed = end;
            more = false;
        }
        std::string_view line(cursor, static_cast<std::size_t>(feed - cursor));
        cursor = feed + 1;

        if (line.starts_with("@@ ")) {
            if (auto start = parse_hunk_header(line)) {
                diff.hunks.push_back(DiffHunk{{}, start->old_start, start->new_start});
                old_counter = start->old_start;
                new_counter = start->new_start;
                continue;
            }
        }
        if (diff.hunks.empty()) {
            // A second file begins: only the first one is kept, also when it had no hunk (a
            // pure rename or copy), so no patch built from this diff can reach the second file.
            if (line.starts_with("diff --git")) {
                if (seen_file_header) break;
                seen_file_header = true;
            }
            if (line.starts_with("Binary files") || line.starts_with("GIT binary patch")) diff.binary = true;
            if (!line.empty()) diff.header.emplace_back(line);
            continue;
        }
        if (line.starts_with("diff --git")) break;
        if (stored >= DIFF_LINE_LIMIT) {
            diff.truncated = true;
            break;
        }
        DiffLine out;
        std::size_t sign_length = 1;
        if (line.empty()) {
            sign_length = 0;
            out.kind = DiffLineKind::Context;
        } else {
            char sign = line.front();
            if (sign == '+') {
                out.kind = DiffLineKind::Added;
            } else if (sign == '-') {
                out.kind = DiffLineKind::Removed;
            } else if (sign == '\\') {
                out.kind = DiffLineKind::Note;
            } else {
                out.kind = DiffLineKind::Context;
                if (static_cast<unsigned char>(sign) >= 0x80) decode_code_point(line, 0, sign_length);
            }
        }
        switch (out.kind) {
            case DiffLineKind::Context:
                out.old_line = old_counter++;
                out.new_line = new_counter++;
                break;
            case DiffLineKind::Added:
                out.new_line = new_counter++;
                break;
            case DiffLineKind::Removed:
                out.old_line = old_counter++;
                break;
            case DiffLineKind::Note:
                break;
        }
        out.text.assign(line.substr(sign_length));
        diff.hunks.back().lines.push_back(std::move(out));
        ++stored;
    }
    return diff;
}

}  // namespace quorvane
