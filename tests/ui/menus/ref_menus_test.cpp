// The context menus of the sidebar's reference rows: per menu the entries shown, greyed or left
// out, the appended Actions and confirmations, a few commands run by real git, and the menu
// opened by a secondary click on a sidebar row.
#include <gtest/gtest.h>

#include "engine/runner.h"
#include "fixtures/git_repo.h"
#include "model/action.h"
#include "model/repo_tab.h"
#include "ui/chrome/sidebar.h"
#include "ui/menus/menu_driver.h"
#include "ui/menus/ref_menus.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::MenuDriver;

// A branch made without the second argument has no upstream at all, which is a different case from
// an upstream that cannot be split, such as "nosplit".
LocalBranch branch(std::string name, std::optional<std::string> upstream = std::nullopt) {
    LocalBranch b = testing::local_branch(std::move(name));
    b.upstream = std::move(upstream);
    return b;
}
using testing::worktree;

// Returns a reference reached through the action, so the action has to outlive it. That is why
// tests that read several fields first keep the action in a named constant, while a single read
// can use a temporary up to the end of its statement. An action of another kind makes std::get
// throw, which fails the test.
const Dialog::Kind& dialog_of(const Action& a) { return std::get<Action::OpenDialog>(a.value).dialog->kind; }
const Dialog::Confirm& confirm_of(const Action& a) { return std::get<Dialog::Confirm>(dialog_of(a)); }
const Action::RunGitInActiveTab& run_of(const Action& a) { return std::get<Action::RunGitInActiveTab>(a.value); }

// Each test puts the menu under test in `contents`, then goes through activate(), which opens the
// popup, clicks one entry and hands back what the menu appended to `actions`. states() and only()
// are two readings of that result: the first tells absent, greyed and enabled apart, the second
// insists on exactly one action. The menus draw from `tab`, so a test changes what they show by
// editing its snapshot.
class RefMenuFrames : public ::testing::Test {
protected:
    RepoTab tab = new_repo_tab("/nonexistent/ref-repo");
    std::vector<Action> actions;
    std::function<void()> contents;
    // One-shot flag: activate() sets it and the next frame uses it up.
    bool open_request = false;
    // Calls `contents` only while the popup is open, so it may stay empty until a test opens the
    // menu; calling an empty std::function would throw.
    MenuDriver driver{[this] {
        if (open_request) ImGui::OpenPopup("ref-menu");
        // Cleared on every frame. If it stayed set, the popup would be opened again right after a
        // click closed it, and the check in activate() that no popup is left would fail.
        open_request = false;
        if (ImGui::BeginPopup("ref-menu")) {
            contents();
            ImGui::EndPopup();
        }
    }};

    void SetUp() override {
        tab.snapshot.emplace();
        RepoRefs& refs = tab.snapshot->refs;
        // Each branch stands for one case: "main" is current and tracks a branch of its own name,
        // "topic" tracks one with a different name that contains a slash, "held" tracks nothing
        // and is checked out in the second worktree, and "plain" has an upstream without a slash.
        refs.local_branches = {branch("main", "origin/main"), branch("topic", "origin/feature/x"), branch("held"),
                               branch("plain", "nosplit")};
        refs.head_branch = "main";
        refs.remotes = {testing::remote("origin"), testing::remote("backup")};
        // "origin/HEAD" is listed so that a test can check that the tracking submenu leaves it
        // out.
        refs.remote_branches = {"origin/HEAD", "origin/main", "origin/feature/x"};
        refs.worktrees = {worktree("/r/main", "main", true), worktree("/r/wt", "held", false)};
    }
    const LocalBranch& local(const std::string& name) {
        for (const auto& b : tab.snapshot->refs.local_branches)
            if (b.name == name) return b;
        throw std::runtime_error(name);
    }
    void branch_menu(const std::string& name) {
        // The lookup runs again on every frame, so edits to the snapshot after this call show up
        // in the menu without setting `contents` again. It also means the snapshot must exist
        // whenever this menu is drawn.
        contents = [this, name] { show_branch_menu(actions, local(name), tab.snapshot->refs.head_branch, tab); };
    }

