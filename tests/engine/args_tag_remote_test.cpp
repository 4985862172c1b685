// The builders of the tag, reset, revert, remote and submodule forms, as tables, and their "--"
// forms run by real git with names that begin with "-".
#include <gtest/gtest.h>

#include "engine/args.h"
#include "engine/runner.h"
#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using V = ArgVector;
using L = CommandList;

// Checks the builders for tags, reset, revert, cherry-pick, remotes and submodules by exact
// comparison, then runs the tag and remote commands with real git. Several builders return a list
// of commands whose order matters, such as a tag made before it is pushed, or a remote renamed
// before its new name is used. In the real run two remote names share one bare repository, so a
// push through either can be read in the same place.
TEST(TagArgs, CreateAndDelete) {
    // Fixes the name as v1 and puts the message first, unlike TagForm, where the commit comes
    // before it. The defaults leave commit and remote unset: the tag goes on HEAD and isn't
    // pushed.
    auto form = [](std::optional<std::string> message, bool force, std::optional<std::string> commit = {},
                   std::optional<std::string> remote = {}) {
        return build_tag_create_commands(TagForm{"v1", std::move(commit), std::move(message), force, std::move(remote)});
    };
    struct Case {
        const char* name;
        L actual;
        L expected;
    };
    // No message gives a lightweight tag, while a blank one still gives an annotated tag with its
    // name as the message. Other text keeps its outer blanks. force reaches both commands, since a
    // server refuses to move an existing tag without it. Deleting works locally first, then with
    // one push for each remote.
    const Case cases[] = {
        {"blank message takes the name", form(" \t", false), {{"tag", "-a", "-m", "v1", "--", "v1"}}},
        {"message as typed", form(" Primeira ", false), {{"tag", "-a", "-m", " Primeira ", "--", "v1"}}},
        {"lightweight", form(std::nullopt, false), {{"tag", "--", "v1"}}},
        {"moved and sent", form("m", true, "abc123", "origin"),
         {{"tag", "-f", "-a", "-m", "m", "--", "v1", "abc123"},
          {"push", "--progress", "--force", "--", "origin", "refs/tags/v1"}}},
        {"sent", form(std::nullopt, false, std::nullopt, "-r"),
         {{"tag", "--", "v1"}, {"push", "--progress", "--", "-r", "refs/tags/v1"}}},
        {"delete here", build_tag_delete_commands("--x", {}), {{"tag", "-d", "--", "--x"}}},
        {"delete everywhere", build_tag_delete_commands("v1", {"origin", "backup"}),
         {{"tag", "-d", "--", "v1"},
          {"push", "--progress", "--delete", "--", "origin", "refs/tags/v1"},
          {"push", "--progress", "--delete", "--", "backup", "refs/tags/v1"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(TagArgs, CommitCommandsRefuseAnOption) {
    // There is no "--" before the commit, because git reset would take what follows it as paths.
    // That is why a commit that begins with "-" is refused further down instead of being passed
    // on.
    EXPECT_EQ(build_reset_args("abc", ResetMode::Soft).value(), (V{"reset", "-q", "--soft", "abc"}));
    EXPECT_EQ(build_reset_args("abc", ResetMode::Mixed).value(), (V{"reset", "-q", "--mixed", "abc"}));
    EXPECT_EQ(build_reset_args("abc", ResetMode::Hard).value(), (V{"reset", "-q", "--hard", "abc"}));
    EXPECT_EQ(build_pick_args("abc", false, false).value(), (V{"revert", "--no-edit", "abc"}));
    // The first flag marks a merge commit, for which git has to be told the parent to compare
    // with; "-m 1" is the first one. The second flag selects cherry-pick over revert, and
    // --no-edit then falls away, as cherry-pick opens no editor by default.
    EXPECT_EQ(build_pick_args("abc", true, false).value(), (V{"revert", "--no-edit", "-m", "1", "abc"}));
    EXPECT_EQ(build_pick_args("abc", true, true).value(), (V{"cherry-pick", "-m", "1", "abc"}));
    EXPECT_FALSE(build_reset_args("--hard", ResetMode::Soft).ok());
    EXPECT_FALSE(build_pick_args("-n", false, true).ok());
}

TEST(RemoteArgs, AddRenameAndAddress) {
    // No old name means a new remote. With an old name, a changed name gives a rename and a given
    // address gives a set-url.
    EXPECT_EQ(build_remote_commands(std::nullopt, "origin", "/srv/r.git"),
              (L{{"remote", "add", "--", "origin", "/srv/r.git"}}));
    EXPECT_EQ(build_remote_commands("origin", "origin", "/srv/r.git"),
              (L{{"remote", "set-url", "--", "origin", "/srv/r.git"}}));
    // The rename has to run first, because set-url already uses the new name.
    EXPECT_EQ(build_remote_commands("-old", "new", "u"),
              (L{{"remote", "rename", "--", "-old", "new"}, {"remote", "set-url", "--", "new", "u"}}));
    EXPECT_EQ(build_remote_commands("old", "new", std::nullopt), (L{{"remote", "rename", "--", "old", "new"}}));
    // Same name and no address leaves nothing to change, so nothing is run.
    EXPECT_TRUE(build_remote_commands("same", "same", std::nullopt).empty());
    EXPECT_EQ(build_submodule_add_args(" ../lib.git ", " libs/lib "),
              (V{"submodule", "add", "--", "../lib.git", "libs/lib"}));
}

// Runs the commands in order and stops at the first failure, since a later one may need the result
// of an earlier one. The assertion leaves only this helper, not the calling test.
void run_all(const std::filesystem::path& folder, const CommandList& commands) {
    for (const auto& args : commands) {
        auto result = run_git(folder, args);
        ASSERT_TRUE(result.ok()) << args.front() << ": " << result.error();
    }
}

TEST(TagArgsWithGit, OptionLikeNamesStayNames) {
    GitRepo repo;
    repo.commit("base");
    GitRepo& bare = repo.add_bare_remote("origin");
    // Gives the bare repository a commit; without one its HEAD would resolve to nothing and the
    // update-ref below would fail.
    repo.push("origin", "main");
    repo.git({"remote", "add", "--", "-mirror", bare.path().string()});
    // A tag that only a fetch can bring: git refuses to make one named like this locally.
    bare.git({"update-ref", "refs/tags/--upload-pack=x", "HEAD"});
    repo.git({"fetch", "--tags", "origin"});
    // Fatal, because the deletion below proves nothing unless the tag has arrived.
    ASSERT_EQ(repo.git_line({"tag", "--list"}), "--upload-pack=x");

    run_all(repo.path(), build_tag_delete_commands("--upload-pack=x", {"origin"}));
    EXPECT_EQ(repo.git_line({"tag", "--list"}), "");
    EXPECT_EQ(bare.git_line({"tag", "--list"}), "");

    run_all(repo.path(), build_tag_create_commands(TagForm{"v1", std::nullopt, "", false, "-mirror"}));
    // The empty message still makes an annotated tag, so the object type is "tag"; a lightweight
    // one would show "commit".
    EXPECT_EQ(bare.git_line({"for-each-ref", "--format=%(objecttype) %(refname)", "refs/tags"}), "tag refs/tags/v1");

    // The added "/" makes the address differ from the old one. A rename alone would keep the old
    // address, so the check below shows that set-url ran too.
    run_all(repo.path(), build_remote_commands("-mirror", "mirror", bare.path().string() + "/"));
    EXPECT_EQ(repo.git_line({"config", "remote.mirror.url"}), bare.path().string() + "/");
}

}  // namespace
}  // namespace quorvane
