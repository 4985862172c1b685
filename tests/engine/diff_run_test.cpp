// Diffs that real git prints for every kind of change, parsed.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/diff.h"
#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

using testing::GitRepo;

// With the start position 0, rfind can match only at the beginning of the line, so this tests for
// a prefix.
bool header_has(const Diff& diff, const std::string& prefix) {
    for (const auto& line : diff.header) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// No revision is added, so git compares the working copy with the index.
DiffResult worktree_diff(GitRepo& repo, const std::vector<std::string>& paths, DiffOptions options = {}) {
    return run_diff(repo.path(), build_diff_args(options), paths);
}

// The revisions follow the options, while the paths are handed to run_diff separately.
DiffResult head_diff(GitRepo& repo, const std::vector<std::string>& paths) {
    auto args = build_diff_args({});
    args.push_back("HEAD~1");
    args.push_back("HEAD");
    return run_diff(repo.path(), args, paths);
}

// Three commits keep the questions apart: "base" to "change" holds all content changes, "change"
// to "mode" just the file mode. Seen from the end these are HEAD~2 to HEAD~1 and HEAD~1 to HEAD.
TEST(DiffRun, FormsThatGitPrints) {
    GitRepo repo;
    std::string big;
    // Forty shared lines keep the renamed file similar enough for git after one line is added.
    for (int i = 0; i < 40; ++i) big += "shared line " + std::to_string(i) + "\n";
    repo.commit("base", {{"text.txt", "one\ntwo\n"},
                         {"noeol.txt", "last"},
                         {"crlf.txt", "a\r\nb\r\n"},
                         {"latin1.txt", "caf\xE9\n"},
                         {"script.sh", "echo\n"},
                         {"empty.txt", ""},
                         {"old name.txt", big},
                         {"img.bin", std::string("\0\1\2binary", 9)}});
    std::string renamed = big + "one more\n";
    repo.remove("old name.txt");
    // copy.txt equals the deleted file exactly and would be the better rename partner. The rename
    // query further down names only the two paths it wants, which keeps copy.txt out. The binary
    // string needs its explicit length of 9, since it starts with a NUL that would end a C string.
    repo.commit("change", {{"text.txt", "one\nTWO\n"},
                           {"noeol.txt", "last\nmore"},
                           {"crlf.txt", "a\r\nB\r\n"},
                           {"latin1.txt", "caf\xE9s\n"},
                           {"empty.txt", "now\n"},
                           {"new name ä.txt", renamed},
                           {"copy.txt", big},
                           {"img.bin", std::string("\0\1\3binary", 9)}});
    // Sets the executable bit in the index, so the test doesn't depend on a file system that
    // stores it. The commit takes it from there.
    repo.git({"update-index", "--chmod=+x", "script.sh"});
    repo.git({"commit", "-q", "-m", "mode"});

    // Plain change: header lines in order, numbered lines.
    auto text = run_diff(repo.path(), [] {
        auto a = build_diff_args({});
        a.push_back("HEAD~2");
        a.push_back("HEAD~1");
        return a;
    }(), {"text.txt"});
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text->header.front(), "diff --git a/text.txt b/text.txt");
    EXPECT_EQ(text->header.back(), "+++ b/text.txt");
    ASSERT_EQ(text->hunks.size(), 1u);
    // "one" is context, "two" is removed and "TWO" added: three lines, the last of them number 2
    // in the new file.
    EXPECT_EQ(text->hunks[0].lines.size(), 3u);
    EXPECT_EQ(text->hunks[0].lines[1].text, "two");
    EXPECT_EQ(text->hunks[0].lines[2].new_line, 2u);

    // Skips the mode commit and compares only the two older ones.
    auto at = [&](const std::vector<std::string>& paths) {
        auto a = build_diff_args({});
        a.push_back("HEAD~2");
        a.push_back("HEAD~1");
        return run_diff(repo.path(), a, paths);
    };

    auto noeol = at({"noeol.txt"});
    ASSERT_TRUE(noeol.ok());
    ASSERT_EQ(noeol->hunks.size(), 1u);
    const auto& lines = noeol->hunks[0].lines;
    // "last" gains a newline and so counts as changed. The five lines are -last, a note, +last,
    // +more and a second note, because the new file has no final newline either.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, DiffLineKind::Removed);
    EXPECT_EQ(lines[1].kind, DiffLineKind::Note);
    EXPECT_EQ(lines[1].text, " No newline at end of file");
    EXPECT_EQ(lines[4].kind, DiffLineKind::Note);

    auto crlf = at({"crlf.txt"});
    ASSERT_TRUE(crlf.ok());
    // git passes the CR through as part of the line, and it is kept.
    EXPECT_EQ(crlf->hunks[0].lines.back().text, "B\r");

    auto latin1 = at({"latin1.txt"});
    ASSERT_TRUE(latin1.ok());
    // The E9 byte isn't valid UTF-8: it is replaced by U+FFFD and lossy records that the text
    // differs from the file.
    EXPECT_TRUE(latin1->lossy);
    EXPECT_EQ(latin1->hunks[0].lines.back().text, "caf\xEF\xBF\xBDs");

    auto empty = at({"empty.txt"});
    ASSERT_TRUE(empty.ok());
    // The old file was empty, so git gives 0 as its start and the first added line is number 1.
    EXPECT_EQ(empty->hunks[0].old_start, 0u);
    EXPECT_EQ(empty->hunks[0].lines.front().new_line, 1u);

    auto binary = at({"img.bin"});
    ASSERT_TRUE(binary.ok());
    EXPECT_TRUE(binary->binary);
    EXPECT_TRUE(binary->hunks.empty());

    // Both names are needed: with only one of them git sees half of the pair and reports an
    // addition or a deletion.
    auto rename = at({"old name.txt", "new name ä.txt"});
    ASSERT_TRUE(rename.ok()) << rename.error();
    EXPECT_TRUE(header_has(*rename, "rename from old name.txt"));
    EXPECT_TRUE(header_has(*rename, "rename to new name ä.txt"));
    ASSERT_EQ(rename->hunks.size(), 1u);

    // A pure mode change leaves only header lines: no hunks, yet not binary.
    auto mode = head_diff(repo, {"script.sh"});
    ASSERT_TRUE(mode.ok());
    EXPECT_TRUE(header_has(*mode, "old mode 100644"));
    EXPECT_TRUE(header_has(*mode, "new mode 100755"));
    EXPECT_TRUE(mode->hunks.empty());
    EXPECT_FALSE(mode->binary);
}

