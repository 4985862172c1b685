// Commit details and the diffs of working-copy files, against real repositories.
#include "engine/details.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/git_repo.h"
#include "fixtures/status_entry.h"
#include "engine/status.h"

namespace quorvane {
namespace {

using testing::GitRepo;

using testing::entry;

// The raw message starts with two newlines and ends with three, which shows that just the trailing
// ones are cut.
TEST(CommitDetails, RootCommitAgainstTheEmptyTree) {
    GitRepo repo;
    std::string id = repo.commit_raw_message("\n\nSubject line\n\nBody text\n\n\n");
    auto info = load_commit_info(repo.path(), id);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->id, id);
    // The length of the abbreviation is left open; it only has to be a prefix of the full id.
    EXPECT_EQ(info->short_id, id.substr(0, info->short_id.size()));
    EXPECT_TRUE(info->parents.empty());
    EXPECT_EQ(info->author_name, "Quorvane Test");
    EXPECT_EQ(info->author_email, "test@example.com");
    EXPECT_EQ(info->committer_name, "Quorvane Test");
    EXPECT_FALSE(info->date.empty());
    // Leading blank lines stay, trailing ones go.
    EXPECT_EQ(info->message, "\n\nSubject line\n\nBody text");
}

// One history grows step by step: a root commit, a rename and a merge. At each step the info from
// load_commit_info goes into load_commit_files, and for the first two an entry of that list goes
// on into diff_commit_file, so a failure early in the chain stops the test through ASSERT.
TEST(CommitDetails, FilesAndDiffsOfRootMergeAndRename) {
    GitRepo repo;
    std::string body;
    // Twenty lines make the file long enough that one extra line leaves old and new nearly equal;
    // git pairs a deleted and an added path as a rename only when they are similar enough.
    for (int i = 0; i < 20; ++i) body += "content " + std::to_string(i) + "\n";
    std::string root = repo.commit("root", {{"a.txt", "a\n"}, {"dir/old name.txt", body}});

    auto root_info = load_commit_info(repo.path(), root);
    ASSERT_TRUE(root_info.ok());
    auto root_files = load_commit_files(repo.path(), *root_info);
    ASSERT_TRUE(root_files.ok()) << root_files.error();
    EXPECT_EQ(*root_files, (std::vector<ChangedFile>{{"a.txt", std::nullopt, 'A'}, {"dir/old name.txt", std::nullopt, 'A'}}));
    auto root_diff = diff_commit_file(repo.path(), *root_info, (*root_files)[0], {});
    ASSERT_TRUE(root_diff.ok()) << root_diff.error();
    ASSERT_EQ(root_diff->hunks.size(), 1u);
    // A root commit has no parent to compare with, so even the first line of the file counts as
    // added.
    EXPECT_EQ(root_diff->hunks[0].lines[0].kind, DiffLineKind::Added);

    // The old path has to disappear in the same commit that adds the new one. If it stayed, git's
    // rename detection would have no deleted file to pair and would report a plain addition.
    repo.remove("dir/old name.txt");
    // By default git prints a name with ä as quoted octal escapes, so the list must give back the
    // plain UTF-8 name.
    std::string renamed = repo.commit("rename", {{"dir/new ä.txt", body + "extra\n"}, {"a.txt", "a\nb\n"}});
    auto rename_info = load_commit_info(repo.path(), renamed);
    ASSERT_TRUE(rename_info.ok());
    auto files = load_commit_files(repo.path(), *rename_info);
    ASSERT_TRUE(files.ok());
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)[0], (ChangedFile{"a.txt", std::nullopt, 'M'}));
    EXPECT_EQ((*files)[1], (ChangedFile{"dir/new ä.txt", std::string("dir/old name.txt"), 'R'}));
    // The entry carries the old and the new path. The unchanged body lines are context, and the
    // appended "extra" closes the single hunk.
    auto rename_diff = diff_commit_file(repo.path(), *rename_info, (*files)[1], {});
    ASSERT_TRUE(rename_diff.ok()) << rename_diff.error();
    ASSERT_EQ(rename_diff->hunks.size(), 1u);
    EXPECT_EQ(rename_diff->hunks[0].lines.back().text, "extra");

    // A merge lists its changes against the first parent only.
    repo.checkout_new("side", root);
    // The side branch starts at the root commit and so knows neither the rename nor the edit of
    // a.txt.
    repo.commit("side", {{"side.txt", "s\n"}});
    // The first parent of a merge is the commit checked out when it is made, so main has to be
    // current here for parents[0] to be the rename commit.
    repo.checkout("main");
    std::string merge = repo.merge("side");
    auto merge_info = load_commit_info(repo.path(), merge);
    ASSERT_TRUE(merge_info.ok());
    EXPECT_EQ(merge_info->parents.size(), 2u);
    EXPECT_EQ(merge_info->parents[0], renamed);
    auto merge_files = load_commit_files(repo.path(), *merge_info);
    ASSERT_TRUE(merge_files.ok());
    // The rename and the change of a.txt are already in the first parent and don't show up.
    // Against the second parent they would be listed and side.txt would not.
    EXPECT_EQ(*merge_files, (std::vector<ChangedFile>{{"side.txt", std::nullopt, 'A'}}));
}