    // None when the entry is not there; else what a click on it appended.
    std::optional<std::vector<Action>> activate(const std::string& label, const std::string& submenu = "") {
        // Drops what an earlier click appended, and gives the vector a known state again after the
        // move at the end of the previous call.
        actions.clear();
        // A click on a greyed entry can leave the menu open, so every call starts by closing
        // whatever the last one left.
        driver.close_all();
        // The first frame opens the popup. The second lets it settle, since ImGui can keep a new
        // auto-sized window hidden while it measures the contents.
        open_request = true;
        driver.frame();
        driver.frame();
        int level = 0;
        // Hovering the parent entry opens the submenu as the second popup on the stack, hence
        // level 1. A missing parent gives none as well, so a caller cannot tell it from a missing
        // entry inside the submenu.
        if (!submenu.empty()) {
            if (!driver.hover_item(0, submenu)) return std::nullopt;
            level = 1;
        }
        // Fails only when no such entry is drawn. A greyed entry is still found and clicked, but
        // appends nothing, so the result is an empty list and not none.
        if (!driver.click_item(level, label)) return std::nullopt;
        // Checked only when something was appended, because a greyed entry or a submenu button
        // need not close the menu.
        if (!actions.empty()) {
            EXPECT_EQ(MenuDriver::open_popups(), 0) << label << ": the menu stays open";
        }
        // The explicit move is needed because `actions` is a member, which a plain return would
        // copy.
        return std::move(actions);
    }
    // "-" absent, "0" greyed, "1" enabled.
    std::string states(const std::vector<std::string>& labels, const std::string& submenu = "") {
        std::string out;
        for (const auto& label : labels) {
            // Every label gets a freshly opened menu, so a click on one cannot affect the next.
            // The result has one character per label, in the order given: an absent, a greyed and
            // an enabled entry read "-01".
            const auto appended = activate(label, submenu);
            out += !appended ? '-' : appended->empty() ? '0' : '1';
        }
        return out;
    }
    Action only(const std::string& label, const std::string& submenu = "") {
        auto appended = activate(label, submenu);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(appended && appended->size() == 1) << label;
        // Keeps the code from reading a missing or empty list. The failure is already recorded,
        // and a caller that asks the Refresh for another kind of action gets an exception from
        // std::get.
        if (!appended || appended->size() != 1) return Action::Refresh{};
        return std::move(appended->front());
    }
};

TEST(UpstreamParts, SplitAtTheFirstSlash) {
    // Only the first slash separates the remote from the branch, so "feature/x" keeps its own
    // slash.
    EXPECT_EQ(upstream_parts("origin/feature/x"), (std::pair<std::string, std::string>{"origin", "feature/x"}));
    EXPECT_FALSE(upstream_parts("nosplit"));
    EXPECT_FALSE(upstream_parts(std::nullopt));
}

TEST_F(RefMenuFrames, BranchMenuEntriesByBranch) {
    struct Case {
        const char* branch;
        std::vector<std::string> labels;
        const char* expected;
    };
    // Characters match labels by position. For "main", the current branch, the first four are 0
    // (switch, merge, rebase, worktree), pull and push are 1, the two submenu buttons read 0,
    // compare is 0, rename 1, delete 0, and the last two 1. For "topic" the third character is "-"
    // because the pull entry is left out for a branch that is not current. For "plain" both
    // upstream entries are absent, since "nosplit" gives no remote and branch to build them from.
    const Case cases[] = {
        {"main",
         {"Mudar para main", "Mesclar main no ramo atual…", "Rebasear o ramo atual sobre main",
          "Abrir em outra pasta (worktree)…", "Puxar de origin/main", "Enviar para origin/main", "Enviar para",
          "Acompanhar ramo do servidor", "Comparar com o ramo atual", "Renomear main…", "Apagar main…",
          "Criar pull request no site…", "Copiar nome"},
         "0000110001011"},
        {"topic",
         {"Mudar para topic", "Abrir em outra pasta (worktree)…", "Puxar de origin/feature/x",
          "Enviar para origin/feature/x", "Comparar com o ramo atual", "Apagar topic…"},
         "11-111"},
        // Another worktree holds it: no further worktree, but switching still asks.
        {"held", {"Mudar para held", "Abrir em outra pasta (worktree)…", "Enviar para held/"}, "10-"},
        {"plain", {"Enviar para nosplit/", "Puxar de nosplit/", "Renomear plain…"}, "--1"},
    };
    for (const Case& c : cases) {
        branch_menu(c.branch);
        EXPECT_EQ(states(c.labels), c.expected) << c.branch;
    }
    // The submenus are buttons that append nothing themselves; the states above count them as
    // greyed ("0") since a click adds no action. Their entries are checked below.
}

