// The tag, reset, revert and cherry-pick forms driven through the toolkit, and their requests run
// by real git on a fixture repository with a bare remote.
#include <gtest/gtest.h>

#include <functional>

#include "engine/refs.h"
#include "fixtures/git_repo.h"
#include "model/dialog_constructors.h"
#include "ui/dialogs/form_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::FormDriver;
using testing::request_of;
using testing::run_request;
using L = CommandList;

// Ends the widget id of a form's accept button. Tests put the visible label in front of it, and
// run_ok_result does the same with the button text of a confirmation.
const std::string kOk = "##dialog-ok";

// Fills a snapshot by hand, so the forms have remotes and tags to work with while no repository is
// read at "/r". The snapshot has to be emplaced before its refs are written. A branch is set as
// checked out; a test that wants a detached head resets head_branch afterwards.
RepoTab tab_with(std::vector<std::string> remotes, std::vector<std::string> tags = {}) {
    RepoTab tab = new_repo_tab("/r");
    tab.snapshot.emplace();
    for (auto& name : remotes) tab.snapshot->refs.remotes.push_back(ui::testing::remote(std::move(name)));
    tab.snapshot->refs.tags = std::move(tags);
    tab.snapshot->refs.head_branch = "main";
    return tab;
}

// The remote is preset to "origin", so a test that turns sending on needs no pick from a list.
// With tab_with({}) that name matches no remote of the tab, which SendingNeedsARemote relies on.
Dialog::Tag new_tag(std::string name) {
    Dialog::Tag tag;
    tag.name = std::move(name);
    tag.remote = "origin";
    return tag;
}

TEST(TagForm, NewTagEnabledOnlyForAcceptedNamesAndStartPoints) {
    struct Case {
        const char* name;
        bool other;
        const char* commit;
        bool enabled;
    };
    // The start point counts only while from_other_commit is set: an empty commit is refused with
    // it, yet "-ignored" passes without it. A leading dash is refused in both fields, since git
    // could read such a value as an option.
    const Case cases[] = {
        {"v1.0", false, "", true},         {"", false, "", false},         {"-x", false, "", false},
        {"a..b", false, "", false},        {"v1", true, "", false},        {"v1", true, "-x", false},
        {"v1", true, "a b", false},        {"v1", true, "abc123", true},   {"v1", false, "-ignored", true},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with({"origin"});
        Dialog::Tag form = new_tag(c.name);
        form.from_other_commit = c.other;
        form.commit = c.commit;
        FormDriver driver(form, tab);
        // A true result here does not mean that OK was enabled, because the refused names pass
        // this line too. The two checks below tell the cases apart: an accepted form leaves one
        // action and closes, a refused one leaves none and stays open.
        ASSERT_TRUE(driver.click_id("Criar etiqueta" + kOk));
        EXPECT_EQ(driver.actions.size(), c.enabled ? 1u : 0u) << c.name << " " << c.commit;
        EXPECT_EQ(driver.open, !c.enabled) << c.name << " " << c.commit;
    }
}