// The id has the full 40 hex digits, so it is well formed and fails only because no such object
// exists. The wording belongs to git, hence the check for any text at all.
TEST(CommitDetails, UnknownRevisionIsGitsError) {
    GitRepo repo;
    repo.commit("base");
    auto info = load_commit_info(repo.path(), "0123456789012345678901234567890123456789");
    ASSERT_FALSE(info.ok());
    EXPECT_FALSE(info.error().empty());
}

// f.txt ends up with three contents: "one" in HEAD, "staged" added in the index and "unstaged"
// added on disk. Each diff must compare exactly its own pair.
TEST(WorkingCopyDiffs, StagedAndUnstaged) {
    GitRepo repo;
    std::string body;
    for (int i = 0; i < 20; ++i) body += "row " + std::to_string(i) + "\n";
    repo.commit("base", {{"f.txt", "one\n"}, {"old.txt", body}});
    repo.write("f.txt", "one\nstaged\n");
    repo.git({"add", "f.txt"});
    // This write has to come after the add; otherwise the index would take up both lines and
    // nothing would be left unstaged.
    repo.write("f.txt", "one\nstaged\nunstaged\n");
    repo.git({"mv", "old.txt", "new.txt"});

    // HEAD against the index ends in "staged". If the file on disk were read instead, the last
    // line would be "unstaged".
    auto staged = diff_staged_file(repo.path(), entry("f.txt", 'M', 'M'), {});
    ASSERT_TRUE(staged.ok());
    EXPECT_EQ(staged->hunks[0].lines.back().text, "staged");
    // Here the index is the old side, so "staged" is context and only "unstaged" is added.
    auto unstaged = diff_worktree_file(repo.path(), entry("f.txt", 'M', 'M'), {});
    ASSERT_TRUE(unstaged.ok());
    EXPECT_EQ(unstaged->hunks[0].lines.back().text, "unstaged");
    EXPECT_EQ(unstaged->hunks[0].lines.back().kind, DiffLineKind::Added);

    // The entry names the old path too. Limited to new.txt alone, git doesn't see the deletion of
    // old.txt and prints a new file without any "rename from" line.
    auto rename = diff_staged_file(repo.path(), entry("new.txt", 'R', ' ', "old.txt"), {});
    ASSERT_TRUE(rename.ok());
    bool seen = false;
    for (const auto& line : rename->header) seen = seen || line == "rename from old.txt";
    EXPECT_TRUE(seen);
}

