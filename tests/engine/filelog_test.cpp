// The history of one file against real repositories.
#include "engine/filelog.h"

#include <gtest/gtest.h>

#include "fixtures/git_repo.h"
#include "engine/runner.h"

namespace quorvane {
namespace {

using testing::GitRepo;

// Of the five commits one touches only other.txt and must not appear. The other four span a
// rename, so the same query is run without and with following.
TEST(FileLog, StatusesNewestFirstAndRenamesFollowed) {
    GitRepo repo;
    std::string body;
    for (int i = 0; i < 20; ++i) body += "text " + std::to_string(i) + "\n";
    std::string created = repo.commit("create", {{"old name.txt", body}, {"other.txt", "o\n"}});
    repo.commit("unrelated", {{"other.txt", "o2\n"}});
    // The tab in the subject must not be mistaken for a separator between fields.
    std::string changed = repo.commit("change\twith tab", {{"old name.txt", body + "1\n"}});
    repo.remove("old name.txt");
    std::string renamed = repo.commit("rename", {{"new ä.txt", body + "1\n"}});
    std::string last = repo.commit("edit", {{"new ä.txt", body + "1\n2\n"}});

    // Without following, the history ends at the rename commit, where the new name first appears;
    // it therefore has status 'A' and not 'R'.
    auto plain = load_file_log(repo.path(), "new ä.txt", false);
    ASSERT_TRUE(plain.ok()) << plain.error();
    ASSERT_EQ(plain->size(), 2u);
    EXPECT_EQ((*plain)[0].commit.id, last);
    EXPECT_EQ((*plain)[0].status, 'M');
    EXPECT_EQ((*plain)[1].status, 'A');

    auto followed = load_file_log(repo.path(), "new ä.txt", true);
    ASSERT_TRUE(followed.ok()) << followed.error();
    ASSERT_EQ(followed->size(), 4u);
    EXPECT_EQ((*followed)[0].commit.id, last);
    EXPECT_EQ((*followed)[1].commit.id, renamed);
    EXPECT_EQ((*followed)[1].status, 'R');
    // Each entry has the name the file bore in that commit. The rename holds both names, older
    // entries have the old one as path and no old_path.
    EXPECT_EQ((*followed)[1].old_path, "old name.txt");
    EXPECT_EQ((*followed)[1].path, "new ä.txt");
    EXPECT_EQ((*followed)[2].commit.id, changed);
    EXPECT_EQ((*followed)[2].commit.subject, "change\twith tab");
    EXPECT_EQ((*followed)[2].path, "old name.txt");
    EXPECT_FALSE((*followed)[2].old_path);
    EXPECT_EQ((*followed)[3].commit.id, created);
    EXPECT_EQ((*followed)[3].status, 'A');
}

// git quotes a name with a double quote, a backslash or a control character; the entries hold
// the names themselves, which the later queries of that file need.
TEST(FileLog, NamesThatGitQuotesAreReadBack) {
    GitRepo repo;
    const std::string first = "say \"hi\" \\ ä.txt";
    // "\there" is a tab followed by "here", and the hex escape ends at the dot, so the name holds
    // two control characters.
    const std::string second = "tab\there\x01.txt";
    repo.commit("create", {{first, "a\nb\nc\nd\n"}});
    repo.remove(first);
    // One short line more leaves 8 of 10 bytes in common, enough for git to see a rename.
    repo.commit("rename", {{second, "a\nb\nc\nd\ne\n"}});

    auto log = load_file_log(repo.path(), second, true);
    ASSERT_TRUE(log.ok()) << log.error();
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0].status, 'R');
    EXPECT_EQ((*log)[0].path, second);
    EXPECT_EQ((*log)[0].old_path, first);
    EXPECT_EQ((*log)[1].path, first);
}

TEST(FileLog, LimitAndErrors) {
    GitRepo repo;
    // 505 commits of f.txt in one fast-import stream.
    std::string stream;
    // Each commit writes another number, so each one changes f.txt and belongs to its history.
    // Later commits on the same branch take the previous one as their parent.
    for (int i = 0; i < 505; ++i) {
        std::string content = std::to_string(i) + "\n";
        stream += "commit refs/heads/main\ncommitter T <t@example.com> " + std::to_string(1700000000 + i) +
                  " +0000\ndata 2\nc\n";
        // fast-import reads exactly as many bytes as "data" announces, so the length has to match:
        // "100\n" is 4.
        stream += "M 100644 inline f.txt\ndata " + std::to_string(content.size()) + "\n" + content + "\n";
    }
    GitCommand import = build_git_command(repo.path());
    import.arguments.insert(import.arguments.end(), {"fast-import", "--quiet"});
    import.stdin_mode = platform::StdioMode::Pipe;
    auto imported = platform::run_process(import, stream);
    // Starting git can fail, or git can exit with an error; the message takes the text from
    // whichever happened.
    ASSERT_TRUE(imported.ok() && imported->exit_code == 0) << (imported.ok() ? imported->stderr_bytes : imported.error());
    auto log = load_file_log(repo.path(), "f.txt", false);
    ASSERT_TRUE(log.ok());
    // The list is cut at the limit and this is no error.
    EXPECT_EQ(log->size(), FILE_LOG_LIMIT);

    // In a valid repository an unknown path is simply a file without history; only the directory
    // without a repository below is a failure.
    auto none = load_file_log(repo.path(), "no-such-file", false);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());

    testing::TempDir outside;
    auto failed = load_file_log(outside.path(), "f.txt", false);
    EXPECT_FALSE(failed.ok());
}

}  // namespace
}  // namespace quorvane