TEST(TagForm, NewTagCommands) {
    struct Case {
        const char* title;
        // Writes fields straight into the form before the driver gets it; what the user would
        // switch on goes through clicks instead.
        std::function<void(Dialog::Tag&)> fill;
        std::vector<std::string> clicks;  // before OK
        L expected;
    };
    // An empty message falls back to the tag name, hence "-m", "v1" for the annotated tag. The
    // lightweight form leaves out both -a and -m, even when a message was typed. Moving a tag adds
    // -f to the tag command and --force to the push, as a remote that already has the tag would
    // refuse a plain push.
    const Case cases[] = {
        {"annotated, empty message", [](Dialog::Tag&) {}, {}, {{"tag", "-a", "-m", "v1", "--", "v1"}}},
        {"lightweight", [](Dialog::Tag&) {}, {"Mais opções", "Etiqueta leve (sem mensagem nem autor)"},
         {{"tag", "--", "v1"}}},
        {"lightweight drops the message", [](Dialog::Tag& f) { f.message = "texto"; },
         {"Mais opções", "Etiqueta leve (sem mensagem nem autor)"}, {{"tag", "--", "v1"}}},
        {"moved on another commit and sent",
         [](Dialog::Tag& f) {
             f.message = "Versão 1";
             // The commit alone changes nothing; it reaches the command because the first click of
             // this case, "Outro commit:", selects it.
             f.commit = "abc123";
         },
         {"Outro commit:", "Enviar a etiqueta para:", "Mais opções", "Mover uma etiqueta que já existe"},
         {{"tag", "-f", "-a", "-m", "Versão 1", "--", "v1", "abc123"},
          {"push", "--progress", "--force", "--", "origin", "refs/tags/v1"}}},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with({"origin", "backup"});
        Dialog::Tag form = new_tag("v1");
        c.fill(form);
        FormDriver driver(form, tab);
        for (const auto& label : c.clicks) ASSERT_TRUE(driver.click_id(label)) << c.title << ": " << label;
        ASSERT_TRUE(driver.click_id("Criar etiqueta" + kOk));
        // Stops the test before actions[0] is read from an empty list.
        ASSERT_EQ(driver.actions.size(), 1u) << c.title;
        const RunGit& request = request_of(driver.actions[0]);
        EXPECT_EQ(request.title, "Criando etiqueta");
        EXPECT_EQ(request.repo_path, tab.path);
        // Compares the whole list, so order counts as well: the tag has to be created before the
        // push that sends it.
        EXPECT_EQ(request.commands, c.expected) << c.title;
    }
}

TEST(TagForm, SendingNeedsARemote) {
    RepoTab tab = tab_with({});
    FormDriver driver(new_tag("v1"), tab);
    // The switch is found and clicked, but without remotes it must not turn on. OK then still
    // creates the tag, with no push after it.
    ASSERT_TRUE(driver.click_id("Enviar a etiqueta para:"));
    EXPECT_FALSE(driver.form<Dialog::Tag>().push_to_remote);
    ASSERT_TRUE(driver.click_id("Criar etiqueta" + kOk));
    EXPECT_EQ(request_of(driver.only_action()).commands, (L{{"tag", "-a", "-m", "v1", "--", "v1"}}));
}

TEST(TagForm, RemoveTab) {
    struct Case {
        const char* title;
        std::vector<std::string> remotes;
        bool everywhere;
        // Kept apart from everywhere, because asking for all remotes when there are none leads to
        // a plain local removal without a confirmation.
        bool confirmed;
        L expected;
    };
    // The local delete comes first, then one push for each remote in the order of the tab's list.
    // With "origin" and "backup" that makes three commands.
    const Case cases[] = {
        {"here only", {"origin", "backup"}, false, false, {{"tag", "-d", "--", "v1"}}},
        {"everywhere",
         {"origin", "backup"},
         true,
         true,
         {{"tag", "-d", "--", "v1"},
          {"push", "--progress", "--delete", "--", "origin", "refs/tags/v1"},
          {"push", "--progress", "--delete", "--", "backup", "refs/tags/v1"}}},
        {"everywhere without remotes", {}, true, false, {{"tag", "-d", "--", "v1"}}},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with(c.remotes, {"v1", "v2"});
        Dialog::Tag form = new_tag("");
        form.remove_name = "v1";
        FormDriver driver(form, tab);
        // The tabs are reached by a number under "two-tabs" rather than by label; the next check
        // shows that 1 is the removal tab.
        ASSERT_TRUE(driver.click_id(1, "two-tabs"));
        EXPECT_EQ(driver.form<Dialog::Tag>().tab, Dialog::Tag::Tab::RemoveTag);
        if (c.everywhere) {
            ASSERT_TRUE(driver.click_id("Remover também de todos os remotos"));
        }
        ASSERT_TRUE(driver.click_id("Remover etiqueta" + kOk));
        const Action& action = driver.only_action();
        // OK yields either a request to run or a dialog that asks first. request_of is used on
        // both kinds below, so title and commands are checked alike whether or not there is a
        // confirmation.
        EXPECT_EQ(std::holds_alternative<Action::OpenDialog>(action.value), c.confirmed) << c.title;
        EXPECT_EQ(request_of(action).title, "Removendo etiqueta");
        EXPECT_EQ(request_of(action).commands, c.expected) << c.title;
    }

    // Nothing to remove: OK does nothing.
    RepoTab tab = tab_with({"origin"});
    // The name belongs to the creation tab. remove_name stays empty here, and "v1" must not stand
    // in for it.
    Dialog::Tag form = new_tag("v1");
    form.tab = Dialog::Tag::Tab::RemoveTag;
    FormDriver driver(form, tab);
    ASSERT_TRUE(driver.click_id("Remover etiqueta" + kOk));
    EXPECT_TRUE(driver.actions.empty());
    EXPECT_TRUE(driver.open);
}