TEST_F(RefMenuFrames, BranchMenuActions) {
    branch_menu("topic");
    EXPECT_EQ(run_of(only("Mudar para topic")).args, (std::vector<std::string>{"checkout", "topic"}));
    EXPECT_EQ(std::get<Dialog::Merge>(dialog_of(only("Mesclar topic no ramo atual…"))).target, "topic");
    EXPECT_EQ(std::get<Dialog::Rebase>(dialog_of(only("Rebasear o ramo atual sobre topic"))).target, "topic");
    EXPECT_EQ(std::get<Dialog::NewWorktree>(dialog_of(only("Abrir em outra pasta (worktree)…"))).existing_branch, "topic");
    // Local and server names differ here, so the refspec has to name both sides:
    // "refs/heads/topic" goes to "refs/heads/feature/x".
    const Action push = only("Enviar para origin/feature/x");
    EXPECT_EQ(run_of(push).title, "Enviar");
    EXPECT_EQ(run_of(push).args,
              (std::vector<std::string>{"push", "--progress", "--", "origin", "refs/heads/topic:refs/heads/feature/x"}));
    EXPECT_EQ(std::get<Action::CompareWithCurrentBranch>(only("Comparar com o ramo atual").value).branch, "topic");
    EXPECT_EQ(std::get<Dialog::RenameBranch>(dialog_of(only("Renomear topic…"))).old_name, "topic");
    const Action del_action = only("Apagar topic…");
    const auto& del = std::get<Dialog::Branch>(dialog_of(del_action));
    EXPECT_EQ(del.tab, Dialog::Branch::Tab::DeleteBranches);
    EXPECT_EQ(std::get<Action::CreatePullRequest>(only("Criar pull request no site…").value).branch, "topic");
    EXPECT_EQ(std::get<Action::CopyText>(only("Copiar nome").value).text, "topic");

    // "backup" is not the remote this branch tracks, so the branch is sent under its own name,
    // "topic" on both sides, and --set-upstream makes it track that copy from then on.
    const Action sent = only("backup", "Enviar para");
    EXPECT_EQ(run_of(sent).title, "Enviar");
    EXPECT_EQ(run_of(sent).args, (std::vector<std::string>{"push", "--progress", "--set-upstream", "--", "backup",
                                                            "refs/heads/topic:refs/heads/topic"}));
    const Action track = only("origin/main", "Acompanhar ramo do servidor");
    EXPECT_EQ(run_of(track).title, "Acompanhar ramo");
    EXPECT_EQ(run_of(track).args, (std::vector<std::string>{"branch", "--set-upstream-to=origin/main", "--", "topic"}));
    const Action untrack = only("(nenhum)", "Acompanhar ramo do servidor");
    EXPECT_EQ(run_of(untrack).title, "Parar de acompanhar");
    EXPECT_EQ(run_of(untrack).args, (std::vector<std::string>{"branch", "--unset-upstream", "--", "topic"}));
    // None means the entry is not drawn. The submenu itself is known to open, because
    // "origin/main" was clicked in it above.
    EXPECT_FALSE(activate("origin/HEAD", "Acompanhar ramo do servidor"));

    branch_menu("held");
    EXPECT_EQ(states({"(nenhum)"}, "Acompanhar ramo do servidor"), "0");  // no upstream
    // The second worktree has "held" checked out, so the entry appends a confirmation where
    // "topic" got a plain checkout command.
    EXPECT_EQ(confirm_of(only("Mudar para held")).title, "Ramo aberto em outra pasta");

    branch_menu("main");
    const Action pull = only("Puxar de origin/main");
    EXPECT_EQ(run_of(pull).title, "Puxar");
    EXPECT_EQ(run_of(pull).args,
              (std::vector<std::string>{"pull", "--progress", "--no-rebase", "--", "origin", "refs/heads/main"}));
}

