/*
 * Builds git command lines for one commit or one file and turns the output into CommitInfo,
 * ChangedFile or Diff values. The CommitInfo from load_commit_info feeds load_commit_files and
 * diff_commit_file; its first parent is the left side in both, so the file list and the diffs
 * agree. Tracked files go through build_diff_args and run_diff, whereas an untracked file, which
 * git diff leaves out, is read from disk and made into a diff here. No state is kept between
 * calls, and failures come back as error results.
 */
#include "engine/details.h"

#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "engine/status.h"
#include "engine/runner.h"
#include "base/paths.h"
#include "base/text.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length;
        std::size_t start = i;
        while (i < text.size() && is_unicode_whitespace(decode_code_point(text, i, length))) i += length;
        start = i;
        while (i < text.size() && !is_unicode_whitespace(decode_code_point(text, i, length))) i += length;
        // Trailing white space leaves nothing after start, so no empty word is added; the empty
        // parent field of a root commit gives an empty list.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

std::string os_error(const std::error_code& code) { return platform::os_error_text(code); }

// The whole added file, split into lines at "\n" or "\r\n".
Diff untracked_text_diff(const std::string& bytes) {
    Diff diff;
    std::string text = decode_utf8_lossy(std::string_view(bytes));
    DiffHunk hunk;
    // Numbered as git does for a new file: nothing on the old side, lines from 1 on the new one.
    hunk.old_start = 0;
    hunk.new_start = 1;
    std::string_view rest = text;
    std::uint32_t number = 1;
    while (!rest.empty() && hunk.lines.size() < DIFF_LINE_LIMIT) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Only a CR right before a line feed is dropped; in "a\r\nb\r" the last line stays "b\r".
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        DiffLine out;
        out.kind = DiffLineKind::Added;
        out.text.assign(line);
        out.new_line = number++;
        hunk.lines.push_back(std::move(out));
        // A last line without a line feed ends here; with one, rest becomes empty instead, so
        // "a\nb\n" gives two lines, not three.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (!hunk.lines.empty()) diff.hunks.push_back(std::move(hunk));
    return diff;
}

DiffResult untracked_file_diff(const fs::path& file) {
    std::error_code ec;
    // Looks at the link itself; fs::status would follow it, and the symlink branch below could
    // never be taken.
    fs::file_status status = fs::symlink_status(file, ec);
    if (ec) return make_error(os_error(ec));

    if (status.type() == fs::file_type::symlink) {
        // A link is shown the way git stores it: its target path is its content.
        fs::path target = fs::read_symlink(file, ec);
        if (ec) return make_error(os_error(ec));
        return untracked_text_diff(path_bytes(target).value_or(std::string()));
    }
    if (status.type() == fs::file_type::regular) {
        // Checked before reading, so that a huge file is not loaded. A file of exactly 1048576
        // bytes still passes.
        auto size = fs::file_size(file, ec);
        if (ec) return make_error(os_error(ec));
        if (size > UNTRACKED_FILE_LIMIT) {
            Diff diff;
            diff.truncated = true;
            return diff;
        }
    }

    auto read = platform::read_file(file);
    if (!read) return make_error(read.error());
    std::string bytes = std::move(*read);
    // The file may have grown since its size was read.
    if (bytes.size() > UNTRACKED_FILE_LIMIT) {
        Diff diff;
        diff.truncated = true;
        return diff;
    }
    // A file whose first NUL comes after the first 8000 bytes counts as text.
    std::size_t probe = std::min(bytes.size(), BINARY_PROBE_LENGTH);
    if (std::memchr(bytes.data(), '\0', probe) != nullptr) {
        Diff diff;
        diff.binary = true;
        return diff;
    }
    return untracked_text_diff(bytes);
}

}  // namespace

