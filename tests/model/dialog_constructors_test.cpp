/*
 * Checks the values that dialogs hold when they are opened. Most tests build a RepoRefs by hand,
 * wrap it in a tab with tab_with(), call a new_..._dialog() function and take the concrete dialog
 * out of the variant with as(). Since tab_with() takes the references by value, a test can change
 * its own RepoRefs and build another tab from it. The tests for ignore patterns, git flow,
 * repository settings and options also need git, and use a real repository or a temporary home
 * folder.
 */
#include "model/dialog_constructors.h"

#include <gtest/gtest.h>

#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/status_entry.h"
#include "fixtures/temp_dir.h"
#include "model/action.h"
#include "model/repo_tab.h"

namespace quorvane {
namespace {

using testing::GitRepo;

// The commit id matters where it is compared with head_commit, as in PushItems; the other tests
// leave the default "c1".
LocalBranch branch(std::string name, std::optional<std::string> upstream = std::nullopt, std::string commit = "c1") {
    LocalBranch b;
    b.name = std::move(name);
    b.upstream = std::move(upstream);
    b.commit_id = std::move(commit);
    return b;
}

Remote remote(const std::string& name) { return Remote{name, "https://example.com/" + name}; }

// A tab with a snapshot holding the given references.
RepoTab tab_with(RepoRefs refs, std::filesystem::path path = "/r") {
    RepoTab tab = new_repo_tab(path);
    // The snapshot has to exist before the references can be stored through it.
    tab.snapshot.emplace();
    tab.snapshot->refs = std::move(refs);
    return tab;
}

// Takes the expected kind of dialog out of the variant. std::get throws when another kind is held,
// so a constructor that returns the wrong dialog fails the test here.
template <class T>
T as(const Dialog& dialog) {
    return std::get<T>(dialog.kind);
}

TEST(DialogConstructors, DefaultRemote) {
    struct Case {
        const char* what;
        std::vector<Remote> remotes;
        std::optional<std::string> upstream;
        std::optional<std::string> preferred;
        std::string expected;
    };
    // The sources are tried in this order: the preferred name, the part of the upstream before the
    // slash, a remote called origin, the first remote, and last an empty string. The first two are
    // not looked up in the list: "mirror" and "origin" are returned although the tab does not have
    // them. "weird" has no slash, names no remote and falls through to origin.
    const Case cases[] = {
        {"preferred wins", {remote("origin")}, "origin/main", "mirror", "mirror"},
        {"upstream's remote, even unlisted", {remote("upstream")}, "origin/main", std::nullopt, "origin"},
        {"origin without upstream", {remote("backup"), remote("origin")}, std::nullopt, std::nullopt, "origin"},
        {"else the first", {remote("backup"), remote("mirror")}, std::nullopt, std::nullopt, "backup"},
        {"upstream without slash ignored", {remote("backup"), remote("origin")}, "weird", std::nullopt, "origin"},
        {"no remote", {}, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        RepoRefs refs;
        refs.remotes = c.remotes;
        refs.local_branches = {branch("main", c.upstream)};
        refs.head_branch = "main";
        EXPECT_EQ(choose_default_remote(tab_with(refs), c.preferred), c.expected) << c.what;
    }
    // Without a snapshot there are no remotes to choose from, but a preferred name still counts.
    EXPECT_EQ(choose_default_remote(new_repo_tab("/r"), std::nullopt), "");
    EXPECT_EQ(choose_default_remote(new_repo_tab("/r"), "x"), "x");
}

TEST(DialogConstructors, PullTakesTheUpstreamBranch) {
    RepoRefs refs;
    refs.remotes = {remote("origin")};
    // The branch name has a slash of its own: origin/feature/x has to be cut at the first one,
    // into origin and feature/x. Cutting at the last would ask for a branch called x.
    refs.local_branches = {branch("feature/x", "origin/feature/x"), branch("topic")};
    refs.head_branch = "feature/x";
    auto pull = as<Dialog::Pull>(new_pull_dialog(tab_with(refs), std::nullopt));
    EXPECT_EQ(pull.remote, "origin");
    EXPECT_EQ(pull.remote_branch, "feature/x");
    EXPECT_EQ(pull.local_branch, "feature/x");
    EXPECT_EQ(pull.commit_now, RememberedChoice::Unset);

    refs.head_branch = "topic";  // no upstream: the branch's own name
    pull = as<Dialog::Pull>(new_pull_dialog(tab_with(refs), std::nullopt));
    EXPECT_EQ(pull.remote_branch, "topic");
    EXPECT_EQ(pull.local_branch, "topic");

    refs.head_branch.reset();  // detached
    pull = as<Dialog::Pull>(new_pull_dialog(tab_with(refs), std::nullopt));
    EXPECT_EQ(pull.remote_branch, "");
    EXPECT_EQ(pull.local_branch, "");
}

TEST(DialogConstructors, PushItems) {
    RepoRefs refs;
    // A branch is ticked when its commit equals this one and it has a push target, on whichever
    // remote.
    refs.head_commit = "head";
    LocalBranch main = branch("main", "origin/main", "head");
    // The target is named trunk, unlike the branch and its upstream, to show that the item takes
    // its name from push_target.
    main.push_target = PushTarget{"origin", "trunk"};
    LocalBranch mirrored = branch("mirrored", std::nullopt, "head");
    mirrored.push_target = PushTarget{"mirror", "m"};
    LocalBranch no_target = branch("local-only", std::nullopt, "head");
    LocalBranch behind = branch("old", "origin/old", "other");
    behind.push_target = PushTarget{"origin", "old"};
    refs.local_branches = {main, mirrored, no_target, behind};
    refs.remotes = {remote("origin"), remote("mirror")};

    const auto items = build_push_items(tab_with(refs), "origin");
    ASSERT_EQ(items.size(), 4u);
    // The columns are name, target, send, has_upstream and track. A target is filled in when the
    // branch is ticked and its push target is on the remote asked for: main gets trunk, but old
    // stays empty although it pushes to origin. has_upstream follows the upstream alone, so it is
    // false for mirrored, which does have a push target.
    const PushBranchItem expected[] = {
        {"main", "trunk", true, true, UpstreamTracking::Leave},
        {"mirrored", "", true, false, UpstreamTracking::Leave},     // sent, but its target is on another remote
        {"local-only", "", false, false, UpstreamTracking::Leave},  // at HEAD without a push target
        {"old", "", false, true, UpstreamTracking::Leave},          // not at HEAD
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].target, expected[i].target) << items[i].name;
        EXPECT_EQ(items[i].send, expected[i].send) << items[i].name;
        EXPECT_EQ(items[i].has_upstream, expected[i].has_upstream) << items[i].name;
        EXPECT_EQ(items[i].track, UpstreamTracking::Leave) << items[i].name;
    }

