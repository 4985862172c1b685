// Files whose names are not UTF-8, in a real repository: their bytes go from git's output to the
// next command line unchanged, so that listing, diffing, staging and committing them all work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/args.h"
#include "engine/details.h"
#include "engine/filelog.h"
#include "engine/patch.h"
#include "engine/runner.h"
#include "engine/status.h"
#include "fixtures/git_repo.h"
#include "fixtures/status_entry.h"

namespace quorvane {
namespace {

using testing::entry;
using testing::GitRepo;

const std::string kCafe = "caf\xe9.txt";      // Latin-1
const std::string kOld = "old\xe9.txt";
const std::string kCut = "cut\xc3.txt";       // a sequence cut short
const std::string kRenamed = "new\xff\xfe.txt";
const std::string kCafeText = "olá\nlinha 2\nlinha 3\nlinha 4\n";

void run_all(const GitRepo& repo, const CommandList& commands) {
    for (const auto& args : commands) {
        auto ran = run_git(repo.path(), args);
        ASSERT_TRUE(ran) << ran.error();
    }
}

std::vector<std::string> added_lines(const Diff& diff) {
    std::vector<std::string> lines;
    for (const auto& hunk : diff.hunks)
        for (const auto& line : hunk.lines)
            if (line.kind == DiffLineKind::Added) lines.push_back(line.text);
    return lines;
}

std::string added_text(const DiffResult& diff) {
    if (!diff) return "error: " + diff.error();
    std::string text;
    for (const auto& line : added_lines(*diff)) text += line + "\n";
    return text;
}

TEST(ByteNames, ListedDiffedStagedUnstagedAndCommittedWithTheirOwnBytes) {
    GitRepo repo;
    repo.commit("base", {{kOld, "one\n"}, {"plain.txt", "p\n"}});
    repo.write(kOld, "one\ntwo\n");
    repo.write(kCafe, kCafeText);
    repo.write(kCut, "cut\n");

    auto status = load_status(repo.path());
    ASSERT_TRUE(status) << status.error();
    const std::vector<StatusEntry> expected = {entry(kOld, U' ', U'M'), entry(kCafe, U'?', U'?'),
                                               entry(kCut, U'?', U'?')};
    EXPECT_EQ(*status, expected);

    // The diffs show the content, and a name alone that is not UTF-8 leaves the lines exact.
    struct DiffCase {
        StatusEntry entry;
        std::string added;
    };
    for (const DiffCase& c : {DiffCase{expected[0], "two\n"}, DiffCase{expected[1], kCafeText},
                              DiffCase{expected[2], "cut\n"}}) {
        SCOPED_TRACE(c.entry.path);
        auto diff = diff_worktree_file(repo.path(), c.entry, {});
        EXPECT_EQ(added_text(diff), c.added);
        if (diff) {
            EXPECT_FALSE(diff->lossy);
        }
    }

    // A hunk of the tracked file staged through a patch built from its diff.
    auto tracked = diff_worktree_file(repo.path(), expected[0], {});
    ASSERT_TRUE(tracked) << tracked.error();
    ASSERT_FALSE(patch_refusal(*tracked).has_value());
    auto patch = build_hunk_patch(*tracked, 0, std::nullopt, false);
    ASSERT_TRUE(patch);
    auto applied = apply_patch(repo.path(), {"--cached"}, *patch);
    ASSERT_TRUE(applied) << applied.error();
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only", "-z"}), kOld + '\0');

    // Staging and unstaging the new files by their paths.
    run_all(repo, build_stage_commands(repo.path(), {kCafe, kCut}));
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only", "-z"}), kCafe + '\0' + kCut + '\0' + kOld + '\0');
    EXPECT_EQ(added_text(diff_staged_file(repo.path(), entry(kCafe, U'A', U' '), {})), kCafeText);
    run_all(repo, {build_unstage_args({kCut}, true)});
    EXPECT_EQ(repo.git({"status", "--porcelain", "-z"}), "A  " + kCafe + '\0' + "M  " + kOld + '\0' + "?? " + kCut + '\0');

    // The commit holds the same bytes, and its files and diffs are found by them.
    repo.git({"commit", "-q", "-m", "bytes"});
    EXPECT_EQ(repo.git({"ls-files", "-z"}), kCafe + '\0' + kOld + '\0' + std::string("plain.txt") + '\0');
    auto info = load_commit_info(repo.path(), "HEAD");
    ASSERT_TRUE(info) << info.error();
    auto files = load_commit_files(repo.path(), *info);
    ASSERT_TRUE(files) << files.error();
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)[0].path, kCafe);
    EXPECT_EQ((*files)[1].path, kOld);
    EXPECT_EQ(added_text(diff_commit_file(repo.path(), *info, (*files)[0], {})), kCafeText);
    EXPECT_EQ(added_text(diff_commit_file(repo.path(), *info, (*files)[1], {})), "two\n");

    auto log = load_file_log(repo.path(), kOld, true);
    ASSERT_TRUE(log) << log.error();
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0].path, kOld);
    EXPECT_EQ((*log)[0].commit.subject, "bytes");

    // A staged rename between two such names: both paths kept, its diff found.
    repo.git({"mv", kCafe, kRenamed});
    repo.write(kRenamed, kCafeText + "mais\n");
    repo.git({"add", "--", kRenamed});
    status = load_status(repo.path());
    ASSERT_TRUE(status) << status.error();
    ASSERT_FALSE(status->empty());
    const StatusEntry renamed = status->front();
    EXPECT_EQ(renamed, entry(kRenamed, U'R', U' ', kCafe));
    EXPECT_EQ(added_text(diff_staged_file(repo.path(), renamed, {})), "mais\n");
    run_all(repo, {build_unstage_args({kRenamed, kCafe}, true)});
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "");
}

TEST(ByteNames, ContentThatIsNotUtf8StillMarksTheDiffLossy) {
    GitRepo repo;
    repo.commit("base", {{kOld, "a\n"}});
    repo.write(kOld, "a\nol\xe1\n");
    auto diff = diff_worktree_file(repo.path(), entry(kOld, U' ', U'M'), {});
    ASSERT_TRUE(diff) << diff.error();
    EXPECT_TRUE(diff->lossy);
    EXPECT_EQ(added_lines(*diff), std::vector<std::string>{"ol\xef\xbf\xbd"});
    // The header names the file by its bytes all the same.
    ASSERT_FALSE(diff->header.empty());
    EXPECT_EQ(diff->header.front(), "diff --git a/" + kOld + " b/" + kOld);
}

TEST(ByteNames, AFileGoneBeforeItsDiffIsToldInPortuguese) {
    GitRepo repo;
    repo.commit("base");
    auto diff = diff_worktree_file(repo.path(), entry(kCafe, U'?', U'?'), {});
    ASSERT_FALSE(diff);
    EXPECT_EQ(diff.error(), "Arquivo ou pasta não encontrado (os error 2)");
}

}  // namespace
}  // namespace quorvane