Result<CommitInfo> load_commit_info(const fs::path& repo_folder, const std::string& revision) {
    // The closing "--" makes git take the argument before it as a revision, not as a path.
    auto output = run_git_capture(
        repo_folder, {"show", "-s", "--format=%H%x1e%h%x1e%P%x1e%an%x1e%ae%x1e%ci%x1e%cn%x1e%B", revision, "--"});
    if (!output) return make_error(output.error());
    std::vector<std::string_view> pieces;
    std::string_view rest = *output;
    while (true) {
        std::size_t at = rest.find('\x1e');
        pieces.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    if (pieces.size() < 8) return make_error("resposta inesperada do git");
    CommitInfo info;
    info.id = pieces[0];
    info.short_id = pieces[1];
    info.parents = split_words(pieces[2]);
    info.author_name = pieces[3];
    info.author_email = pieces[4];
    info.date = pieces[5];
    info.committer_name = pieces[6];
    info.message = trim_end_whitespace(pieces[7]);
    return info;
}

Result<std::vector<ChangedFile>> load_commit_files(const fs::path& repo_folder, const CommitInfo& info) {
    std::vector<std::string> args = {"diff-tree", "--no-commit-id", "--name-status", "-M", "-r", "-z"};
    if (!info.parents.empty()) {
        // With a parent, two trees are compared; for a commit without one, --root makes git list
        // its files as added.
        args.push_back(info.parents.front());
    } else {
        args.push_back("--root");
    }
    args.push_back(info.id);
    auto output = run_git(repo_folder, args);
    if (!output) return make_error(output.error());

    // Paths keep git's bytes, so that the diff of a file whose name is not UTF-8 finds it.
    std::vector<std::string_view> pieces;
    std::string_view rest = *output;
    while (true) {
        std::size_t at = rest.find('\0');
        pieces.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }

    std::vector<ChangedFile> files;
    std::size_t i = 0;
    // git ends each path with a NUL, so the split leaves one empty piece at the end, which this
    // condition passes over. The pieces "M", "a.txt", "R100", "old", "new", "" take i from 0 to 2
    // to 5, where the loop stops.
    while (i + 1 < pieces.size()) {
        std::string_view status = pieces[i];
        char letter = status.empty() ? '\0' : status.front();
        ChangedFile file;
        file.status = letter;
        if (letter == 'R' || letter == 'C') {
            if (i + 2 >= pieces.size()) break;
            file.old_path = std::string(pieces[i + 1]);
            file.path = pieces[i + 2];
            i += 3;
        } else {
            file.path = pieces[i + 1];
            i += 2;
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Passing the old path as well lets -M pair the two names; with the new path alone git would show
// a rename as a wholly added file.
DiffResult diff_commit_file(const fs::path& repo_folder, const CommitInfo& info, const ChangedFile& file,
                            const DiffOptions& options) {
    auto args = build_diff_args(options);
    args.push_back(info.parents.empty() ? std::string(EMPTY_TREE_ID) : info.parents.front());
    args.push_back(info.id);
    std::vector<std::string> paths;
    if (file.old_path) paths.push_back(*file.old_path);
    paths.push_back(file.path);
    return run_diff(repo_folder, std::move(args), paths);
}

DiffResult diff_staged_file(const fs::path& repo_folder, const StatusEntry& entry, const DiffOptions& options) {
    auto args = build_diff_args(options);
    args.push_back("--cached");
    std::vector<std::string> paths;
    if (entry.orig_path) paths.push_back(*entry.orig_path);
    paths.push_back(entry.path);
    return run_diff(repo_folder, std::move(args), paths);
}

DiffResult diff_worktree_file(const fs::path& repo_folder, const StatusEntry& entry, const DiffOptions& options) {
    if (is_conflicted(entry)) {
        // Against the index git gives a combined diff of the stages; against a commit, a plain one.
        auto args = build_diff_args(options);
        // Must stay the last argument, as the retry below replaces args.back(). The first run_diff
        // gets a copy of the list for the same reason.
        args.push_back("HEAD");
        auto against_head = run_diff(repo_folder, args, {entry.path});
        if (against_head) return against_head;
        args.back() = EMPTY_TREE_ID;  // no commit yet
        return run_diff(repo_folder, std::move(args), {entry.path});
    }
    // Without a revision git compares the work tree with the index, which leaves staged changes
    // out.
    if (entry.index_status != U'?') return run_diff(repo_folder, build_diff_args(options), {entry.path});
    return untracked_file_diff(repo_folder / fs::u8path(entry.path));
}

}  // namespace quorvane