    refs.head_commit.reset();  // without commits nothing is ticked
    for (const auto& item : build_push_items(tab_with(refs), "origin")) EXPECT_FALSE(item.send) << item.name;
    // A tab that was given no snapshot yields an empty list and not an error.
    EXPECT_TRUE(build_push_items(new_repo_tab("/r"), "origin").empty());

    // The head commit is still unset here, so the four branches are listed although none is
    // ticked. The preferred remote becomes both the chosen remote and the one the list was built
    // for.
    const auto push = as<Dialog::Push>(new_push_dialog(tab_with(refs), "mirror"));
    EXPECT_EQ(push.remote, "mirror");
    EXPECT_EQ(push.listed_remote, "mirror");
    EXPECT_EQ(push.branches.size(), 4u);
    EXPECT_EQ(push.push_tags, RememberedChoice::Unset);
}

TEST(DialogConstructors, BranchTagAndDiscardLists) {
    RepoRefs refs;
    refs.local_branches = {branch("main"), branch("topic")};
    // origin/HEAD is a pointer to another branch and not a branch of its own, so it must not be
    // offered for deletion.
    refs.remote_branches = {"origin/HEAD", "origin/main", "origin/topic"};
    refs.tags = {"v1", "v2"};
    refs.remotes = {remote("origin")};
    refs.head_branch = "main";
    RepoTab tab = tab_with(refs);

    auto created = as<Dialog::Branch>(new_branch_dialog(tab, std::nullopt));
    EXPECT_EQ(created.tab, Dialog::Branch::Tab::NewBranch);
    EXPECT_FALSE(created.from_other_commit);
    EXPECT_TRUE(created.switch_to_new);
    // The current branch main is missing because git refuses to delete the branch that is checked
    // out; origin/main can still go. The first flag marks a remote branch, the second a ticked
    // one, and nothing is ticked when the dialog opens this way.
    const std::vector<DeleteBranchItem> listed = {
        {"topic", false, false}, {"origin/main", true, false}, {"origin/topic", true, false}};
    EXPECT_EQ(created.delete_list, listed);
    created = as<Dialog::Branch>(new_branch_dialog(tab, "abc"));
    EXPECT_TRUE(created.from_other_commit);
    EXPECT_EQ(created.start_commit, "abc");

    // This constructor gets no tab, so its list is just the branch asked for, already ticked.
    const auto deleting = as<Dialog::Branch>(new_delete_branch_dialog("origin/topic", true));
    EXPECT_EQ(deleting.tab, Dialog::Branch::Tab::DeleteBranches);
    EXPECT_EQ(deleting.delete_list, (std::vector<DeleteBranchItem>{{"origin/topic", true, true}}));
    EXPECT_FALSE(deleting.switch_to_new);

    const auto tag = as<Dialog::Tag>(new_tag_dialog(tab, std::nullopt));
    // The first tag is proposed for removal.
    EXPECT_EQ(tag.remove_name, "v1");
    EXPECT_EQ(tag.remote, "origin");
    EXPECT_FALSE(tag.from_other_commit);
    EXPECT_TRUE(as<Dialog::Tag>(new_tag_dialog(tab, "abc")).from_other_commit);

    // The two characters are the columns of git's short status, index first and working tree
    // second: a.txt is changed but not staged, b.txt and c.txt are staged, and new.txt is
    // untracked.
    tab.snapshot->status = {testing::entry("new.txt", U'?', U'?'), testing::entry("a.txt", U' ', U'M'),
                            testing::entry("b.txt", U'M', U' '), testing::entry("c.txt", U'A', U' ')};
    // new.txt is selected as well, to show that a selection does not bring an untracked file into
    // the list. c.txt is left unselected, so it is listed without a tick.
    tab.selected_files = {{"a.txt", false}, {"b.txt", true}, {"new.txt", false}};
    const auto discard = as<Dialog::Discard>(new_discard_dialog(tab));
    ASSERT_EQ(discard.entries.size(), 3u);  // the untracked file is left out
    EXPECT_EQ(discard.entries[0].entry.path, "a.txt");
    EXPECT_TRUE(discard.entries[0].chosen);
    EXPECT_TRUE(discard.entries[1].chosen);
    EXPECT_FALSE(discard.entries[2].chosen);
    EXPECT_TRUE(discard.include_staged);

    // With nothing but an untracked file the dialog still opens, with an empty list.
    tab.snapshot->status = {testing::entry("new.txt", U'?', U'?')};
    EXPECT_TRUE(as<Dialog::Discard>(new_discard_dialog(tab)).entries.empty());
}

TEST(DialogConstructors, WorktreeOffersOnlyFreeBranches) {
    RepoRefs refs;
    // Git does not check out one branch in two worktrees by default. main is taken by this tab and
    // elsewhere by the other worktree, which leaves free1 and free2.
    refs.local_branches = {branch("main"), branch("elsewhere"), branch("free1"), branch("free2")};
    refs.head_branch = "main";
    Worktree other;
    other.path = "/w/other";
    other.branch = "elsewhere";
    refs.worktrees = {other};
    const RepoTab tab = tab_with(refs);
    struct Case {
        std::optional<std::string> asked;
        std::string expected;
    };
    // A requested branch is used if it is free. One that is taken (main, elsewhere) or does not
    // exist (gone) gives way to the first free branch, in the order of local_branches.
    for (const Case& c : {Case{std::nullopt, "free1"}, Case{"free2", "free2"}, Case{"main", "free1"},
                          Case{"elsewhere", "free1"}, Case{"gone", "free1"}}) {
        const auto worktree = as<Dialog::NewWorktree>(new_worktree_dialog(tab, c.asked));
        EXPECT_EQ(worktree.existing_branch, c.expected) << c.asked.value_or("none");
        EXPECT_FALSE(worktree.new_branch_mode);
        EXPECT_TRUE(worktree.open_in_new_tab);
    }
    // With no free branch left the dialog cannot offer an existing one, so it starts in the mode
    // that creates a branch.
    refs.local_branches = {branch("main"), branch("elsewhere")};
    const auto none_free = as<Dialog::NewWorktree>(new_worktree_dialog(tab_with(refs), "main"));
    EXPECT_EQ(none_free.existing_branch, "");
    EXPECT_TRUE(none_free.new_branch_mode);
}

TEST(DialogConstructors, IgnoreCandidates) {
    struct Case {
        std::string path;
        std::vector<std::string> expected;
    };
    // The candidates go from narrow to wide: the file itself, anchored to the root by a leading
    // slash, then its extension, then its folder. The extension starts at the last dot, so
    // x.tar.gz gives *.gz, and a name whose one dot comes first, like .env, has none. A file at
    // the root gets no folder pattern.
    const Case cases[] = {
        {"docs/img/logo.png", {"/docs/img/logo.png", "*.png", "/docs/img/"}},
        {".env", {"/.env"}},
        {"Makefile", {"/Makefile"}},
        {"a/b/.gitkeep", {"/a/b/.gitkeep", "/a/b/"}},
        {"x.tar.gz", {"/x.tar.gz", "*.gz"}},
        // Glob characters, a leading "!" or "#" and trailing blanks are written literally.
        {"a[1].txt", {"/a\\[1\\].txt", "*.txt"}},
        {"!x", {"/\\!x"}},
        {"#notes", {"/\\#notes"}},
        {"d*r/f?.t[x]", {"/d\\*r/f\\?.t\\[x\\]", "*.t\\[x\\]", "/d\\*r/"}},
        {"back\\slash", {"/back\\\\slash"}},
        {"blank ", {"/blank\\ "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ignore_candidates(c.path), c.expected) << c.path;
        const auto dialog = as<Dialog::IgnoreFiles>(new_ignore_dialog(c.path));
        // The narrowest candidate is the one filled in at the start.
        EXPECT_EQ(dialog.pattern, c.expected.front()) << c.path;
        EXPECT_EQ(dialog.candidates, c.expected) << c.path;
    }
}

TEST(DialogConstructors, IgnoreCandidateMatchesOnlyItsFile) {
    GitRepo repo;
    repo.commit("one");
    // Each neighbour is a file that the unescaped name could be confused with: as a glob a[1].txt
    // matches a1.txt, b* matches bc and q? matches qq. A leading ! would negate a pattern, a
    // leading # would make it a comment, and a trailing blank would be dropped, leaving "s".
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a[1].txt", "a1.txt"}, {"!x", "x"}, {"#n", "n"}, {"b*", "bc"}, {"q?", "qq"}, {"s ", "s"}};
    for (const auto& [name, neighbour] : files) {
        repo.write(name, "1\n");
        repo.write(neighbour, "1\n");
    }
    for (const auto& [name, neighbour] : files) {
        repo.write(".gitignore", ignore_candidates(name).front() + "\n");
        // check-ignore exits with 0 for an ignored path and 1 for one that is not. With -q it
        // accepts a single path, so the two files need separate calls.
        EXPECT_TRUE(repo.try_git({"check-ignore", "-q", "--", name}).ok()) << name;
        EXPECT_FALSE(repo.try_git({"check-ignore", "-q", "--", neighbour}).ok()) << neighbour;
    }
}

TEST(DialogConstructors, GitFlowDefaultsAndConfiguration) {
    GitRepo repo;
    repo.commit("one");
    RepoRefs refs;
    // master comes first in the list, yet main is chosen: the name decides, not the position.
    refs.local_branches = {branch("master"), branch("main")};
    // The branches come from the snapshot made by hand, while the git flow settings are read from
    // the repository at this path, which has none so far.
    auto flow = as<Dialog::GitFlow>(new_git_flow_dialog(tab_with(refs, repo.path())));
    EXPECT_EQ(flow.production, "main");
    EXPECT_EQ(flow.develop, "develop");
    EXPECT_EQ(flow.feature_prefix, "feature/");
    EXPECT_EQ(flow.release_prefix, "release/");
    EXPECT_EQ(flow.hotfix_prefix, "hotfix/");
    EXPECT_FALSE(flow.initialized);
    EXPECT_EQ(flow.new_kind, GitFlowKind::Feature);

    refs.local_branches = {branch("master")};
    EXPECT_EQ(as<Dialog::GitFlow>(new_git_flow_dialog(tab_with(refs, repo.path()))).production, "master");
    RepoTab unloaded = new_repo_tab(repo.path());
    // With no branches known, main is still proposed.
    EXPECT_EQ(as<Dialog::GitFlow>(new_git_flow_dialog(unloaded)).production, "main");

    // Git flow keeps the production branch under the key called master. The configured prod wins
    // although the snapshot lists only master, and the flow now counts as initialized.
    repo.git({"config", "gitflow.branch.master", "prod"});
    // A key that is present but empty differs from a missing one: develop and the hotfix prefix
    // come back empty, while the release prefix, which is not set, keeps its default.
    repo.git({"config", "gitflow.branch.develop", ""});
    repo.git({"config", "gitflow.prefix.feature", "feat-"});
    repo.git({"config", "gitflow.prefix.hotfix", ""});
    flow = as<Dialog::GitFlow>(new_git_flow_dialog_with_kind(tab_with(refs, repo.path()), GitFlowKind::Hotfix));
    EXPECT_EQ(flow.production, "prod");
    EXPECT_TRUE(flow.initialized);
    EXPECT_EQ(flow.develop, "");
    EXPECT_EQ(flow.feature_prefix, "feat-");
    EXPECT_EQ(flow.release_prefix, "release/");
    EXPECT_EQ(flow.hotfix_prefix, "");
    EXPECT_EQ(flow.new_kind, GitFlowKind::Hotfix);
}

TEST(DialogConstructors, RepositorySettingsReadTheRepositoryOwnIdentity) {
    GitRepo repo;  // the fixture sets user.name and user.email in the repository
    RepoTab tab = new_repo_tab(repo.path());
    auto settings = as<Dialog::RepositorySettings>(new_repository_settings_dialog(tab));
    EXPECT_EQ(settings.user_name, "Quorvane Test");
    EXPECT_EQ(settings.initial_user_email, "test@example.com");
    // True as long as the repository sets a name or an e-mail: it survives the removal of
    // user.name below and turns false once user.email is gone too.
    EXPECT_TRUE(settings.use_local);
    EXPECT_TRUE(settings.initial_use_local);

    repo.git({"config", "--unset", "user.name"});
    // The same tab is used again: the identity is read from git whenever the dialog is built, not
    // kept in the tab.
    settings = as<Dialog::RepositorySettings>(new_repository_settings_dialog(tab));
    EXPECT_EQ(settings.user_name, "");
    EXPECT_TRUE(settings.use_local);  // the e-mail is still set
    repo.git({"config", "--unset", "user.email"});
    settings = as<Dialog::RepositorySettings>(new_repository_settings_dialog(tab));
    EXPECT_FALSE(settings.use_local);
    EXPECT_EQ(settings.initial_user_email, "");

    // A folder that does not exist gives no value instead of an exception.
    EXPECT_EQ(get_local_git_config(new_repo_tab("/no/such/folder"), "user.name"), std::nullopt);
}

TEST(DialogConstructors, OptionsReadTheGlobalIdentity) {
    testing::isolate_git_environment();
    // Declared before the two ScopedEnv objects and so destroyed after them: the folder outlives
    // the variables that point into it.
    testing::TempDir home;
    home.write(".gitconfig", "");
    testing::ScopedEnv set_home("HOME", home.path().c_str());
    // When this variable is set, git reads the named file as the global configuration in place of
    // the one in the home folder.
    testing::ScopedEnv set_global("GIT_CONFIG_GLOBAL", (home / ".gitconfig").c_str());
    auto options = as<Dialog::Options>(new_options_dialog());
    EXPECT_EQ(options.user_name, "");
    EXPECT_EQ(options.user_email, "");
    EXPECT_EQ(options.initial_user_name, "");
    EXPECT_EQ(options.initial_user_email, "");

    // Git drops the blank after Souza, since trailing spaces of an unquoted value are not part of
    // it.
    home.write(".gitconfig", "[user]\n\tname = Ana Souza \n\temail = ana@example.com\n");
    options = as<Dialog::Options>(new_options_dialog());
    EXPECT_EQ(options.user_name, "Ana Souza");
    EXPECT_EQ(options.initial_user_name, "Ana Souza");
    EXPECT_EQ(options.user_email, "ana@example.com");
}

TEST(DialogConstructors, PlainCopies) {
    const auto stash = as<Dialog::ApplyStash>(new_apply_stash_dialog(Stash{"stash@{1}", "WIP on main"}));
    EXPECT_EQ(stash.stash_ref, "stash@{1}");
    EXPECT_EQ(stash.description, "WIP on main");
    const auto remote_edit = as<Dialog::EditRemote>(new_edit_remote_dialog(remote("up")));
    EXPECT_EQ(remote_edit.old_name, "up");
    EXPECT_EQ(remote_edit.url, "https://example.com/up");
    // With no remote to edit, the name origin is proposed, and the missing old_name tells a new
    // remote from a renamed one.
    const auto new_remote = as<Dialog::EditRemote>(new_edit_remote_dialog(std::nullopt));
    EXPECT_EQ(new_remote.name, "origin");
    EXPECT_FALSE(new_remote.old_name);
    const auto merge = as<Dialog::Merge>(new_merge_dialog(std::nullopt));
    EXPECT_TRUE(merge.commit_now);
    EXPECT_EQ(merge.target, "");
    // Files handed over directly are ticked from the start. The entry has a staged change, but
    // include_staged is false, as the argument says.
    const auto files = as<Dialog::Discard>(new_discard_files_dialog({testing::entry("a", U'M', U' ')}, false));
    ASSERT_EQ(files.entries.size(), 1u);
    EXPECT_TRUE(files.entries[0].chosen);
    EXPECT_FALSE(files.include_staged);
}

}  // namespace
}  // namespace quorvane