TEST(DiffRun, CopiesWithCopyDetection) {
    GitRepo repo;
    std::string big;
    for (int i = 0; i < 30; ++i) big += "copied line " + std::to_string(i) + "\n";
    repo.commit("base", {{"source.txt", big}});
    // Editing the source in the same commit makes git print two files. The copy is identical and
    // has no hunks, so any hunk in the result would have leaked in from source.txt.
    repo.commit("copy", {{"source.txt", big + "edited\n"}, {"copy.txt", big}});
    auto args = build_diff_args({});
    // The "-M" from build_diff_args finds renames only. Since source.txt still exists, copy.txt
    // would appear as a new file without "-C".
    args.insert(args.end(), {"-C", "--find-copies-harder", "HEAD~1", "HEAD"});
    auto copy = run_diff(repo.path(), args, {"source.txt", "copy.txt"});
    ASSERT_TRUE(copy.ok()) << copy.error();
    // git writes copy.txt first; the second file of the output is not kept.
    EXPECT_EQ(copy->header.front(), "diff --git a/source.txt b/copy.txt");
    EXPECT_TRUE(header_has(*copy, "copy from source.txt"));
    EXPECT_TRUE(header_has(*copy, "copy to copy.txt"));
    EXPECT_TRUE(copy->hunks.empty());
}

TEST(DiffRun, TruncatedLargeDiffAndWhitespaceOption) {
    GitRepo repo;
    std::string text;
    for (int i = 0; i < 30000; ++i) text += "line " + std::to_string(i) + "\n";
    // big.txt starts empty, so all 30000 lines are added, which is more than DIFF_LINE_LIMIT. The
    // last line kept therefore has the limit itself as its number.
    repo.commit("base", {{"big.txt", ""}, {"ws.txt", "a b\n"}});
    repo.write("big.txt", text);
    auto big = worktree_diff(repo, {"big.txt"});
    ASSERT_TRUE(big.ok());
    EXPECT_TRUE(big->truncated);
    EXPECT_EQ(big->hunks[0].lines.size(), DIFF_LINE_LIMIT);
    EXPECT_EQ(big->hunks[0].lines.back().new_line, DIFF_LINE_LIMIT);

    // Only the amount of blank space changes. That is a hunk by default and nothing at all with
    // the whitespace option on.
    repo.write("ws.txt", "a   b\n");
    auto seen = worktree_diff(repo, {"ws.txt"});
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(seen->hunks.size(), 1u);
    auto ignored = worktree_diff(repo, {"ws.txt"}, {3, true});
    ASSERT_TRUE(ignored.ok());
    EXPECT_TRUE(ignored->hunks.empty());
}

// The message must contain git's own output; the bad revision's name is looked for because the
// words around it can vary.
TEST(DiffRun, GitFailureIsTheErrorText) {
    GitRepo repo;
    repo.commit("base");
    auto args = build_diff_args({});
    args.push_back("no-such-revision");
    auto result = run_diff(repo.path(), args, {"file.txt"});
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("no-such-revision"), std::string::npos) << result.error();

    testing::TempDir not_a_repo;
    // The working directory doesn't exist, so the call fails before git can report anything. The
    // fixed start of the message is compared, and the system's reason behind it is left open.
    auto outside = run_diff(not_a_repo.path() / "missing", build_diff_args({}), {});
    ASSERT_FALSE(outside.ok());
    EXPECT_EQ(outside.error().rfind("Não foi possível executar o git: ", 0), 0u) << outside.error();
}

}  // namespace
}  // namespace quorvane
