// quorvane-bench diff [FOLDER REV]: times git and the diff parser. Without arguments it makes a
// repository with a 100,000-line change in the temporary folder and diffs it; with them it takes
// the file with the most changed lines in commit REV of the repository in FOLDER.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>

#include "bench.h"
#include "engine/details.h"
#include "engine/diff.h"
#include "engine/runner.h"
#include "platform/files.h"
#include "base/text.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace quorvane::bench {

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Removes the repository made for this run when run_diff_bench returns, on its error paths too.
// The path stays empty when the caller names a folder, so that folder is left alone. The
// error_code overload keeps a failed removal from throwing out of the destructor.
struct ScratchRepo {
    fs::path path;
    ~ScratchRepo() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

Result<void> git(const fs::path& folder, const std::vector<std::string>& args) {
    auto out = run_git(folder, args);
    if (!out) return make_error(out.error());
    return {};
}

// A repository whose last commit rewrites every line of a 100,000-line file.
Result<void> make_repo(const fs::path& path) {
    fs::create_directories(path);
    if (auto r = git(path, {"init", "-q"}); !r) return r;
    // Both versions have 50,000 lines that differ in the first word, so git finds no common line
    // and the change is 50,000 removed plus 50,000 added lines.
    auto write = [&](const char* word) {
        std::string text;
        for (int i = 0; i < 50000; ++i)
            text += std::string(word) + " line " + std::to_string(i) + " of the generated source file;\n";
        return platform::write_file(path / "big.txt", text);
    };
    if (auto r = write("old"); !r) return r;
    // Passed with -c ahead of the subcommand, so the commits work on a machine where git has no
    // user name or e-mail set.
    const std::vector<std::string> identity = {"-c", "user.name=Bench", "-c", "user.email=bench@example.com"};
    auto commit = [&](const char* message) -> Result<void> {
        if (auto r = git(path, {"add", "big.txt"}); !r) return r;
        std::vector<std::string> args = identity;
        args.insert(args.end(), {"commit", "-q", "-m", message});
        return git(path, args);
    };
    if (auto r = commit("base"); !r) return r;
    if (auto r = write("new"); !r) return r;
    return commit("change");
}

// The bytes the parser reads before it stops at DIFF_LINE_LIMIT stored lines.
std::size_t parsed_length(std::string_view text) {
    std::size_t offset = 0;
    std::size_t stored = 0;
    bool in_hunk = false;
    while (offset < text.size()) {
        std::size_t end = text.find('\n', offset);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(offset, next - offset);
        if (line.rfind("@@ ", 0) == 0) {
            in_hunk = true;
        } else if (in_hunk) {
            // Tested before the line is counted, so on the break offset still points at the start
            // of the first line over the limit. Hunk headers do not count towards it, and neither
            // do the file headers before the first hunk.
            if (stored == DIFF_LINE_LIMIT) break;
            ++stored;
        }
        offset = next;
    }
    return offset;
}

int run_diff_bench(const std::vector<std::string>& args) {
    if (!args.empty() && args.size() != 2) return fail("usage: quorvane-bench diff [FOLDER REV]");
    ScratchRepo scratch;
    fs::path repo;
    std::string revision = "HEAD";
    if (args.size() == 2) {
        repo = fs::absolute(args[0]);
        revision = args[1];
    } else {
        std::random_device random;
        // Set before make_repo runs, so that a repository left half made by a failing step is
        // removed as well.
        scratch.path = fs::temp_directory_path() / ("quorvane-bench-diff-" + std::to_string(random()));
        if (auto made = make_repo(scratch.path); !made) return fail(made.error());
        repo = scratch.path;
    }

    auto info = load_commit_info(repo, revision);
    if (!info) return fail(info.error());
    // A root commit has no parent and is compared with the empty tree; a merge is compared with
    // its first parent only.
    std::string left = info->parents.empty() ? std::string(EMPTY_TREE_ID) : info->parents.front();
    auto numstat = run_git_capture(repo, {"diff", "--numstat", "-z", "-M", left, info->id, "--"});
    if (!numstat) return fail(numstat.error());

    // "added<TAB>deleted<TAB>path\0", or for a rename "added<TAB>deleted<TAB>\0old\0new\0".
    std::vector<std::string> paths;
    unsigned long best = 0;
    std::string_view rest = *numstat;
    while (!rest.empty()) {
        std::size_t end = rest.find('\0');
        std::string_view record = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        std::size_t tab1 = record.find('\t');
        std::size_t tab2 = record.find('\t', tab1 + 1);
        if (tab1 == std::string_view::npos || tab2 == std::string_view::npos) continue;
        // For 12, tab, 3, tab, src/a.cpp the tabs are at 2 and 4, giving 12 + 3 = 15. Git writes a
        // dash for both counts of a binary file, which strtoul turns into 0.
        unsigned long lines = std::strtoul(std::string(record.substr(0, tab1)).c_str(), nullptr, 10) +
                              std::strtoul(std::string(record.substr(tab1 + 1, tab2 - tab1 - 1)).c_str(), nullptr, 10);
        std::vector<std::string> these;
        std::string_view path = record.substr(tab2 + 1);
        // A rename leaves the path empty and puts the old and new names in the next two fields.
        // They have to be taken off here, or the loop would read them as records of their own.
        if (path.empty()) {
            for (int i = 0; i < 2 && !rest.empty(); ++i) {
                std::size_t e = rest.find('\0');
                these.emplace_back(rest.substr(0, e));
                rest.remove_prefix(e == std::string_view::npos ? rest.size() : e + 1);
            }
        } else {
            these.emplace_back(path);
        }
        // The first file is taken even with 0 counted lines, so a commit of binary files or mode
        // changes still has a result; on a tie the earlier file stays.
        if (lines > best || paths.empty()) {
            best = lines;
            paths = these;
        }
    }
    if (paths.empty()) return fail("the commit changes no file");

    auto diff_args = build_diff_args({});
    diff_args.insert(diff_args.end(), {left, info->id, "--"});
    // Both names of a rename go in, because a pathspec of the new name alone would hide the old
    // file from git.
    diff_args.insert(diff_args.end(), paths.begin(), paths.end());
    auto started = Clock::now();
    auto output = run_git(repo, diff_args);
    double git_ms = ms_since(started);
    if (!output) return fail(output.error());
    std::string text = is_valid_utf8(*output) ? std::move(*output) : decode_utf8_lossy(std::move(*output));

    // The best of several runs, so that one slow run of a busy machine does not count.
    double parse_ms = 0;
    std::size_t lines = 0;
    for (int run = 0; run < 7; ++run) {
        started = Clock::now();
        Diff diff = parse_diff(text);
        // Taken while diff is still alive, so freeing the parsed lines is not part of the figure.
        double ms = ms_since(started);
        if (run == 0 || ms < parse_ms) parse_ms = ms;
        lines = 0;
        for (const auto& hunk : diff.hunks) lines += hunk.lines.size();
    }
    std::size_t bytes = parsed_length(text);
    std::printf("file: %s\n", paths.back().c_str());
    std::printf("diff_bytes: %zu\n", text.size());
    std::printf("parsed_bytes: %zu\n", bytes);
    std::printf("parsed_lines: %zu\n", lines);
    std::printf("git_ms: %.2f\n", git_ms);
    std::printf("parse_ms: %.3f\n", parse_ms);
    // Uses the bytes up to the parser's limit, not the whole text: 5,000,000 bytes in 10 ms are 5
    // / 0.01 = 500 MB/s.
    std::printf("mb_per_s: %.1f\n", parse_ms > 0 ? bytes / 1e6 / (parse_ms / 1000.0) : 0.0);
    return 0;
}

const BenchRegistration registration("diff", "[FOLDER REV]", run_diff_bench);

}  // namespace

}  // namespace quorvane::bench
