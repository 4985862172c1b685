/*
 * Reads the references of a repository by running a series of git commands and parsing their text.
 * load_refs runs the commands one after another and passes each output to a reader that fills its
 * part of one RepoRefs. The current worktree is marked last, because that needs the finished
 * worktree list. The functions at the end only search a filled RepoRefs and run no git, so their
 * answers are as old as that load.
 */
#include "engine/refs.h"

#include <charconv>
#include <system_error>

#include "engine/runner.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/text.h"

namespace quorvane {

namespace {

// None means that git failed, while a command that succeeds without output gives an empty string.
std::optional<std::string> trimmed_output(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    auto output = run_git_capture(folder, args);
    if (!output) return std::nullopt;
    return std::string(trim_whitespace(*output));
}


// Empty fields are kept, so a field's position always tells its meaning: with ',' as separator
// "a,,b" gives "a", "" and "b". The views point into the caller's text and must not outlive it.
std::vector<std::string_view> split_fields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t at = line.find(separator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) break;
        line.remove_prefix(at + 1);
    }
    return fields;
}

// Unlike split_fields, a run of white space counts as one separator and no empty words come out.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (i < line.size()) {
        while (i < line.size() && space(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !space(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The error_code overload makes a path that cannot be examined count as no folder instead of
// throwing.
bool is_folder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

void read_ref_list(std::string_view output, RepoRefs& refs) {
    for_each_line(output, [&](std::string_view line) {
        auto f = split_fields(line, '\x1e');
        // The fields below are read by index up to f[5], so a shorter line is skipped whole.
        if (f.size() < 6) return;
        std::string_view name = f[0];
        // Added before the name is sorted by kind, so tips also covers a reference that fits none
        // of the branches below.
        refs.tips.append(name).append(" ").append(f[1]).append("\n");
        if (name.starts_with("refs/heads/")) {
            LocalBranch branch;
            branch.name = std::string(name.substr(11));
            branch.commit_id = std::string(f[1]);
            // git still names a configured upstream whose reference no longer exists and reports
            // "[gone]" as its tracking text; such a branch is stored as having no upstream.
            if (!f[2].empty() && f[3] != "[gone]") branch.upstream = std::string(f[2]);
            // A push target needs both parts; with only a remote or only a branch name it stays
            // unset.
            if (!f[4].empty() && !f[5].empty()) branch.push_target = PushTarget{std::string(f[4]), std::string(f[5])};
            auto [ahead, behind] = parse_ahead_behind(f[3]);
            branch.ahead = ahead;
            branch.behind = behind;
            refs.local_branches.push_back(std::move(branch));
        } else if (name.starts_with("refs/remotes/")) {
            refs.remote_branches.emplace_back(name.substr(13));
        } else if (name.starts_with("refs/tags/")) {
            refs.tags.emplace_back(name.substr(10));
        }
    });
}

// git prints a fetch line and a push line for a remote; only the fetch line is taken, so that a
// remote is not listed twice.
void read_remote_list(std::string_view output, RepoRefs& refs) {
    for_each_line(output, [&](std::string_view line) {
        auto words = split_words(line);
        if (words.size() >= 3 && words[2] == "(fetch)") {
            refs.remotes.push_back({std::string(words[0]), std::string(words[1])});
            return;
        }
        // A URL with spaces splits into too many words for the test above. For "origin", a tab and
        // "/srv/my repo (fetch)" the third word is "repo", so the line is cut at the tab instead
        // and the ending removed, which leaves "/srv/my repo".
        std::size_t tab = line.find('\t');
        if (line.size() >= 7 && line.ends_with("(fetch)") && tab != std::string_view::npos) {
            std::string_view url = line.substr(tab + 1);
            while (url.ends_with(" (fetch)")) url.remove_suffix(8);
            refs.remotes.push_back({std::string(line.substr(0, tab)), std::string(url)});
        }
    });
}

void read_stash_list(std::string_view output, RepoRefs& refs) {
    for_each_line(output, [&](std::string_view line) {
        // Only the first separator splits the line, so the subject is kept whole whatever it
        // holds.
        std::size_t at = line.find('\x1e');
        if (at == std::string_view::npos) return;
        refs.stashes.push_back({std::string(line.substr(0, at)), std::string(line.substr(at + 1))});
    });
}

void read_submodule_paths(std::string_view output, RepoRefs& refs) {
    // With -z each entry is the key, a line feed and the value: a submodule name holding a
    // space cannot be mistaken for the end of the key.
    while (!output.empty()) {
        std::size_t end = output.find('\0');
        std::string_view entry = output.substr(0, end);
        std::size_t at = entry.find('\n');
        // An entry without a line feed is a key without a value and names no path, so it is passed
        // over.
        if (at != std::string_view::npos) refs.submodules.emplace_back(entry.substr(at + 1));
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
}

// For "[ahead 3, behind 12]" the brackets go first, then the pieces "ahead 3" and "behind 12" set
// one count each, giving {3, 12}. A piece with neither word changes nothing, so an empty text or
// "[gone]" gives {0, 0}.
std::pair<std::uint32_t, std::uint32_t> parse_ahead_behind(std::string_view track) {
    while (!track.empty() && (track.front() == '[' || track.front() == ']')) track.remove_prefix(1);
    while (!track.empty() && (track.back() == '[' || track.back() == ']')) track.remove_suffix(1);
    std::uint32_t ahead = 0, behind = 0;
    for (;;) {
        std::size_t comma = track.find(", ");
        std::string_view piece = track.substr(0, comma);
        if (piece.starts_with("ahead ")) ahead = parse_u32(piece.substr(6)).value_or(0);
        else if (piece.starts_with("behind ")) behind = parse_u32(piece.substr(7)).value_or(0);
        if (comma == std::string_view::npos) break;
        track.remove_prefix(comma + 2);
    }
    return {ahead, behind};
}

// A "worktree" line opens an entry and the lines after it fill that entry in. It is stored when
// the next "worktree" line comes or the text ends, hence the extra push after the loop. Unknown
// keys and the blank lines between entries are ignored.
std::vector<Worktree> parse_worktree_list(std::string_view text, char separator) {
    std::vector<Worktree> result;
    std::optional<Worktree> current;
    for (;;) {
        std::size_t end = text.find(separator);
        std::string_view line = text.substr(0, end);
        // Only the first space separates key and value, so a path with spaces stays whole and
        // "locked" is recognised with or without a reason behind it.
        std::size_t space = line.find(' ');
        std::string_view key = line.substr(0, space);
        std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key == "worktree") {
            if (current) result.push_back(std::move(*current));
            current = Worktree{};
            current->path = normalize_path_lexically(std::filesystem::path(std::string(value)));
        } else if (current) {
            // A bare repository has no checked-out files, so its entry is dropped; with current
            // empty, its remaining lines are ignored until the next "worktree" line.
            if (key == "bare") current.reset();
            else if (key == "HEAD") current->head = std::string(value);
            else if (key == "branch") {
                if (value.starts_with("refs/heads/")) current->branch = std::string(value.substr(11));
                else current->branch.reset();
            } else if (key == "locked") current->locked = true;
            else if (key == "prunable") current->prunable = true;
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    if (current) result.push_back(std::move(*current));
    return result;
}

Result<RepoRefs> load_refs(const std::filesystem::path& folder) {
    RepoRefs refs;
    // This fails when HEAD is detached, and the rev-parse below fails when there is no commit yet;
    // both leave their field unset without ending the load.
    refs.head_branch = trimmed_output(folder, {"symbolic-ref", "-q", "--short", "HEAD"});
    refs.head_commit = trimmed_output(folder, {"rev-parse", "--verify", "-q", "HEAD"});

    // The order of these fields must match the indices used in read_ref_list.
    std::string format =
        "--format=%(refname)\x1e%(objectname)\x1e%(upstream:short)\x1e%(upstream:track)\x1e%(push:remotename)"
        "\x1e%(push:lstrip=3)";
    auto branches = run_git_capture(folder, {"for-each-ref", format, "refs/heads", "refs/remotes", "refs/tags"});
    if (!branches) return make_error(branches.error());
    read_ref_list(*branches, refs);

    if (auto remotes = run_git_capture(folder, {"remote", "-v"})) read_remote_list(*remotes, refs);

    // The stash format spells the separator as %x1e, which git itself turns into the byte that
    // read_stash_list looks for.
    if (auto stashes = run_git_capture(folder, {"stash", "list", "--format=%gd%x1e%gs"})) read_stash_list(*stashes, refs);

    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / ".gitmodules", ec)) {
        auto paths = run_git_capture(folder, {"config", "-z", "--file", ".gitmodules", "--get-regexp", "\\.path$"});
        if (paths) read_submodule_paths(*paths, refs);
    }

    // With -z a line feed inside a path cannot break the parsing. A git that does not accept -z
    // here fails, and the plain listing is read instead.
    if (auto list = run_git_capture(folder, {"worktree", "list", "--porcelain", "-z"})) {
        refs.worktrees = parse_worktree_list(*list, '\0');
    } else if (auto plain = run_git_capture(folder, {"worktree", "list", "--porcelain"})) {
        refs.worktrees = parse_worktree_list(*plain, '\n');
    }

    // A sole entry is taken as the current one without asking git for the top folder.
    if (refs.worktrees.size() == 1) {
        refs.worktrees[0].is_current = true;
    } else if (!refs.worktrees.empty()) {
        std::optional<std::filesystem::path> top;
        // Paths are compared as text, so the top folder gets the same normalisation as the listed
        // paths. If it cannot be found, no worktree is marked current.
        if (auto found = find_toplevel(folder)) top = normalize_path_lexically(*found);
        for (auto& worktree : refs.worktrees) {
            worktree.is_current = top && worktree.path == *top;
            // A worktree whose folder is gone counts as prunable even if git did not report it so.
            if (!is_folder(worktree.path)) worktree.prunable = true;
        }
    }
    return refs;
}

// None when HEAD is detached, and also on a branch without commits, which has a name but is not
// yet among the listed references.
std::optional<LocalBranch> find_current_local_branch(const RepoRefs& refs) {
    if (!refs.head_branch) return std::nullopt;
    for (const auto& branch : refs.local_branches) {
        if (branch.name == *refs.head_branch) return branch;
    }
    return std::nullopt;
}

std::optional<Worktree> find_worktree_of_branch(const RepoRefs& refs, std::string_view name) {
    for (const auto& worktree : refs.worktrees) {
        if (!worktree.is_current && worktree.branch && *worktree.branch == name) return worktree;
    }
    return std::nullopt;
}

std::vector<DeleteBranchItem> list_remote_branches_without_head(const RepoRefs& refs) {
    std::vector<DeleteBranchItem> items;
    for (const auto& branch : refs.local_branches) {
        // With a detached HEAD there is no current branch to leave out, so every local branch is
        // offered.
        if (refs.head_branch && branch.name == *refs.head_branch) continue;
        items.push_back({branch.name, false, false});
    }
    for (const auto& name : refs.remote_branches) {
        // A remote's HEAD entry only points at another of its branches and is no branch to delete.
        if (name.ends_with("/HEAD")) continue;
        items.push_back({name, true, false});
    }
    return items;
}

}  // namespace quorvane
