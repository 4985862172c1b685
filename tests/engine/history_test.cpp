/*
 * Checks the git log commands behind the history list and the search, and the commits read back
 * from them. The argument tests compare exact lists, since order matters to git: options first,
 * then the revisions, then "--". The loading tests run the same queries on real repositories,
 * where labels, empty histories, odd bytes and git's own errors come into play. HistoryQuery
 * carries the choices in both cases, so a new option there needs a check of its arguments and of
 * its result.
 */
#include "engine/history.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using Strings = std::vector<std::string>;

const std::string format(commit_record_format);

// Returns the arguments from the first one equal to first up to the end, or an empty list if it is
// absent, which then fails the comparison. Called with --date=iso, the last option, it leaves just
// the revisions to compare.
Strings tail_from(const Strings& args, const std::string& first) {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == first) return Strings(args.begin() + static_cast<long>(i), args.end());
    return {};
}

TEST(BuildGraphLogArgs, NewTabListsAllBranchesAndHead) {
    GitRepo repo;
    repo.commit("one");
    auto args = build_graph_log_args(repo.path(), HistoryQuery{});
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, (Strings{"log", "--max-count=100", "--branches", "--tags", "--remotes", "--full-history",
                              "--date-order", format, "--decorate=full", "--date=iso", "HEAD", "--"}));

    // The fields after the filter are the commit limit, whether remote branches are shown, and
    // topological order. Here false drops --remotes, and true replaces --date-order with
    // --topo-order.
    HistoryQuery topo{HistoryBranchFilter::AllBranches{}, 7, false, true};
    EXPECT_EQ(*build_graph_log_args(repo.path(), topo),
              (Strings{"log", "--max-count=7", "--branches", "--tags", "--full-history", "--topo-order", format,
                       "--decorate=full", "--date=iso", "HEAD", "--"}));
}

TEST(BuildGraphLogArgs, CurrentBranchNamesItsUpstreamOnlyWithRemoteBranches) {
    GitRepo repo;
    repo.commit("one");
    repo.add_bare_remote("origin");
    // The push also sets main's upstream, which the query below needs in order to name
    // refs/remotes/origin/main.
    repo.push("origin", "main");
    HistoryQuery query{HistoryBranchFilter::CurrentBranch{}, 100, true, false};
    EXPECT_EQ(tail_from(*build_graph_log_args(repo.path(), query), "--date=iso"),
              (Strings{"--date=iso", "HEAD", "refs/remotes/origin/main", "--"}));
    query.show_remote_branches = false;
    EXPECT_EQ(tail_from(*build_graph_log_args(repo.path(), query), "--date=iso"), (Strings{"--date=iso", "HEAD", "--"}));

    // Without an upstream only HEAD is named.
    repo.checkout_new("local-only");
    query.show_remote_branches = true;
    EXPECT_EQ(tail_from(*build_graph_log_args(repo.path(), query), "--date=iso"), (Strings{"--date=iso", "HEAD", "--"}));
}

TEST(BuildGraphLogArgs, ChosenBranchIsNamedByItsFullReference) {
    GitRepo repo;
    repo.commit("one");
    // git branch refuses such a name, but a reference can still hold it.
    repo.git({"update-ref", "refs/heads/-tricky", "HEAD"});
    HistoryQuery query{HistoryBranchFilter::Branch{"-tricky"}, 100, true, false};
    // Under its full name the branch no longer starts with a dash, so git cannot take it for an
    // option.
    EXPECT_EQ(tail_from(*build_graph_log_args(repo.path(), query), "--date=iso"),
              (Strings{"--date=iso", "HEAD", "refs/heads/-tricky", "--"}));
    // A branch deleted meanwhile is left out.
    query.branch_filter = HistoryBranchFilter::Branch{"deleted"};
    EXPECT_EQ(tail_from(*build_graph_log_args(repo.path(), query), "--date=iso"), (Strings{"--date=iso", "HEAD", "--"}));
}

TEST(BuildGraphLogArgs, MergeHeadsComeBeforeHead) {
    GitRepo repo;
    std::string a = repo.commit("a");
    std::string b = repo.commit("b");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the arguments are built. Its middle line is not a commit id and must not appear among
    // them.
    std::ofstream(std::filesystem::path(repo.git_dir()) / "MERGE_HEAD") << a << "\n--output=/tmp/x\n" << b << "\n";
    EXPECT_EQ(tail_from(*build_graph_log_args(repo.path(), HistoryQuery{}), "--date=iso"),
              (Strings{"--date=iso", a, b, "HEAD", "--"}));
}

TEST(LoadGraphLog, ListsCommitsAndHidesRemoteLabelsWhenAsked) {
    GitRepo repo;
    repo.commit("one");
    repo.add_bare_remote("origin");
    repo.push("origin", "main");
    repo.commit("two");
    repo.tag("v1");
    auto all = load_graph_log(repo.path(), HistoryQuery{});
    ASSERT_TRUE(all) << all.error();
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ(all->at(0).subject, "two");
    // The push came before the second commit, so origin/main still points to the first one while
    // main has moved on.
    EXPECT_EQ(all->at(1).refs, (std::vector<RefLabel>{{"origin/main", RefKind::RemoteBranch}}));

    HistoryQuery hidden;
    hidden.show_remote_branches = false;
    auto local = load_graph_log(repo.path(), hidden);
    ASSERT_TRUE(local);
    // The commit itself stays listed, because main reaches it; only its remote label goes.
    EXPECT_TRUE(local->at(1).refs.empty());
    EXPECT_EQ(local->at(0).refs, (std::vector<RefLabel>{{"HEAD", RefKind::Head}, {"main", RefKind::LocalBranch},
                                                        {"v1", RefKind::Tag}}));
    hidden.max_count = 1;
    EXPECT_EQ(load_graph_log(repo.path(), hidden)->size(), 1u);
}

