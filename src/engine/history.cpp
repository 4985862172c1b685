/*
 * Builds `git log` command lines, runs them in the given folder and parses what they print into
 * commits. The history and the search have separate argument builders, but both pass
 * `commit_record_format`, so `parse_commit_lines` can read either output. `load_graph_log` edits
 * the list from `build_graph_log_args` by position, which ties the two together. Nothing is kept
 * between calls; the repository is asked anew each time.
 */
#include "engine/history.h"

#include "engine/runner.h"
#include "engine/status.h"
#include "base/text.h"

namespace quorvane {

namespace {

bool verifies(const std::filesystem::path& folder, const std::string& revision) {
    return run_git(folder, {"rev-parse", "--verify", "-q", revision}).ok();
}

}  // namespace

std::optional<std::vector<std::string>> build_graph_log_args(const std::filesystem::path& folder,
                                                             const HistoryQuery& query) {
    const auto& filter = query.branch_filter.value;
    bool all = std::holds_alternative<HistoryBranchFilter::AllBranches>(filter);
    bool current = std::holds_alternative<HistoryBranchFilter::CurrentBranch>(filter);

    // The count must stay at index 1: `load_graph_log` overwrites that element and inserts the
    // skip right after it.
    std::vector<std::string> args = {"log", "--max-count=" + std::to_string(query.max_count)};
    if (all) {
        args.push_back("--branches");
        args.push_back("--tags");
        if (query.show_remote_branches) args.push_back("--remotes");
    }
    args.push_back("--full-history");
    args.push_back(query.topo_order ? "--topo-order" : "--date-order");
    args.emplace_back(commit_record_format);
    args.push_back("--decorate=full");
    args.push_back("--date=iso");
    // During a merge the commits being merged are not yet reachable from HEAD, so they are named
    // as starting points of their own.
    for (auto& head : read_merge_heads(folder)) args.push_back(std::move(head));

    // HEAD does not verify before the first commit, and naming it would then make the log fail.
    // The other filters go on without it.
    if (verifies(folder, "HEAD")) args.push_back("HEAD");
    else if (current) return std::nullopt;

    std::optional<std::string> branch;
    if (const auto* chosen = std::get_if<HistoryBranchFilter::Branch>(&filter)) {
        // Named by its full reference, so that a name beginning with "-" is never an option.
        std::string ref = "refs/heads/" + chosen->name;
        // A branch that no longer exists is left out, since one unknown revision would fail the
        // whole log.
        if (verifies(folder, ref)) args.push_back(ref);
        branch = chosen->name;
    } else if (current) {
        // Fails on a detached HEAD; `branch` then stays empty and no upstream is looked up.
        auto name = run_git_capture(folder, {"symbolic-ref", "-q", "--short", "HEAD"});
        if (name) branch = std::string(trim_whitespace(*name));
    }

    // With all branches `branch` is never set; `--remotes` has already covered the upstreams
    // there.
    if (query.show_remote_branches && branch) {
        auto upstream = run_git_capture(folder, {"for-each-ref", "--format=%(upstream)", "refs/heads/" + *branch});
        if (upstream) {
            std::string_view first = *upstream;
            first = trim_whitespace(first.substr(0, first.find('\n')));
            std::string name(first);
            // Only a full reference name is verified and named, so the text never acts as an option.
            if (name.starts_with("refs/") && verifies(folder, name)) args.push_back(name);
        }
    }
    args.push_back("--");
    return args;
}

Result<std::vector<Commit>> load_graph_log(const std::filesystem::path& folder, const HistoryQuery& query,
                                           std::size_t skip) {
    // Also keeps the unsigned subtraction below from wrapping round.
    if (skip >= query.max_count) return std::vector<Commit>{};
    auto args = build_graph_log_args(folder, query);
    if (!args) return std::vector<Commit>{};
    // The limit counts from the first commit shown, so it shrinks by the skip: a maximum of 300
    // with a skip of 100 gives `--max-count=200 --skip=100`, commits 101 to 300.
    if (skip > 0) {
        (*args)[1] = "--max-count=" + std::to_string(query.max_count - skip);
        args->insert(args->begin() + 2, "--skip=" + std::to_string(skip));
    }
    // Through a file rather than a pipe: git writes a long history much faster that way.
    auto output = run_git_via_file(folder, *args);
    if (!output) return make_error(output.error());
    std::vector<Commit> commits = parse_commit_lines(decode_utf8_lossy(std::move(output).value()));
    if (!query.show_remote_branches) {
        // Full decoration labels a listed commit with its remote branches even when `--remotes`
        // was not given, so those labels are dropped here.
        for (auto& commit : commits) {
            std::erase_if(commit.refs, [](const RefLabel& label) { return label.kind == RefKind::RemoteBranch; });
        }
    }
    return commits;
}

std::vector<std::string> build_search_args(const std::string& text, SearchMode mode) {
    std::string escaped;
    // `--grep` and `--author` take patterns, so a backslash is doubled to match itself: `a\b`
    // becomes `a\\b`. Other pattern characters keep their special meaning.
    for (char c : text) {
        escaped += c;
        if (c == '\\') escaped += '\\';
    }
    std::vector<std::string> args = {"log"};
    switch (mode) {
        case SearchMode::Messages:
            args.push_back("--grep=" + escaped);
            break;
        case SearchMode::ChangedContent:
            args.push_back("-S");
            // Unescaped, because `-S` looks for the literal string.
            args.push_back(text);
            args.push_back("--pickaxe-all");
            break;
        default:
            args.push_back("--author=" + escaped);
            break;
    }
    for (const char* a : {"-i"}) args.push_back(a);
    args.emplace_back(commit_record_format);
    for (const char* a : {"--date=iso", "--all", "--full-history", "--decorate=full", "--max-count=500", "--"})
        args.push_back(a);
    return args;
}

Result<std::vector<Commit>> search_log(const std::filesystem::path& folder, const std::string& text, SearchMode mode) {
    auto output = run_git_capture(folder, build_search_args(text, mode));
    if (!output) return make_error(output.error());
    return parse_commit_lines(std::move(output).value());
}

std::string read_last_commit_message(const std::filesystem::path& folder) {
    auto output = run_git_capture(folder, {"log", "-1", "--format=%B"});
    if (!output) return {};
    // Only the end is trimmed, so leading white space and blank lines between paragraphs survive.
    return std::string(trim_end_whitespace(*output));
}

}  // namespace quorvane