TEST_F(RefMenuFrames, BranchMenuWithoutCurrentBranchRemotesOrSnapshot) {
    tab.snapshot->refs.head_branch.reset();  // detached: no branch is the current one
    branch_menu("main");
    // "main" can now be switched to and deleted, both greyed while it was current. Its pull entry
    // disappears, while the push to its upstream stays.
    EXPECT_EQ(states({"Mudar para main", "Apagar main…", "Puxar de origin/main", "Enviar para origin/main"}), "11-1");

    // The same `contents` is still in place and reads the tab when drawn. Without remotes the push
    // submenu is gone, but the tracking button is still there and reads as 0.
    tab.snapshot->refs.remotes.clear();
    EXPECT_EQ(states({"Enviar para", "Acompanhar ramo do servidor"}), "-0");

    // A copy, because local() returns a reference into the snapshot that the next line destroys.
    const LocalBranch kept = local("topic");
    tab.snapshot.reset();
    // Replaces the lambda set by branch_menu(), which would read the snapshot that is now gone.
    contents = [this, kept] { show_branch_menu(actions, kept, std::nullopt, tab); };
    // Without a snapshot the switch entry and the tracking submenu are left out and the worktree
    // entry is greyed, while the push to the upstream and the rename still work: "-", "0", "-",
    // "1", "1".
    EXPECT_EQ(states({"Mudar para topic", "Abrir em outra pasta (worktree)…", "Acompanhar ramo do servidor",
                      "Enviar para origin/feature/x", "Renomear topic…"}),
              "-0-11");
}

TEST_F(RefMenuFrames, WorktreeMenu) {
    struct Case {
        const char* name;
        Worktree worktree;
        const char* expected;
    };
    // The current worktree loses only the new tab entry. A prunable one also loses the explorer
    // and terminal entries, and copying the path stays enabled in all three cases.
    const Case cases[] = {{"another", worktree("/r/wt", "held", false), "1111"},
                          {"current", worktree("/r/main", "main", true), "0111"},
                          {"missing folder", worktree("/r/gone", "old", false, true), "0001"}};
    for (const Case& c : cases) {
        // The menu takes this as a separate argument, so the test works it out from the worktree's
        // two flags.
        const bool can_open = !c.worktree.is_current && !c.worktree.prunable;
        contents = [this, can_open, w = c.worktree] { show_worktree_menu(actions, can_open, w); };
        EXPECT_EQ(states({"Abrir em nova aba", "Abrir no explorador", "Abrir no terminal", "Copiar caminho"}), c.expected)
            << c.name;
    }
    contents = [this] { show_worktree_menu(actions, true, worktree("/r/wt", "held", false)); };
    EXPECT_EQ(std::get<Action::OpenRepository>(only("Abrir em nova aba").value).path, std::filesystem::path("/r/wt"));
    EXPECT_EQ(std::get<Action::OpenPath>(only("Abrir no explorador").value).path, std::filesystem::path("/r/wt"));
    EXPECT_EQ(std::get<Action::OpenTerminal>(only("Abrir no terminal").value).folder, std::filesystem::path("/r/wt"));
    EXPECT_EQ(std::get<Action::CopyText>(only("Copiar caminho").value).text, "/r/wt");
}

TEST_F(RefMenuFrames, TagMenuPushesToEveryRemoteAndAsksBeforeDeleting) {
    contents = [this] { show_tag_menu(actions, "v1.0", tab.snapshot->refs); };
    const Action checkout_action = only("Mudar para v1.0…");
    const auto& checkout = std::get<Dialog::CheckoutCommit>(dialog_of(checkout_action));
    EXPECT_EQ(checkout.commit, "v1.0");
    // Checking out a tag leaves HEAD detached, so the dialog is asked to warn about it.
    EXPECT_TRUE(checkout.warn_detached);
    EXPECT_FALSE(checkout.force);
    // Both remotes from SetUp get their own entry. The full "refs/tags/v1.0" keeps the push on the
    // tag even if a branch has the same name.
    for (const char* remote : {"origin", "backup"}) {
        const Action push = only(std::string("Enviar etiqueta para ") + remote);
        EXPECT_EQ(run_of(push).title, "Enviar etiqueta");
        EXPECT_EQ(run_of(push).args, (std::vector<std::string>{"push", "--progress", "--", remote, "refs/tags/v1.0"}));
    }
    const Action del = only("Apagar v1.0…");
    const auto& confirm = confirm_of(del);
    EXPECT_EQ(confirm.title, "Apagar etiqueta");
    EXPECT_EQ(confirm.message, "A etiqueta \"v1.0\" será apagada deste computador.");
    EXPECT_EQ(confirm.button, "Apagar");
    // The menu appends only the confirmation; the git command waits inside it as `pending`.
    EXPECT_EQ(run_of(*confirm.pending).title, "Apagar etiqueta");
    EXPECT_EQ(run_of(*confirm.pending).args, (std::vector<std::string>{"tag", "-d", "--", "v1.0"}));

    tab.snapshot->refs.remotes.clear();
    // Only the push entry depends on a remote. Checkout and delete stay enabled.
    EXPECT_EQ(states({"Mudar para v1.0…", "Enviar etiqueta para origin", "Apagar v1.0…"}), "1-1");
}