TEST(LoadGraphLog, EmptyRepositoryDetachedHeadAndNonUtf8Messages) {
    GitRepo empty;
    // Before the first commit HEAD names nothing, so there is no command to build for the current
    // branch. Loading treats that as an empty history, not as an error.
    EXPECT_FALSE(build_graph_log_args(empty.path(), HistoryQuery{HistoryBranchFilter::CurrentBranch{}, 100, true, false}));
    auto nothing = load_graph_log(empty.path(), HistoryQuery{HistoryBranchFilter::CurrentBranch{}, 100, true, false});
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->empty());
    auto all_empty = load_graph_log(empty.path(), HistoryQuery{});
    ASSERT_TRUE(all_empty) << all_empty.error();
    EXPECT_TRUE(all_empty->empty());

    GitRepo repo;
    repo.commit("one");
    std::string detached = repo.commit_raw_message("caf\xe9 na mesa\n");
    // Moves main back to the first commit, so that only the detached HEAD reaches the second.
    // Finding two commits below therefore shows that HEAD is listed besides the branches.
    repo.git({"reset", "-q", "--hard", "HEAD~1"});
    repo.checkout(detached);
    auto commits = load_graph_log(repo.path(), HistoryQuery{});
    ASSERT_TRUE(commits) << commits.error();
    ASSERT_EQ(commits->size(), 2u);
    EXPECT_EQ(commits->at(0).id, detached);
    EXPECT_EQ(commits->at(0).subject, "caf\xEF\xBF\xBD na mesa");
    EXPECT_EQ(commits->at(0).refs, (std::vector<RefLabel>{{"HEAD", RefKind::Head}}));
}

TEST(LoadGraphLog, ReportsGitsErrorOutsideARepository) {
    testing::TempDir outside;
    auto commits = load_graph_log(outside.path(), HistoryQuery{});
    ASSERT_FALSE(commits);
    EXPECT_NE(commits.error().find("not a git repository"), std::string::npos) << commits.error();
}

TEST(SearchLog, EscapesBackslashesExceptForChangedContent) {
    // The text is three characters, a\b. --grep and --author take patterns, where a backslash must
    // be doubled to stand for itself; -S takes plain text, so doubling it there would search for
    // something else.
    EXPECT_EQ(build_search_args("a\\b", SearchMode::Messages),
              (Strings{"log", "--grep=a\\\\b", "-i", format, "--date=iso", "--all", "--full-history",
                       "--decorate=full", "--max-count=500", "--"}));
    EXPECT_EQ(build_search_args("a\\b", SearchMode::Authors)[1], "--author=a\\\\b");
    Strings content = build_search_args("a\\b", SearchMode::ChangedContent);
    EXPECT_EQ(Strings(content.begin(), content.begin() + 5), (Strings{"log", "-S", "a\\b", "--pickaxe-all", "-i"}));
}

TEST(SearchLog, FindsByMessageContentAndAuthor) {
    GitRepo repo;
    repo.commit("Fix the PARSER", {{"a.txt", "alpha\n"}});
    repo.commit("other", {{"b.txt", "--output=x\n"}});
    repo.commit("third", {{"c.txt", "gamma\n"}});
    auto by_message = search_log(repo.path(), "parser", SearchMode::Messages);
    ASSERT_TRUE(by_message) << by_message.error();
    ASSERT_EQ(by_message->size(), 1u);
    EXPECT_EQ(by_message->at(0).subject, "Fix the PARSER");
    // A text that looks like an option is searched for, not obeyed.
    auto by_content = search_log(repo.path(), "--output=x", SearchMode::ChangedContent);
    ASSERT_TRUE(by_content) << by_content.error();
    ASSERT_EQ(by_content->size(), 1u);
    EXPECT_EQ(by_content->at(0).subject, "other");
    // The fixture commits under one name, so this finds all three, and does so despite the lower
    // case.
    EXPECT_EQ(search_log(repo.path(), "quorvane test", SearchMode::Authors)->size(), 3u);
    EXPECT_TRUE(search_log(repo.path(), "nobody", SearchMode::Authors)->empty());
}

TEST(ReadLastCommitMessage, DropsTrailingWhiteSpaceOnly) {
    GitRepo empty;
    EXPECT_EQ(read_last_commit_message(empty.path()), "");
    GitRepo repo;
    // The leading spaces and the blank line inside must survive; only the line feeds at the end
    // go.
    repo.commit_raw_message("  Subject\n\nBody line\n\n");
    EXPECT_EQ(read_last_commit_message(repo.path()), "  Subject\n\nBody line");
}

}  // namespace
}  // namespace quorvane
