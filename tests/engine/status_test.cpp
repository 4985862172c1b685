#include "engine/status.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/git_repo.h"

namespace quorvane {

void PrintTo(const StatusEntry& e, std::ostream* os) {
    *os << "{" << char(e.index_status) << char(e.worktree_status) << " \"" << e.path << "\" from "
        << (e.orig_path ? "\"" + *e.orig_path + "\"" : "none") << "}";
}

namespace {

using testing::GitRepo;

TEST(LoadStatus, ListsChangesWithRenamesAndUnusualNames) {
    GitRepo repo;
    repo.commit("one", {{"old.txt", "content\n"}, {"kept.txt", "a\n"}});
    repo.git({"mv", "old.txt", "new.txt"});
    repo.write("kept.txt", "b\n");
    repo.write("with space 'quote\" ação\nline.txt", "x");
    repo.write("dir/untracked.txt", "y");

    auto status = load_status(repo.path());
    ASSERT_TRUE(status) << status.error();
    std::vector<StatusEntry> expected = {
        {"kept.txt", std::nullopt, U' ', U'M'},
        {"new.txt", "old.txt", U'R', U' '},
        {"dir/untracked.txt", std::nullopt, U'?', U'?'},
        {"with space 'quote\" ação\nline.txt", std::nullopt, U'?', U'?'},
    };
    EXPECT_EQ(*status, expected);
}

TEST(LoadStatus, FailsOutsideARepository) {
    testing::TempDir outside;
    auto status = load_status(outside.path());
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().find("not a git repository"), std::string::npos);
}

TEST(ParseStatusRecords, TakesTheSourceOfRenamesAndSkipsOtherRecords) {
    using namespace std::string_literals;
    auto entries = parse_status_records("R  new.txt\0old.txt\0 M a\0xx\0??  \0C  copy"s);
    std::vector<StatusEntry> expected = {
        {"new.txt", "old.txt", U'R', U' '},
        {"a", std::nullopt, U' ', U'M'},
        {" ", std::nullopt, U'?', U'?'},
        {"copy", std::nullopt, U'C', U' '},  // no record follows: no source
    };
    EXPECT_EQ(entries, expected);
    // An empty source record (here the one after the final NUL) is taken as it is.
    auto empty_source = parse_status_records(" R b\0"s);
    ASSERT_EQ(empty_source.size(), 1u);
    EXPECT_EQ(empty_source[0].orig_path, "");
    // A damaged index can give a record without a path, with or without a source after it.
    EXPECT_EQ(parse_status_records(" M \0 M a\0R  \0old\0"s), (std::vector<StatusEntry>{{"a", std::nullopt, U' ', U'M'}}));
}

TEST(ReadOperationState, NamesTheOperationInProgress) {
    GitRepo repo;
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::None);
    repo.commit("base", {{"f.txt", "base\n"}});
    repo.checkout_new("topic");
    repo.commit("topic", {{"f.txt", "topic\n"}});
    repo.checkout("main");
    repo.commit("main", {{"f.txt", "main\n"}});
    ASSERT_FALSE(repo.try_git({"merge", "topic"}));
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::Merge);
    repo.git({"merge", "--abort"});

    ASSERT_FALSE(repo.try_git({"cherry-pick", "topic"}));
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::CherryPick);
    repo.git({"cherry-pick", "--abort"});

    ASSERT_FALSE(repo.try_git({"revert", "--no-edit", "HEAD~1"}));
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::Revert);
    repo.git({"revert", "--abort"});

    ASSERT_FALSE(repo.try_git({"rebase", "topic"}));
    // A stale MERGE_HEAD does not hide the rebase.
    std::ofstream(std::filesystem::path(repo.git_dir()) / "MERGE_HEAD") << repo.head() << "\n";
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::Rebase);
    repo.git({"rebase", "--abort"});

    testing::TempDir outside;
    EXPECT_EQ(read_operation_state(outside.path()), OperationState::None);
}

TEST(ReadMergeHeads, TakesOnlyFullObjectIds) {
    GitRepo repo;
    std::string head = repo.commit("one");
    EXPECT_TRUE(read_merge_heads(repo.path()).empty());
    std::string upper(64, 'A');
    std::ofstream(std::filesystem::path(repo.git_dir()) / "MERGE_HEAD")
        << "  " << head << "  \r\n\n--output=/tmp/quorvane-owned\n" << upper << "\nHEAD\n" << head.substr(0, 12) << "\n";
    EXPECT_EQ(read_merge_heads(repo.path()), (std::vector<std::string>{head, upper}));

    std::ofstream(std::filesystem::path(repo.git_dir()) / "MERGE_HEAD", std::ios::trunc) << head << "\n\xff\n";
    EXPECT_TRUE(read_merge_heads(repo.path()).empty());
}

TEST(ReadMergeMessage, DropsCommentLinesAndTrailingWhiteSpace) {
    GitRepo repo;
    repo.commit("one");
    EXPECT_EQ(read_merge_message(repo.path()), std::nullopt);
    auto file = std::filesystem::path(repo.git_dir()) / "MERGE_MSG";
    std::ofstream(file) << "Merge branch 'x'\n# comment\n\nbody\n#  Conflicts:\n#\tf.txt\n\n";
    EXPECT_EQ(read_merge_message(repo.path()), "Merge branch 'x'\n\nbody");
    std::ofstream(file, std::ios::trunc) << "caf\xe9\n";
    EXPECT_EQ(read_merge_message(repo.path()), std::nullopt);
    std::ofstream(file, std::ios::trunc) << "# only\n";
    EXPECT_EQ(read_merge_message(repo.path()), "");
}

TEST(StripCommentLines, KeepsEmptyLines) {
    EXPECT_EQ(strip_comment_lines("a\r\n#b\n\n c\n# d"), (std::vector<std::string>{"a", "", " c"}));
}

}  // namespace
}  // namespace quorvane