TEST_F(RefMenuFrames, RemoteBranchMenu) {
    const Remote origin = testing::remote("origin");
    // The menu receives both the full name and the name on the server. Labels and the merge target
    // use "origin/fix/crash", while the pull and delete commands use the remote and
    // "refs/heads/fix/crash" separately.
    contents = [this, origin] { show_remote_branch_menu(actions, "origin/fix/crash", "fix/crash", origin); };
    const Action track_action = only("Criar ramo local de origin/fix/crash…");
    const auto& track = std::get<Dialog::TrackRemoteBranch>(dialog_of(track_action));
    EXPECT_EQ(track.remote_branch, "origin/fix/crash");
    EXPECT_EQ(track.local_name, "fix/crash");
    EXPECT_EQ(run_of(only("Puxar origin/fix/crash no ramo atual")).args,
              (std::vector<std::string>{"pull", "--progress", "--no-rebase", "--", "origin", "refs/heads/fix/crash"}));
    EXPECT_EQ(std::get<Dialog::Merge>(dialog_of(only("Mesclar origin/fix/crash…"))).target, "origin/fix/crash");
    const Action del = only("Apagar origin/fix/crash no servidor…");
    const auto& confirm = confirm_of(del);
    EXPECT_EQ(confirm.title, "Apagar ramo no servidor");
    EXPECT_EQ(confirm.message, "O ramo \"fix/crash\" será apagado em \"origin\" para todas as pessoas.");
    EXPECT_EQ(confirm.button, "Apagar no servidor");
    EXPECT_EQ(run_of(*confirm.pending).title, "Apagar ramo remoto");
    EXPECT_EQ(run_of(*confirm.pending).args,
              (std::vector<std::string>{"push", "--progress", "--delete", "--", "origin", "refs/heads/fix/crash"}));

    // A remote that git would read as an option is refused, not run.
    const Remote odd = testing::remote("-x");
    contents = [this, odd] { show_remote_branch_menu(actions, "-x/b", "b", odd); };
    // The entry is still enabled and still appends exactly one action, so only() accepts it; the
    // action is an error message in place of a git command.
    EXPECT_TRUE(std::holds_alternative<Action::ShowError>(only("Puxar -x/b no ramo atual").value));
}

TEST_F(RefMenuFrames, RemoteStashAndSubmoduleMenus) {
    Remote origin = testing::remote("origin");
    origin.url = "https://example.com/r.git";
    contents = [this, origin] { show_remote_menu(actions, origin, tab); };
    EXPECT_EQ(run_of(only("Buscar de origin")).args, (std::vector<std::string>{"fetch", "--progress", "--", "origin"}));
    EXPECT_EQ(std::get<Dialog::Pull>(dialog_of(only("Puxar de origin…"))).remote, "origin");
    EXPECT_EQ(std::get<Dialog::Push>(dialog_of(only("Enviar para origin…"))).remote, "origin");
    EXPECT_EQ(std::get<Action::OpenOnWeb>(only("Abrir no navegador").value).remote, "origin");
    const Action edit_action = only("Mudar endereço…");
    const auto& edit = std::get<Dialog::EditRemote>(dialog_of(edit_action));
    EXPECT_EQ(edit.url, "https://example.com/r.git");
    EXPECT_EQ(edit.old_name, "origin");
    const Action removal = only("Remover origin…");
    EXPECT_EQ(confirm_of(removal).message, "O remoto \"origin\" sai deste repositório. Nada é apagado no servidor.");
    EXPECT_EQ(run_of(*confirm_of(removal).pending).args, (std::vector<std::string>{"remote", "remove", "--", "origin"}));

    // The selector and the subject serve different ends: commands and dialogs use "stash@{1}",
    // while the confirmation shows the subject to the user.
    const Stash stash = testing::stash("stash@{1}", "WIP on main: x");
    contents = [this, stash] { show_stash_menu(actions, stash); };
    EXPECT_EQ(std::get<Action::ShowStash>(only("Ver mudanças").value).stash, "stash@{1}");
    EXPECT_EQ(std::get<Dialog::ApplyStash>(dialog_of(only("Aplicar…"))).stash_ref, "stash@{1}");
    const Action drop = only("Apagar…");
    EXPECT_EQ(confirm_of(drop).title, "Apagar mudanças guardadas");
    EXPECT_EQ(confirm_of(drop).message, "\"WIP on main: x\" será apagado. Não dá para desfazer.");
    EXPECT_EQ(run_of(*confirm_of(drop).pending).title, "Apagar guardado");
    EXPECT_EQ(run_of(*confirm_of(drop).pending).args, (std::vector<std::string>{"stash", "drop", "stash@{1}"}));

    // The space checks that the path stays a single argument of the update command. For opening,
    // the relative path is joined to the tab's own path.
    contents = [this] { show_submodule_menu(actions, tab, "libs/a b"); };
    EXPECT_EQ(std::get<Action::OpenRepository>(only("Abrir em nova aba").value).path,
              std::filesystem::path("/nonexistent/ref-repo/libs/a b"));
    EXPECT_EQ(run_of(only("Atualizar submódulo")).args,
              (std::vector<std::string>{"submodule", "update", "--init", "--recursive", "--", "libs/a b"}));
}