TEST(TagForm, RemovePicksFromTheTagList) {
    RepoTab tab = tab_with({}, {"v1", "v2"});
    Dialog::Tag form = new_tag("");
    form.tab = Dialog::Tag::Tab::RemoveTag;
    form.remove_name = "v1";
    FormDriver driver(form, tab);
    ASSERT_TRUE(driver.click_id("##tag-remove"));
    // Entries count from zero, so 1 is "v2", the second tag. The click above has to open the list
    // first.
    driver.click_combo_entry(1);
    EXPECT_EQ(driver.form<Dialog::Tag>().remove_name, "v2");
}

TEST(ResetForm, ModesAndTheHardResetConfirmation) {
    // Has the length of a full SHA-1 object name. These commands are only compared and not run, so
    // no such commit has to exist.
    const std::string id(40, 'a');
    struct Case {
        const char* radio;
        L expected;
        bool confirmed;
    };
    const Case cases[] = {
        {"Suave: mantém arquivos e o que está preparado", {{"reset", "-q", "--soft", id}}, false},
        {"Misto: mantém os arquivos, mas tira tudo do preparo", {{"reset", "-q", "--mixed", id}}, false},
        {"Total: joga fora todas as mudanças locais", {{"reset", "-q", "--hard", id}}, true},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with({});
        FormDriver driver(new_reset_dialog(id), tab);
        // Each case clicks its own mode, so the result does not hang on the mode the dialog starts
        // with.
        ASSERT_TRUE(driver.click_id(c.radio));
        ASSERT_TRUE(driver.click_id("Mover" + kOk));
        const Action& action = driver.only_action();
        EXPECT_EQ(request_of(action).title, "Movendo o ramo");
        EXPECT_EQ(request_of(action).commands, c.expected) << c.radio;
        // Has to be fatal: when a confirmation is expected but missing, the std::get below would
        // throw instead of reporting the case.
        ASSERT_EQ(std::holds_alternative<Action::OpenDialog>(action.value), c.confirmed) << c.radio;
        if (c.confirmed) {
            const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(action.value).dialog->kind);
            EXPECT_EQ(confirm.title, "Reset total");
            EXPECT_EQ(confirm.message, "As mudanças que ainda não viraram commit serão perdidas para sempre.");
            EXPECT_EQ(confirm.button, "Fazer reset total");
        }
    }
}

TEST(ResetForm, NoCommitKeepsOkDisabled) {
    // Covers an empty commit, one of blanks alone, and one that git would read as its quiet
    // option. The mode is the hard one, so not even a confirmation may appear.
    for (const char* commit : {"", "   ", "-q"}) {
        RepoTab tab = tab_with({});
        FormDriver driver(Dialog::ResetBranch{commit, ResetMode::Hard}, tab);
        ASSERT_TRUE(driver.click_id("Mover" + kOk));
        EXPECT_TRUE(driver.actions.empty()) << "'" << commit << "'";
        EXPECT_TRUE(driver.open);
    }
}