// A conflicted file, after a merge and after a stash applied over a change of the same line,
// shows its markers and both sides as lines against HEAD.
TEST(WorkingCopyDiffs, ConflictedFilesShowTheirMarkers) {
    // The lambdas below capture nothing, so they convert to plain function pointers; each gets the
    // fresh repository of its case.
    struct Case {
        const char* name;
        void (*make_conflict)(GitRepo&);
        // HEAD's own version of the line is left out of these lists: in a diff against HEAD it is
        // unchanged and therefore context, between the first marker and the "=======".
        std::vector<std::string> added;  // in order
    };
    const Case cases[] = {
        {"merge",
         [](GitRepo& repo) {
             // HEAD~1 is the "base" commit, so both branches change line two of the same ancestor,
             // which is what makes the merge conflict.
             repo.checkout_new("side", "HEAD~1");
             repo.commit("side", {{"f.txt", "one\ntwo from side\nthree\n"}});
             repo.checkout("main");
             // git exits with an error when a merge stops on a conflict, so failure is the wanted
             // result here.
             EXPECT_FALSE(repo.try_git({"merge", "side"}));
         },
         {"<<<<<<< HEAD", "=======", "two from side", ">>>>>>> side"}},
        {"stash apply",
         [](GitRepo& repo) {
             repo.write("f.txt", "one\ntwo stashed\nthree\n");
             // Pushing the stash also sets f.txt back to HEAD. The next commit then changes the
             // same line, and applying the stash collides with it.
             repo.git({"stash", "push"});
             repo.commit("again", {{"f.txt", "one\ntwo again\nthree\n"}});
             EXPECT_FALSE(repo.try_git({"stash", "apply"}));
         },
         {"<<<<<<< Updated upstream", "=======", "two stashed", ">>>>>>> Stashed changes"}},
    };
    for (const auto& c : cases) {
        GitRepo repo;
        repo.commit("base", {{"f.txt", "one\ntwo\nthree\n"}});
        repo.commit("main", {{"f.txt", "one\ntwo from main\nthree\n"}});
        c.make_conflict(repo);
        auto status = load_status(repo.path());
        ASSERT_TRUE(status.ok()) << c.name;
        // The conflicted file must come as one entry, and front() below needs the list to hold
        // something.
        ASSERT_EQ(status->size(), 1u) << c.name;
        ASSERT_TRUE(is_conflicted(status->front())) << c.name;

        // The entry comes from load_status and isn't made by hand, so this also covers how the two
        // functions fit together.
        auto diff = diff_worktree_file(repo.path(), status->front(), {});
        ASSERT_TRUE(diff.ok()) << c.name << ": " << diff.error();
        ASSERT_EQ(diff->hunks.size(), 1u) << c.name;
        std::vector<std::string> added;
        for (const auto& line : diff->hunks[0].lines)
            if (line.kind == DiffLineKind::Added) added.push_back(line.text);
        EXPECT_EQ(added, c.added) << c.name;
    }
}