// The confirmed commands on a real repository with a server copy.
TEST_F(RefMenuFrames, RealRemoteBranchDeletedAndBranchTracked) {
    quorvane::testing::GitRepo git;
    git.commit("base");
    quorvane::testing::GitRepo& bare = git.add_bare_remote("origin");
    git.push("origin", "main");
    git.branch("fix/crash");
    git.push("origin", "fix/crash", false);
    // Makes sure the remote-tracking refs exist locally, since setting an upstream later needs
    // "origin/main".
    git.git({"fetch", "origin"});

    const Remote origin = testing::remote("origin");
    contents = [this, origin] { show_remote_branch_menu(actions, "origin/fix/crash", "fix/crash", origin); };
    const Action del = only("Apagar origin/fix/crash no servidor…");
    // The menu only builds the arguments. The test runs them in the temporary repository, as the
    // tab's own path does not exist.
    ASSERT_TRUE(run_git(git.path(), run_of(*confirm_of(del).pending).args).ok());
    // `git branch --list` prints nothing for a name that does not exist, so an empty line means
    // the branch is gone from the server copy.
    EXPECT_EQ(bare.git_line({"branch", "--list", "fix/crash"}), "");

    LocalBranch fix = branch("fix/crash");
    // Replaces the fixture's list with what is left on this server, so that the submenu offers
    // "origin/main".
    tab.snapshot->refs.remote_branches = {"origin/main"};
    contents = [this, fix] { show_branch_menu(actions, fix, std::string("main"), tab); };
    ASSERT_TRUE(run_git(git.path(), run_of(only("origin/main", "Acompanhar ramo do servidor")).args).ok());
    // Git resolves @{upstream} from the branch's configuration, so this reads back what the
    // tracking command stored.
    EXPECT_EQ(git.git_line({"rev-parse", "--abbrev-ref", "fix/crash@{upstream}"}), "origin/main");
}

// A secondary click on a sidebar row opens that row's menu.
TEST(SidebarRefMenus, SecondaryClickOnATagRowOpensItsMenu) {
    RepoTab tab = new_repo_tab("/nonexistent/ref-repo");
    tab.snapshot.emplace();
    tab.snapshot->refs.tags = {"v1"};
    // The section is marked open so that its tag rows are drawn and can be found by their text.
    tab.open_sections.insert("tags");
    std::vector<Action> actions;
    MenuDriver driver{[&] { show_sidebar({{0, 0}, {300, 800}}, tab, actions); }};
    // Stays at -1 when no drawn text equals "v1", and the assertion after the loop then stops the
    // test before it clicks at a meaningless point. The frame is drawn through frames() because
    // that call returns the shapes, and the added 6 moves the point down from the text's position
    // into the row.
    float y = -1;
    for (const auto& s : driver.frames().frame([&] { show_sidebar({{0, 0}, {300, 800}}, tab, actions); }))
        if (quorvane::testing::text_of(s) == "v1") y = std::get<paint::Shape::Text>(s.value).pos.y + 6;
    ASSERT_GT(y, 0);
    driver.close_all();
    driver.right_click({100, y});
    ASSERT_EQ(MenuDriver::open_popups(), 1);
    ASSERT_TRUE(driver.click_item(0, "Apagar v1…"));
    // Asserted before the list is indexed. The title then shows that the sidebar row leads to the
    // same confirmation as the tag menu tested above.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(confirm_of(actions[0]).title, "Apagar etiqueta");
}

}  // namespace
}  // namespace quorvane::ui
