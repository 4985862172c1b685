// The branch, rename, remote-branch and checkout forms: what OK appends for each input, and what
// git makes of it on a fixture, also with a branch named like an option on the server.
#include <gtest/gtest.h>

#include "fixtures/git_repo.h"
#include "ui/dialogs/form_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::batch_of;
using testing::FormDriver;
using V = std::vector<std::string>;
using Commands = std::vector<V>;

using Outcome = testing::OkOutcome;
using testing::press_ok;

// The snapshot is filled by hand with just a head branch and a head commit. A test that needs
// other branches or tags must add them to the returned tab, as the checkout test below does.
RepoTab tab_on(const std::string& head) {
    RepoTab tab = new_repo_tab("/repo");
    tab.snapshot.emplace();
    tab.snapshot->refs.head_branch = head;
    tab.snapshot->refs.head_commit = "c0ffee";
    return tab;
}

TEST(BranchForm, NewBranchTab) {
    // An empty expected means that OK must append nothing. The hint is checked separately because
    // a refusal can be silent: "release-2 " with its trailing space blocks OK without a muted
    // line, while "a..b" blocks it and shows one.
    struct Case {
        const char* name;
        std::string new_name;
        bool from_other;
        std::string start;
        bool switch_to_new;
        std::optional<Outcome> expected;
        bool hint = false;  // a muted line under the fields
    };
    // switch_to_new decides between "checkout -b" and plain "branch", and the start point follows
    // the name only when from_other is set. The same "--orphan" is therefore refused in one case
    // and ignored in the next, where the batch is just "checkout -b topic".
    const Case cases[] = {
        {"from another commit, switched to", "feature/x", true, "release-2", true,
         Outcome{"Criando ramo", {{"checkout", "-b", "feature/x", "release-2"}}}},
        {"from the current version", "topic", false, "release-2", false, Outcome{"Criando ramo", {{"branch", "topic"}}}},
        {"a start point with a trailing space", "topic", true, "release-2 ", true, std::nullopt},
        {"an empty start point", "topic", true, "", true, std::nullopt},
        {"no name", "", false, "", true, std::nullopt},
        {"a name git refuses", "a..b", false, "", true, std::nullopt, true},
        {"a name like an option", "-x", false, "", true, std::nullopt, true},
        {"a start point like an option", "topic", true, "--orphan", true, std::nullopt, true},
        {"an unused start point is not checked", "topic", false, "--orphan", true,
         Outcome{"Criando ramo", {{"checkout", "-b", "topic"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepoTab tab = tab_on("main");
        Dialog::Branch branch;
        branch.new_name = c.new_name;
        branch.from_other_commit = c.from_other;
        branch.start_commit = c.start;
        branch.switch_to_new = c.switch_to_new;
        FormDriver form = FormDriver::in_column(tab, branch, 520);
        // Compared as a yes or no, so a muted line that appears in a case expecting none fails as
        // well.
        EXPECT_EQ(form.painted_in(kTextMuted).has_value(), c.hint);
        EXPECT_EQ(press_ok(form), c.expected);
    }
}

// A name git refuses says why under its field, in each form that names a new branch.
TEST(BranchForm, ARefusedNameSaysWhyUnderTheField) {
    // A case holds a whole dialog, since three different forms share these checks. No reason means
    // the name is accepted.
    struct Case {
        const char* name;
        Dialog dialog;
        const char* field;
        std::optional<std::string> reason;
    };
    const auto branch = [](std::string name) {
        Dialog::Branch form;
        form.new_name = std::move(name);
        return Dialog{std::move(form)};
    };
    const Case cases[] = {
        {"a space", branch("novo ramo"), "Nome do novo ramo:", "O nome não pode ter espaços."},
        {"two dots", branch("a..b"), "Nome do novo ramo:", "O nome não pode ter dois pontos seguidos (\"..\")."},
        {"a colon", branch("a:b"), "Nome do novo ramo:", "O nome não pode ter \":\"."},
        {"an accepted name", branch("feature/a"), "Nome do novo ramo:", std::nullopt},
        {"rename", Dialog{Dialog::RenameBranch{"main", "x.lock"}}, "Novo nome:",
         "O nome não pode terminar com \".lock\"."},
        {"remote branch", Dialog{Dialog::TrackRemoteBranch{"origin/a", "a~1", true}}, "Nome do ramo local:",
         "O nome não pode ter \"~\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FormDriver driver(c.dialog, 520);
        // This driver is built from a dialog alone, without a tab, so the head branch is put in
        // through its refs before the form is looked at.
        driver.refs().head_branch = "main";
        const auto field = driver.locate(c.field);
        ASSERT_TRUE(field);
        if (!c.reason) {
            const auto texts = driver.texts();
            // The texts come back with their spaces removed, so "O nome não pode..." begins with
            // "Onome". Every reason in the table starts that way, and the field's own label, "Nome
            // do novo ramo:", does not match the prefix.
            EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("Onome"); }));
            continue;
        }
        const auto reason = driver.locate(*c.reason);
        ASSERT_TRUE(reason);
        // Screen y grows downwards: the top edge of the reason has to lie past the bottom edge of
        // the field's label.
        EXPECT_GT(reason->first.y, field->second.y);
    }
}

TEST(BranchForm, SwitchingToTheNewBranchIsACheckBox) {
    RepoTab tab = tab_on("main");
    Dialog::Branch branch;
    branch.new_name = "topic";
    FormDriver form = FormDriver::in_column(tab, branch, 520);
    // The form starts with its default, which is ticked, so one click turns the switch off and the
    // batch becomes "branch topic" instead of "checkout -b topic".
    form.click_check_box("Mudar para o novo ramo");
    EXPECT_FALSE(form.form<Dialog::Branch>().switch_to_new);
    EXPECT_EQ(press_ok(form), (Outcome{"Criando ramo", {{"branch", "topic"}}}));
}

TEST(BranchForm, DeleteTab) {
    // The two flags after the name are whether the branch is on the server and whether it is
    // ticked for deletion.
    const DeleteBranchItem old_local{"old", false, true}, remote{"origin/feature/x", true, true},
        unticked{"keep", false, false}, no_slash{"nothing", true, true};
    struct Case {
        const char* name;
        std::vector<DeleteBranchItem> items;
        bool force;
        std::optional<Outcome> expected;
    };
    // The last value of an outcome is the confirmation. A plain "-d" of a local branch runs
    // without one; forcing, or a single server branch in the list, puts the whole batch behind it.
    // "origin/feature/x" splits into the remote "origin" and the ref "refs/heads/feature/x", so
    // later slashes stay in the branch name. "nothing" has no slash and so names no remote, which
    // leaves OK without effect.
    const Case cases[] = {
        {"one local branch", {unticked, old_local}, false,
         Outcome{"Apagando ramos", {{"branch", "-d", "--", "old"}}, false}},
        {"forced", {old_local}, true, Outcome{"Apagando ramos", {{"branch", "-D", "--", "old"}}, true}},
        {"local and on the server, in list order, split at the first slash", {old_local, unticked, remote}, false,
         Outcome{"Apagando ramos",
                 {{"branch", "-d", "--", "old"},
                  {"push", "--progress", "--delete", "--", "origin", "refs/heads/feature/x"}},
                 true}},
        {"nothing ticked", {unticked}, true, std::nullopt},
        {"a server branch without a remote", {no_slash}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepoTab tab = tab_on("main");
        Dialog::Branch branch;
        branch.tab = Dialog::Branch::Tab::DeleteBranches;
        branch.delete_list = c.items;
        branch.force_delete = c.force;
        FormDriver form = FormDriver::in_column(tab, branch, 520);
        auto outcome = press_ok(form);
        EXPECT_EQ(outcome, c.expected);
        // A confirmed outcome means that the first action opens a dialog, which is what makes the
        // nested std::get calls below valid. The wording is the same whether force or a server
        // branch caused the question.
        if (outcome && outcome->confirmed) {
            const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(form.actions[0].value).dialog->kind);
            EXPECT_EQ(confirm.title, "Confirmar exclusão");
            EXPECT_EQ(confirm.message, "Há exclusões que podem perder trabalho (no servidor ou sem mesclagem). Continuar?");
            EXPECT_EQ(confirm.button, "Apagar");
        }
    }
}

TEST(BranchForm, TabsKeepTheirFieldsAndOkActsOnTheTabShown) {
    RepoTab tab = tab_on("main");
    Dialog::Branch branch;
    // Both tabs are given input that OK would accept, so the batch shows which of them it acted
    // on.
    branch.new_name = "topic";
    branch.delete_list = {{"old", false, true}};
    FormDriver form = FormDriver::in_column(tab, branch, 520);
    form.click_at({20 + 170 + 85, 20 + 27});  // the second tab
    // If the click missed the tab, OK would create "topic" and the failure would look like a wrong
    // batch. Stopping here points at the click position instead.
    ASSERT_EQ(form.form<Dialog::Branch>().tab, Dialog::Branch::Tab::DeleteBranches);
    EXPECT_EQ(form.form<Dialog::Branch>().new_name, "topic");
    EXPECT_EQ(press_ok(form), (Outcome{"Apagando ramos", {{"branch", "-d", "--", "old"}}}));
}

TEST(RenameForm, EnabledRuleAndVector) {
    struct Case {
        std::string new_name;
        std::optional<Outcome> expected;
    };
    // Renaming a branch to its present name is refused just like an empty or invalid one. In the
    // accepted case "--" comes before both names, the old one first.
    const Case cases[] = {
        {"main", std::nullopt},
        {"", std::nullopt},
        {"bad name", std::nullopt},
        {"-x", std::nullopt},
        {"trunk", Outcome{"Renomeando ramo", {{"branch", "-m", "--", "main", "trunk"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.new_name);
        RepoTab tab = tab_on("main");
        FormDriver form = FormDriver::in_column(tab, Dialog::RenameBranch{"main", c.new_name});
        EXPECT_EQ(press_ok(form), c.expected);
    }
}

TEST(CheckoutCommitForm, EnabledRuleVectorAndWarning) {
    // Forty hex digits have the shape of a full commit hash; the form gets it as plain text, with
    // no repository behind it.
    const std::string id(40, 'a');
    struct Case {
        std::string commit;
        bool warn;
        bool force;
        std::optional<Outcome> expected;
        // Muted text has two sources here, the warning and the refusal of an option-like name, so
        // "--orphan" expects it although warn is off.
        bool grey_text;
    };
    // The closing "--" makes git read the argument before it as a version and not as a file path.
    // It cannot protect that argument from being read as an option, so "--orphan" has to be
    // refused by the form itself.
    const Case cases[] = {
        {id, false, false, Outcome{"Mudando de versão", {{"checkout", id, "--"}}}, false},
        {id, true, true, Outcome{"Mudando de versão", {{"checkout", "--force", id, "--"}}}, true},
        {"v1.0", true, false, Outcome{"Mudando de versão", {{"checkout", "v1.0", "--"}}}, true},
        {"", false, false, std::nullopt, false},
        {"a b", false, false, std::nullopt, false},
        {"--orphan", false, false, std::nullopt, true},  // the refusal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commit);
        RepoTab tab = tab_on("main");
        FormDriver form = FormDriver::in_column(tab, Dialog::CheckoutCommit{c.commit, c.warn, c.force});
        EXPECT_EQ(form.painted_in(kTextMuted).has_value(), c.grey_text);
        EXPECT_EQ(press_ok(form), c.expected);
    }
}

TEST(CheckoutRefForm, OffersBranchesThenTagsWithoutTheCurrentBranch) {
    RepoTab tab = tab_on("main");
    tab.snapshot->refs.local_branches = {ui::testing::local_branch("dev"), ui::testing::local_branch("main")};
    // The tag "main" has the same name as the current branch, and it too must be absent from the
    // choices.
    tab.snapshot->refs.tags = {"main", "v1"};
    FormDriver form = FormDriver::in_column(tab, Dialog::CheckoutRef{});
    // The form's own target is handed over because the entries are learned from what each click
    // writes into it.
    EXPECT_EQ(form.combo_choices("##checkout-pick", form.form<Dialog::CheckoutRef>().target), (V{"dev", "v1"}));

    struct Case {
        std::string target;
        std::optional<Outcome> expected;
    };
    const Case cases[] = {
        {"v1", Outcome{"Mudando de versão", {{"checkout", "v1", "--"}}}},
        {"", std::nullopt},
        {"--upload-pack=x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        FormDriver ref = FormDriver::in_column(tab, Dialog::CheckoutRef{c.target});
        EXPECT_EQ(press_ok(ref), c.expected);
    }
}

TEST(BranchFormsWithGit, ANewBranchFromAnotherCommit) {
    quorvane::testing::GitRepo repo;
    // Two commits are needed: with one, HEAD would equal the start point even if the form had
    // dropped it.
    const std::string first = repo.commit("first");
    repo.commit("second");
    RepoTab tab = testing::loaded_tab(repo.path());
    Dialog::Branch branch;
    branch.new_name = "feature/x";
    branch.from_other_commit = true;
    branch.start_commit = first;
    FormDriver form = FormDriver::in_column(tab, branch, 520);
    // OK is located from the last drawn layout, so a frame has to come before the click.
    form.draw();
    form.click_ok();
    ASSERT_EQ(form.actions.size(), 1u);
    GitJob job = testing::run_batch(*batch_of(form.actions[0]));
    EXPECT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(repo.git_line({"symbolic-ref", "--short", "HEAD"}), "feature/x");
    EXPECT_EQ(repo.head(), first);
}

// A server may hold a branch named like an option of git; fetched, it reaches the forms as a
// remote branch name.
TEST(BranchFormsWithGit, ABranchNamedLikeAnOptionOnTheServer) {
    quorvane::testing::GitRepo repo;
    repo.commit("base");
    quorvane::testing::GitRepo& origin = repo.add_bare_remote("origin");
    repo.push("origin", "main");
    // update-ref writes the ref directly, since "git branch" refuses a name that begins with a
    // dash.
    origin.git({"update-ref", "refs/heads/--upload-pack=x", "HEAD"});
    repo.git({"fetch", "-q", "origin"});
    repo.git({"update-ref", "refs/heads/-x", "HEAD"});
    // The snapshot is built once the odd refs exist and is not reloaded after the batches below,
    // so both forms work from this state.
    RepoTab tab = testing::loaded_tab(repo.path());
    const auto& remote_branches = tab.snapshot->refs.remote_branches;
    ASSERT_NE(std::find(remote_branches.begin(), remote_branches.end(), "origin/--upload-pack=x"), remote_branches.end());

    // The name proposed for the local branch is refused, with the reason.
    FormDriver track = FormDriver::in_column(tab, Dialog::TrackRemoteBranch{"origin/--upload-pack=x", "--upload-pack=x", true});
    EXPECT_TRUE(track.painted_in(kTextMuted).has_value());
    EXPECT_EQ(press_ok(track), std::nullopt);

    // Under another name the branch comes in, tracking the server's branch.
    track.form<Dialog::TrackRemoteBranch>().local_name = "upload-pack";
    EXPECT_FALSE(track.painted_in(kTextMuted).has_value());
    // The refused press appended nothing and left the form open, so the same form can be pressed
    // again and its first action is this batch.
    auto made = press_ok(track);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->commands,
              (Commands{{"checkout", "-b", "upload-pack", "--track", "refs/remotes/origin/--upload-pack=x", "--"}}));
    GitJob job = testing::run_batch(*batch_of(track.actions[0]));
    EXPECT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(repo.git_line({"symbolic-ref", "--short", "HEAD"}), "upload-pack");
    // The upstream is recorded under the server's own name for the branch, without "origin".
    EXPECT_EQ(repo.git_line({"config", "branch.upload-pack.merge"}), "refs/heads/--upload-pack=x");

    // Deleting it on the server and a local branch named like an option: git deletes both.
    repo.checkout("main");
    Dialog::Branch branch;
    branch.tab = Dialog::Branch::Tab::DeleteBranches;
    // "-x" points at the same commit as main, so git counts it as merged and "-d" is enough.
    branch.delete_list = {{"-x", false, true}, {"origin/--upload-pack=x", true, true}};
    FormDriver remove = FormDriver::in_column(tab, branch, 520);
    auto deleted = press_ok(remove);
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->confirmed);
    EXPECT_EQ(deleted->commands, (Commands{{"branch", "-d", "--", "-x"},
                                           {"push", "--progress", "--delete", "--", "origin",
                                            "refs/heads/--upload-pack=x"}}));
    // The action is a confirmation dialog this time; batch_of takes the batch out of it, and it is
    // run without answering the question.
    job = testing::run_batch(*batch_of(remove.actions[0]));
    EXPECT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(origin.git_line({"for-each-ref", "--format=%(refname)"}), "refs/heads/main");
    // rev-parse --verify fails for a ref that does not exist, so a failed command is the proof of
    // deletion.
    EXPECT_FALSE(repo.try_git({"rev-parse", "-q", "--verify", "refs/heads/-x"}).ok());
}

}  // namespace
}  // namespace quorvane::ui
