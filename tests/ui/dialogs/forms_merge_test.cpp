// The merge and rebase forms: the candidates, what OK appends for each input, and a merge run
// by git on a fixture with a submodule.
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

// The commands one click on OK appended in a plain batch with this title; none when nothing was.
std::optional<Commands> press_ok(FormDriver& form, const std::string& title) {
    auto outcome = testing::press_ok(form);
    if (!outcome) return std::nullopt;
    EXPECT_FALSE(outcome->confirmed);
    EXPECT_EQ(outcome->title, title);
    return outcome->commands;
}

RepoTab tab_with(std::vector<std::string> submodules) {
    RepoTab tab = new_repo_tab("/repo");
    tab.snapshot.emplace();
    auto& refs = tab.snapshot->refs;
    refs.head_branch = "main";
    refs.local_branches = {ui::testing::local_branch("main"), ui::testing::local_branch("dev")};
    refs.remote_branches = {"origin/HEAD", "origin/main", "origin/dev", "main"};
    refs.submodules = std::move(submodules);
    return tab;
}

TEST(MergeForm, OffersLocalThenRemoteBranchesWithoutHeadEntries) {
    RepoTab tab = tab_with({});
    FormDriver form = FormDriver::in_column(tab, Dialog::Merge{});
    EXPECT_EQ(form.combo_choices("##merge-pick", form.form<Dialog::Merge>().target),
              (V{"dev", "origin/main", "origin/dev"}));
}

TEST(MergeForm, EnabledRuleAndCommands) {
    struct Case {
        const char* name;
        Dialog::Merge merge;
        std::vector<std::string> submodules;
        std::optional<Commands> expected;
    };
    const Case cases[] = {
        {"defaults", {"dev", true, false, false}, {}, Commands{{"merge", "--", "dev"}}},
        {"every option", {"origin/dev", false, true, true}, {}, Commands{{"merge", "--no-commit", "--no-ff", "--log", "--", "origin/dev"}}},
        {"with submodules", {"dev", true, false, false}, {"lib"},
         Commands{{"merge", "--", "dev"}, {"submodule", "update", "--init"}}},
        {"no target", {"", true, false, false}, {}, std::nullopt},
        {"a target with a space", {"dev ", true, false, false}, {}, std::nullopt},
        {"a target like an option", {"--upload-pack=x", true, false, false}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepoTab tab = tab_with(c.submodules);
        FormDriver form = FormDriver::in_column(tab, c.merge);
        EXPECT_EQ(press_ok(form, "Mesclando"), c.expected);
    }
}

TEST(MergeForm, OptionsAreCheckBoxes) {
    RepoTab tab = tab_with({});
    FormDriver form = FormDriver::in_column(tab, Dialog::Merge{"dev", true, false, false});
    form.click_check_box("Registrar a mesclagem na hora (se não houver conflitos)");
    form.click_check_box("Listar na mensagem os commits mesclados");
    form.click_check_box("Criar commit de mesclagem mesmo podendo avançar direto");
    EXPECT_EQ(press_ok(form, "Mesclando"), (Commands{{"merge", "--no-commit", "--no-ff", "--log", "--", "dev"}}));
}

TEST(RebaseForm, EnabledRuleAndCommand) {
    const std::string id = "0123456789abcdef0123456789abcdef01234567";
    struct Case {
        std::string target;
        std::optional<Commands> expected;
        bool refusal;
    };
    const Case cases[] = {
        {id, Commands{{"rebase", id}}, false},  // passed whole, shown short
        {"origin/main", Commands{{"rebase", "origin/main"}}, false},
        {"", std::nullopt, false},
        {"-i", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        RepoTab tab = tab_with({});
        FormDriver form = FormDriver::in_column(tab, Dialog::Rebase{c.target});
        EXPECT_EQ(form.painted_in(kTextMuted).has_value(), c.refusal);
        EXPECT_EQ(press_ok(form, "Rebaseando"), c.expected);
    }
}

// The feature branch moves the submodule on; after the merge its folder follows.
TEST(MergeFormWithGit, MergesAndThenUpdatesTheSubmodules) {
    quorvane::testing::GitRepo library;
    const std::string one = library.commit("one", {{"lib.txt", "1\n"}});
    quorvane::testing::GitRepo repo;
    repo.commit("base");
    repo.add_submodule(library, "lib");
    repo.checkout_new("feature");
    const std::string two = library.commit("two", {{"lib.txt", "2\n"}});
    repo.git({"-C", "lib", "fetch", "-q", "origin"});
    repo.git({"-C", "lib", "checkout", "-q", two});
    const std::string feature = repo.commit("the library moves on");
    repo.checkout("main");
    repo.git({"-C", "lib", "checkout", "-q", one});
    repo.commit("on main");
    RepoTab tab = testing::loaded_tab(repo.path());
    ASSERT_EQ(tab.snapshot->refs.submodules, (V{"lib"}));

    FormDriver form = FormDriver::in_column(tab, Dialog::Merge{"feature", true, false, false});
    auto commands = press_ok(form, "Mesclando");
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 2u);
    GitJob job = testing::run_batch(std::get<Action::RunGit>(form.actions[0].value).request);
    EXPECT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(repo.git_line({"rev-parse", "HEAD^2"}), feature);
    EXPECT_EQ(repo.read("lib/lib.txt"), "2\n");
}

}  // namespace
}  // namespace quorvane::ui
