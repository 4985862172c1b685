// Argument builders as tables of inputs and the argument vectors they give.
#include "engine/args.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"

namespace quorvane {
namespace {

using V = ArgVector;
using L = CommandList;

// Pins the exact words and order of the vectors that the builders return, with no git process
// involved. Most tests are tables of named rows, so a mismatch says which case broke. Later tests
// cover the pure checks and helpers behind the forms: branch names, path arguments and suggested
// worktree folders. Staging and the folder helpers look at the disk, so those tests build a
// temporary folder first.
TEST(Args, SmallBuilders) {
    struct Case {
        const char* name;
        V actual;
        V expected;
    };
    // Typed text is trimmed: "  -work in progress \n" becomes "-work in progress", and a message
    // or author of blanks alone leaves its option out. After -m that text is the option's value,
    // so the leading "-" does no harm. Fetching without tags says --no-tags outright, so git
    // doesn't bring along tags on its own. Without HEAD, unstaging turns from reset into rm
    // --cached.
    const Case cases[] = {
        {"pathspec", build_pathspec_command({"add", "-f"}, {"-rf", "a b"}), {"add", "-f", "--", "-rf", "a b"}},
        {"pathspec without paths", build_pathspec_command({"reset"}, {}), {"reset", "--"}},
        {"stash apply", build_stash_apply_args("stash@{1}", false, false), {"stash", "apply", "stash@{1}"}},
        {"stash pop index", build_stash_apply_args("stash@{0}", true, true), {"stash", "pop", "--index", "stash@{0}"}},
        {"stash push plain", build_stash_push_args("   ", false, false), {"stash", "push"}},
        {"stash push all",
         build_stash_push_args("  -work in progress \n", true, true),
         {"stash", "push", "--keep-index", "--include-untracked", "-m", "-work in progress"}},
        {"merge defaults", build_merge_args("feature", true, false, false), {"merge", "--", "feature"}},
        {"merge options", build_merge_args("-evil", false, true, true),
         {"merge", "--no-commit", "--no-ff", "--log", "--", "-evil"}},
        {"fetch", build_fetch_args("origin", true, false), {"fetch", "--progress", "--prune", "--no-tags", "--", "origin"}},
        {"fetch tags", build_fetch_args("-x", false, true), {"fetch", "--progress", "--tags", "--", "-x"}},
        {"unstage", build_unstage_args({"a", "-b"}, true), {"reset", "-q", "--", "a", "-b"}},
        {"unstage without HEAD", build_unstage_args({"a"}, false), {"rm", "-q", "--cached", "-f", "-r", "--", "a"}},
        {"commit plain", build_commit_args({"/repo/.git/QUORVANE_COMMIT_MSG", "  ", false, false, false}),
         {"commit", "-q", "-F", "/repo/.git/QUORVANE_COMMIT_MSG"}},
        {"commit all", build_commit_args({"/m", " Ana <ana@example.org> ", true, true, true}),
         {"commit", "-q", "--amend", "--no-verify", "--signoff", "--author", "Ana <ana@example.org>", "-F", "/m"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Args, BranchCommands) {
    struct Case {
        const char* name;
        V actual;
        V expected;
    };
    // The place of "--" depends on the command. branch has it before the names; checkout has it
    // last, which makes the word before it a revision and not a file. A remote branch is split at
    // the first slash: "origin/feature/x" gives the remote origin and the branch feature/x.
    // Tracking names the full ref refs/remotes/..., so that word never begins with "-".
    const Case cases[] = {
        {"create and switch", build_create_branch_args("feature/x", "release-2", true),
         {"checkout", "-b", "feature/x", "release-2"}},
        {"create only", build_create_branch_args("topic", std::nullopt, false), {"branch", "topic"}},
        {"delete", build_delete_branch_args("-x", false), {"branch", "-d", "--", "-x"}},
        {"delete forced", build_delete_branch_args("old", true), {"branch", "-D", "--", "old"}},
        {"delete on the server", *build_delete_remote_branch_args("origin/feature/x"),
         {"push", "--progress", "--delete", "--", "origin", "refs/heads/feature/x"}},
        {"delete an option-like name on the server", *build_delete_remote_branch_args("-r/--upload-pack=x"),
         {"push", "--progress", "--delete", "--", "-r", "refs/heads/--upload-pack=x"}},
        {"rename", build_rename_branch_args("-x", "fixed"), {"branch", "-m", "--", "-x", "fixed"}},
        {"track", build_track_remote_branch_args("up", "origin/--upload-pack=x", true),
         {"checkout", "-b", "up", "--track", "refs/remotes/origin/--upload-pack=x", "--"}},
        {"no track", build_track_remote_branch_args("x", "-r/x", false),
         {"checkout", "-b", "x", "--no-track", "refs/remotes/-r/x", "--"}},
        {"checkout", build_checkout_args("v1.0", false), {"checkout", "v1.0", "--"}},
        {"checkout forced", build_checkout_args("abc1234", true), {"checkout", "--force", "abc1234", "--"}},
        {"rebase", build_rebase_args("origin/main"), {"rebase", "origin/main"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // Without a slash there is no remote to push to, so there is no vector. The rows above may
    // dereference the result only because their names have one.
    EXPECT_FALSE(build_delete_remote_branch_args("no-slash").has_value());
}

TEST(Args, FetchCommandsOnePerRemote) {
    // Every remote gets a command of its own with the same options, in the order given.
    EXPECT_EQ(build_fetch_commands({"origin", "upstream"}, false, true),
              (L{{"fetch", "--progress", "--tags", "--", "origin"}, {"fetch", "--progress", "--tags", "--", "upstream"}}));
    // No remotes means no command; a fetch that names none would go to git's default remote.
    EXPECT_TRUE(build_fetch_commands({}, true, true).empty());
}

TEST(Args, Pull) {
    struct Case {
        PullOptions options;
        V expected;
    };
    // The last option is rebase. The third row repeats the first three values of the second, yet
    // its vector has no --no-commit, --log or --no-ff, as those belong to a merge. --no-rebase is
    // written out so that the user's pull.rebase setting doesn't decide.
    const Case cases[] = {
        {{true, false, false, false}, {"pull", "--progress", "--no-rebase", "--", "origin", "refs/heads/main"}},
        {{false, true, true, false},
         {"pull", "--progress", "--no-rebase", "--no-commit", "--log", "--no-ff", "--", "origin", "refs/heads/main"}},
        {{false, true, true, true}, {"pull", "--progress", "--rebase", "--", "origin", "refs/heads/main"}},
    };
    for (const auto& c : cases) {
        auto args = build_pull_args("origin", "main", c.options);
        // Has to stop the test here, because the next line dereferences the result.
        ASSERT_TRUE(args.ok());
        EXPECT_EQ(*args, c.expected);
    }
    // A branch may begin with "-", since the refs/heads/ prefix keeps the word from looking like
    // an option. The remote has no such prefix and is refused below.
    auto dashed_branch = build_pull_args("origin", "-x", {});
    ASSERT_TRUE(dashed_branch.ok());
    EXPECT_EQ(dashed_branch->back(), "refs/heads/-x");
    EXPECT_FALSE(build_pull_args("--upload-pack=touch pwned", "main", {}).ok());
}

TEST(Args, WorktreeAdd) {
    // An existing branch needs one command, and the blanks around the typed folder are dropped.
    EXPECT_EQ(build_worktree_add_commands("feature", "  /work/app-feature ", false),
              (L{{"worktree", "add", "--", "/work/app-feature", "feature"}}));
    // A new branch needs two: the worktree is added detached, then -C enters that folder, which
    // has to exist by then, and switch creates the branch there.
    EXPECT_EQ(build_worktree_add_commands("-new", "/work/x", true),
              (L{{"worktree", "add", "--detach", "--", "/work/x"}, {"-C", "/work/x", "switch", "-c", "-new"}}));
}

TEST(Args, Push) {
    // The values are the local branch, the target with empty meaning the same name, whether it is
    // sent, whether it has an upstream, and what happens to that upstream.
    PushBranchItem set_up{"feature", "", true, false, UpstreamTracking::Set};
    PushBranchItem plain{"main", "trunk", true, true, UpstreamTracking::Leave};
    PushBranchItem unsent{"old", "", false, true, UpstreamTracking::Leave};
    PushBranchItem remove_same_name{"topic", "", true, true, UpstreamTracking::Remove};
    // Not sent, but its upstream still goes: it adds no refspec and does add a config command.
    PushBranchItem remove_not_sent{"gone", "other", false, true, UpstreamTracking::Remove};
    // Sent, but with no upstream to remove, so no config command follows; unsetting an absent key
    // would fail.
    PushBranchItem remove_without_upstream{"local", "", true, false, UpstreamTracking::Remove};

    // The flag picks the branches that set an upstream, and false picks the others. "old" is in
    // neither list because it isn't sent.
    EXPECT_EQ(build_push_refspecs({set_up, plain, unsent}, true), (std::vector<std::string>{"refs/heads/feature:refs/heads/feature"}));
    EXPECT_EQ(build_push_refspecs({set_up, plain, unsent}, false), (std::vector<std::string>{"refs/heads/main:refs/heads/trunk"}));

    // --set-upstream holds for a whole push, so the branches are split into two commands. The one
    // that sets upstreams comes first even though plain was listed first.
    EXPECT_EQ(build_push_commands("origin", {plain, set_up}, true, true),
              (L{{"push", "--progress", "--porcelain", "--force-with-lease", "--tags", "--set-upstream", "--", "origin",
                  "refs/heads/feature:refs/heads/feature"},
                 {"push", "--progress", "--porcelain", "--force-with-lease", "--tags", "--", "origin",
                  "refs/heads/main:refs/heads/trunk"}}));

    // Removing the upstream unsets it, also when the target is the branch's own name.
    EXPECT_EQ(build_push_commands("-r", {remove_same_name, remove_not_sent, remove_without_upstream}, false, false),
              (L{{"push", "--progress", "--porcelain", "--", "-r", "refs/heads/topic:refs/heads/topic",
                  "refs/heads/local:refs/heads/local"},
                 {"config", "--local", "--unset", "branch.topic.merge"},
                 {"config", "--local", "--unset", "branch.gone.merge"}}));

    // Nothing to send and nothing to unset gives no command. A push without refspecs would leave
    // the choice of branches to git's settings.
    EXPECT_TRUE(build_push_commands("origin", {unsent}, false, false).empty());
}

TEST(Args, StageSplitsByExistence) {
    testing::TempDir dir;
    dir.write("modified.txt", "x");
    dir.write("sub dir/ä.txt", "x");
    // The link exists although its target doesn't. Git tracks the link itself, so it has to land
    // in the add list; a check that followed the link would stage it as deleted.
    std::filesystem::create_directory_symlink(dir / "missing-target", dir / "dangling");
    using std::string_literals::operator""s;
    // Paths are split by whether they exist, keep their order within each group and end in a NUL
    // byte. The s suffix keeps those bytes, where a plain literal would be cut at the first one.
    const std::vector<PathsCommand> expected = {
        {{"add", "-f", "--pathspec-from-file=-", "--pathspec-file-nul"}, "modified.txt\0dangling\0sub dir/ä.txt\0"s},
        {{"rm", "--cached", "-f", "-q", "--pathspec-from-file=-", "--pathspec-file-nul"}, "deleted.txt\0-gone\0"s}};
    EXPECT_EQ(build_stage_commands(dir.path(), {"deleted.txt", "modified.txt", "dangling", "sub dir/ä.txt", "-gone"}),
              expected);
    EXPECT_TRUE(build_stage_commands(dir.path(), {}).empty());

    // Unstaging reads its paths the same way; without paths nothing is run, as git would then
    // unstage everything.
    EXPECT_EQ(build_unstage_command({"a", "-b"}, true),
              (PathsCommand{{"reset", "-q", "--pathspec-from-file=-", "--pathspec-file-nul"}, "a\0-b\0"s}));
    // Without HEAD the same input goes to rm --cached in place of reset.
    EXPECT_EQ(build_unstage_command({"a"}, false),
              (PathsCommand{{"rm", "-q", "--cached", "-f", "-r", "--pathspec-from-file=-", "--pathspec-file-nul"},
                            "a\0"s}));
    EXPECT_FALSE(build_unstage_command({}, true));
}

TEST(Args, BranchNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Several rules look at position: ".lock" is refused only at the end of a name, so "a.lockx"
    // passes, and a dot is fine inside "v1.2" but not first or last. Letters outside ASCII are
    // accepted, while white space and control characters there are not.
    const Case cases[] = {
        {"feature/login", true}, {"correção-ä", true}, {"v1.2", true}, {"a.lockx", true},
        {"", false}, {"-x", false}, {".hidden", false}, {"/abs", false}, {"ends.", false},
        {"ends/", false}, {"x.lock", false}, {"a..b", false}, {"a//b", false}, {"a@{b", false},
        {"a b", false}, {"a:b", false}, {"a~1", false}, {"a^", false}, {"a?", false}, {"a*", false},
        {"a[b", false}, {"a\\b", false}, {"tab\there", false}, {"del\x7f", false},
        {"nbsp\xC2\xA0", false},      // U+00A0 is white space
        {"c1\xC2\x85", false},         // U+0085 is a control character
        {"ideo\xE3\x80\x80", false},   // U+3000 is white space
        {"@", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_branch_name(c.name), c.valid) << c.name;
    // Answers the other way round from is_valid_branch_name: a true result means that a character
    // was refused.
    EXPECT_FALSE(check_ref_name_chars("feature/ä"));
    EXPECT_TRUE(check_ref_name_chars("a b"));
}

TEST(Args, PathArguments) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The literal with \xA8 is split in two because a hex escape takes as many digits as follow,
    // and "b" is one. Its bytes are U+2028, a line separator, which is refused like a line feed.
    const Case cases[] = {
        {"C:\\repos\\app", true}, {"/home/ana/app", true}, {"ä/ö", true}, {"", false}, {"-C", false},
        {"a b", false}, {"a\tb", false}, {"a\nb", false}, {"a\xE2\x80\xA8" "b", false}, {"a\x01", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_path_argument(c.text), c.valid) << c.text;
}

TEST(Args, FolderFreeAndSuggestion) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "app");
    // A folder is free when it doesn't exist or is empty; one with content isn't, and neither is a
    // plain file of that name.
    EXPECT_TRUE(is_folder_free(dir / "nothing"));
    std::filesystem::create_directories(dir / "empty");
    EXPECT_TRUE(is_folder_free(dir / "empty"));
    dir.write("full/x", "");
    EXPECT_FALSE(is_folder_free(dir / "full"));
    dir.write("file", "");
    EXPECT_FALSE(is_folder_free(dir / "file"));

    // Each unsafe character becomes one "-", six here, and the space stays.
    EXPECT_EQ(replace_folder_unsafe_chars("a/b\\c<d>e\"f|g h"), "a-b-c-d-e-f-g h");
    // The suggestion lies beside the repository, named after its folder and the branch, with the
    // branch's slash replaced.
    EXPECT_EQ(suggest_worktree_folder(dir / "app", "feature/login"), dir / "app-feature-login");
    // A trailing separator mustn't leave the folder name empty; the result is the same as without
    // it.
    EXPECT_EQ(suggest_worktree_folder((dir / "app").string() + "/", "x"), dir / "app-x");
    std::filesystem::create_directories(dir / "app-feature-login");
    // The folder exists now but is empty and so still free, which is why no number is added.
    EXPECT_EQ(suggest_worktree_folder(dir / "app", "feature/login"), dir / "app-feature-login");
    dir.write("app-feature-login/x", "");
    dir.write("app-feature-login-2", "a file");
    // The plain name now has content and "-2" is taken by a file, so counting goes on to 3.
    EXPECT_EQ(suggest_worktree_folder(dir / "app", "feature/login"), dir / "app-feature-login-3");
    // The root has no folder name to build on, so a fixed word takes its place.
    EXPECT_EQ(suggest_worktree_folder("/", "b").filename(), "repositorio-b");
}

}  // namespace
}  // namespace quorvane