// An untracked file has no old side: the diff has no header, and its lines, if any, form one hunk
// that starts at 0 in the old file and 1 in the new one.
TEST(WorkingCopyDiffs, UntrackedFiles) {
    GitRepo repo;
    repo.commit("base");
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string content;
        bool binary;
        bool truncated;
        // A last line without a newline counts as well: "a\nb\nc" gives 3, while "a\r\nb\r\n"
        // gives 2.
        std::size_t lines;
    };
    // The NUL is the last of the first 8000 bytes and still makes the file binary. The next string
    // has it one byte later, at index 8000, and stays text with a single line.
    std::string nul_at_7999(8000, 'x');
    nul_at_7999[7999] = '\0';
    std::string nul_at_8000(8001, 'x');
    nul_at_8000[8000] = '\0';
    std::string many;
    for (int i = 0; i < 25000; ++i) many += "l\n";
    // A file of exactly this size is still read, as one line because it has no newline. With one
    // more byte the diff is marked truncated and holds no lines; of these cases only that one sets
    // the flag.
    std::string limit(UNTRACKED_FILE_LIMIT, 'y');
    const Case cases[] = {
        {"empty", "", false, false, 0},
        {"three", "a\nb\nc", false, false, 3},
        {"crlf", "a\r\nb\r\n", false, false, 2},
        {"nul at 7999", nul_at_7999, true, false, 0},
        {"nul at 8000", nul_at_8000, false, false, 1},
        {"25000 lines", many, false, false, DIFF_LINE_LIMIT},
        {"at the limit", limit, false, false, 1},
        {"above the limit", limit + "y", false, true, 0},
    };
    for (const auto& c : cases) {
        // All cases share one repository, so each gets its own file name, with spaces in it.
        std::string path = std::string("new ") + c.name + ".txt";
        repo.write(path, c.content);
        auto diff = diff_worktree_file(repo.path(), entry(path, '?', '?'), {});
        ASSERT_TRUE(diff.ok()) << c.name << ": " << diff.error();
        EXPECT_EQ(diff->binary, c.binary) << c.name;
        EXPECT_EQ(diff->truncated, c.truncated) << c.name;
        EXPECT_FALSE(diff->lossy) << c.name;
        EXPECT_TRUE(diff->header.empty()) << c.name;
        // A diff without hunks counts as zero lines, as for empty, binary and oversized files.
        std::size_t count = diff->hunks.empty() ? 0 : diff->hunks[0].lines.size();
        EXPECT_EQ(count, c.lines) << c.name;
        if (count > 0) {
            EXPECT_EQ(diff->hunks[0].old_start, 0u);
            EXPECT_EQ(diff->hunks[0].new_start, 1u);
            EXPECT_EQ(diff->hunks[0].lines.back().new_line, count) << c.name;
        }
    }

    // Reads the file that the "crlf" case left behind. The carriage return is dropped here,
    // whereas a diff printed by git keeps it in the text.
    auto crlf = diff_worktree_file(repo.path(), entry("new crlf.txt", '?', '?'), {});
    EXPECT_EQ(crlf->hunks[0].lines[0].text, "a");

    // A lone E9 byte is not valid UTF-8 and turns into U+FFFD, whose bytes are EF BF BD. For an
    // untracked file this doesn't set lossy.
    repo.write("latin1.txt", "caf\xE9\n");
    auto latin1 = diff_worktree_file(repo.path(), entry("latin1.txt", '?', '?'), {});
    ASSERT_TRUE(latin1.ok());
    EXPECT_EQ(latin1->hunks[0].lines[0].text, "caf\xEF\xBF\xBD");
    EXPECT_FALSE(latin1->lossy);

    // A link shows its target, never the file it points to.
    repo.write("secret.txt", "do not show\n");
    fs::create_symlink("secret.txt", repo / "link");
    auto link = diff_worktree_file(repo.path(), entry("link", '?', '?'), {});
    ASSERT_TRUE(link.ok()) << link.error();
    ASSERT_EQ(link->hunks.size(), 1u);
    ASSERT_EQ(link->hunks[0].lines.size(), 1u);
    EXPECT_EQ(link->hunks[0].lines[0].text, "secret.txt");

    // A directory can't be read as a file. Only the "(os error " part is compared, because the
    // number and the wording differ between systems.
    fs::create_directories(repo / "folder");
    auto folder = diff_worktree_file(repo.path(), entry("folder", '?', '?'), {});
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().find("(os error "), std::string::npos) << folder.error();

    // Stands for a file deleted after the status was read: the entry exists, the file does not.
    auto gone = diff_worktree_file(repo.path(), entry("vanished.txt", '?', '?'), {});
    ASSERT_FALSE(gone.ok());
    EXPECT_NE(gone.error().find("(os error "), std::string::npos) << gone.error();
}

}  // namespace
}  // namespace quorvane