TEST(RevertOrCherryPickForm, Commands) {
    struct Case {
        bool cherry_pick;
        bool is_merge;
        const char* title;
        L expected;
    };
    // Git refuses to revert or cherry-pick a merge without knowing which parent to compare with,
    // so merges get "-m", "1", the first parent. Revert also needs --no-edit, since it may
    // otherwise open an editor for the message and wait there.
    const Case cases[] = {
        {false, false, "Revertendo", {{"revert", "--no-edit", "c0ffee"}}},
        {false, true, "Revertendo", {{"revert", "--no-edit", "-m", "1", "c0ffee"}}},
        {true, false, "Cherry-pick", {{"cherry-pick", "c0ffee"}}},
        {true, true, "Cherry-pick", {{"cherry-pick", "-m", "1", "c0ffee"}}},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with({});
        tab.snapshot->refs.head_branch.reset();  // detached
        FormDriver driver(c.cherry_pick ? new_cherry_pick_dialog("c0ffee", c.is_merge)
                                        : new_revert_dialog("c0ffee", c.is_merge),
                          tab);
        // A merge commit's note is the form's only muted text.
        EXPECT_EQ(driver.painted_in(kTextMuted).has_value(), c.is_merge) << c.title;
        ASSERT_TRUE(driver.click_id("Continuar" + kOk));
        const RunGit& request = request_of(driver.only_action());
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.commands, c.expected) << c.title << c.is_merge;
    }
    RepoTab tab = tab_with({});
    // The commands above put no "--" before the commit, so git would take this value as its option
    // to abort. The form therefore has to yield no action for it.
    FormDriver driver(Dialog::RevertOrCherryPick{"--abort", false, true}, tab);
    ASSERT_TRUE(driver.click_id("Continuar" + kOk));
    EXPECT_TRUE(driver.actions.empty());
}

TEST(TagForm, CancelClosesWithoutActions) {
    RepoTab tab = tab_with({"origin"});
    FormDriver driver(new_tag("v1"), tab);
    ASSERT_TRUE(driver.click_id("Cancelar##dialog-cancel"));
    EXPECT_FALSE(driver.open);
    EXPECT_TRUE(driver.actions.empty());
}

// --- Real git ------------------------------------------------------------------------------------

class TagFormWithGit : public ::testing::Test {
protected:
    quorvane::testing::GitRepo repo;
    // Not owned here: the address of what add_bare_remote returns, null until SetUp has run.
    quorvane::testing::GitRepo* bare = nullptr;
    // The path is a placeholder that SetUp replaces with the repository's own.
    RepoTab tab = new_repo_tab("/r");

    // Two commits are needed so that HEAD~1 exists as a target other than the head. The push gives
    // the bare repository those commits, which a test later tags there through HEAD. The reload
    // comes last, so the tab sees the finished state.
    void SetUp() override {
        repo.commit("first");
        repo.commit("second");
        bare = &repo.add_bare_remote("origin");
        repo.push("origin", "main");
        tab = new_repo_tab(repo.path());
        reload();
    }
    // Replaces the whole snapshot with freshly read refs. A test has to call it after changing
    // refs through git directly, or the form works on the old list. A failed ASSERT here leaves
    // only this helper, not the calling test.
    void reload() {
        auto refs = load_refs(repo.path());
        ASSERT_TRUE(refs.ok()) << refs.error();
        tab.snapshot.emplace();
        tab.snapshot->refs = std::move(refs).value();
    }
    // As the tag dialog opens: the first tag of the list to remove.
    Dialog::Tag removal_of_first_tag() {
        Dialog::Tag form = new_tag("");
        if (!tab.snapshot->refs.tags.empty()) form.remove_name = tab.snapshot->refs.tags.front();
        return form;
    }
    // Runs what OK appended, through the confirmation when it is one.
    void run_ok_result(FormDriver& driver) {
        ASSERT_EQ(driver.actions.size(), 1u);
        Action& action = driver.actions[0];
        if (auto* open = std::get_if<Action::OpenDialog>(&action.value)) {
            // A second driver plays the confirmation. The button text is read from the dialog
            // itself, so the helper is not tied to one wording.
            FormDriver confirm(open->dialog.take(), tab);
            const std::string button = confirm.form<Dialog::Confirm>().button;
            ASSERT_TRUE(confirm.click_id(button + kOk));
            ASSERT_EQ(confirm.actions.size(), 1u);
            std::string output;
            ASSERT_TRUE(run_request(std::get<Action::RunGit>(confirm.actions[0].value).request, &output)) << output;
        } else {
            std::string output;
            ASSERT_TRUE(run_request(std::get<Action::RunGit>(action.value).request, &output)) << output;
        }
        // Lets the caller check the refs as git left them. It is skipped when an ASSERT above
        // fails, since that returns early.
        reload();
    }
};

TEST_F(TagFormWithGit, CreatesAnAnnotatedTagOnAnotherCommitAndSendsIt) {
    const std::string first = repo.git_line({"rev-parse", "HEAD~1"});
    Dialog::Tag form = new_tag("v1.0");
    form.from_other_commit = true;
    form.commit = first;
    FormDriver driver(form, tab);
    ASSERT_TRUE(driver.click_id("Enviar a etiqueta para:"));
    ASSERT_TRUE(driver.click_id("Criar etiqueta" + kOk));
    run_ok_result(driver);
    EXPECT_EQ(tab.snapshot->refs.tags, std::vector<std::string>{"v1.0"});
    // An annotated tag is an object of its own; a lightweight one would print "commit" here.
    EXPECT_EQ(repo.git_line({"cat-file", "-t", "v1.0"}), "tag");
    EXPECT_EQ(repo.git_line({"tag", "-l", "--format=%(contents:subject)", "v1.0"}), "v1.0");
    // The ^{commit} suffix steps from the tag object to the commit it marks. The head is the
    // second commit, so a match with the first shows that the chosen start point was used and
    // reached the remote.
    EXPECT_EQ(bare->git_line({"rev-parse", "v1.0^{commit}"}), first);
}

TEST_F(TagFormWithGit, RemovesAFetchedOptionLikeTagHereAndOnTheRemoteAfterConfirmation) {
    // git makes no tag named like an option itself; a fetch brings one from a remote.
    bare->git({"update-ref", "refs/tags/--upload-pack=x", "HEAD"});
    // Brings the tag into the local repository, so that the removal has to work in both places. In
    // the commands, "--" and the refs/tags/ prefix keep git from reading the name as an option.
    repo.git({"fetch", "--tags", "origin"});
    reload();
    ASSERT_EQ(tab.snapshot->refs.tags, std::vector<std::string>{"--upload-pack=x"});

    FormDriver driver(removal_of_first_tag(), tab);
    ASSERT_TRUE(driver.click_id(1, "two-tabs"));
    ASSERT_TRUE(driver.click_id("Remover também de todos os remotos"));
    ASSERT_TRUE(driver.click_id("Remover etiqueta" + kOk));
    ASSERT_TRUE(std::holds_alternative<Action::OpenDialog>(driver.only_action().value));
    run_ok_result(driver);
    EXPECT_TRUE(tab.snapshot->refs.tags.empty());
    EXPECT_EQ(bare->git_line({"tag", "--list"}), "");
}

TEST_F(TagFormWithGit, RemovesATagHereOnly) {
    repo.tag("v1");
    repo.git({"push", "origin", "refs/tags/v1"});
    reload();
    FormDriver driver(removal_of_first_tag(), tab);
    ASSERT_TRUE(driver.click_id(1, "two-tabs"));
    // The switch for all remotes was not clicked, so the request runs without a confirmation and
    // the remote keeps its copy.
    ASSERT_TRUE(driver.click_id("Remover etiqueta" + kOk));
    run_ok_result(driver);
    EXPECT_TRUE(tab.snapshot->refs.tags.empty());
    EXPECT_EQ(bare->git_line({"tag", "--list"}), "v1");
}

TEST_F(TagFormWithGit, HardResetMovesTheBranchAndDropsChanges) {
    const std::string first = repo.git_line({"rev-parse", "HEAD~1"});
    // A hard reset leaves untracked files where they are, so the empty status at the end relies on
    // this being a file that git tracks.
    repo.write("commit-1.txt", "changed\n");
    FormDriver driver(new_reset_dialog(first), tab);
    ASSERT_TRUE(driver.click_id("Total: joga fora todas as mudanças locais"));
    ASSERT_TRUE(driver.click_id("Mover" + kOk));
    run_ok_result(driver);
    EXPECT_EQ(repo.head(), first);
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
}

}  // namespace
}  // namespace quorvane::ui
