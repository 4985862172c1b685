// The Git Flow form driven through the toolkit: its set-up face and its working face.
#include <gtest/gtest.h>

#include "ui/dialogs/form_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::FormDriver;
using L = CommandList;

Dialog::GitFlow flow(bool initialized) {
    return {"main", "develop", "feature/", "release/", "hotfix/", "", initialized, GitFlowKind::Feature};
}

FormDriver flow_driver(Dialog::GitFlow form, std::vector<std::string> branches, std::optional<std::string> head) {
    FormDriver driver(Dialog(std::move(form)), 450);
    for (auto& name : branches) driver.refs().local_branches.push_back(testing::local_branch(std::move(name)));
    driver.refs().head_branch = std::move(head);
    return driver;
}

const L kConfig = {{"config", "gitflow.branch.master", "main"},
                   {"config", "gitflow.branch.develop", "develop"},
                   {"config", "gitflow.prefix.feature", "feature/"},
                   {"config", "gitflow.prefix.release", "release/"},
                   {"config", "gitflow.prefix.hotfix", "hotfix/"}};

TEST(GitFlowForm, SetUp) {
    L with_develop = kConfig;
    with_develop.push_back({"branch", "--", "develop", "main"});
    struct Case {
        const char* name;
        std::string production, develop;
        std::vector<std::string> branches;
        std::optional<L> expected;  // none: "Inicializar" stays disabled
        bool note = false;          // the missing production branch is explained
    };
    const std::vector<Case> cases = {
        {"development branch made from production", "main", "develop", {"main"}, with_develop},
        {"development branch already there", "main", "develop", {"main", "develop"}, kConfig},
        {"no commit yet", "main", "develop", {}, std::nullopt, true},
        {"both named alike", "main", "main", {"main"}, std::nullopt},
        {"invalid development name", "main", "dev..x", {"main"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog::GitFlow form = flow(false);
        form.production = c.production;
        form.develop = c.develop;
        FormDriver driver = flow_driver(form, c.branches, "main");
        EXPECT_EQ(driver.shows("O ramo de produção precisa existir (faça o primeiro commit)."), c.note);
        ASSERT_TRUE(driver.click("Inicializar"));
        if (!c.expected) {
            EXPECT_TRUE(driver.actions.empty());
            EXPECT_TRUE(driver.open);
            continue;
        }
        ASSERT_EQ(driver.batches().size(), 1u);
        EXPECT_EQ(driver.batches()[0].title, "Preparando o Git Flow");
        EXPECT_EQ(driver.batches()[0].commands, *c.expected);
        EXPECT_FALSE(driver.open);
    }
}

TEST(GitFlowForm, FinishTheCurrentWork) {
    FormDriver driver = flow_driver(flow(true), {"main", "develop", "release/1.2"}, "release/1.2");
    EXPECT_TRUE(driver.shows("Você está em release \"1.2\"."));
    EXPECT_TRUE(driver.shows("Fechar"));
    ASSERT_TRUE(driver.click("Finalizar release"));
    EXPECT_FALSE(driver.open);
    ASSERT_EQ(driver.actions.size(), 1u);
    ASSERT_EQ(driver.batches().size(), 1u);
    EXPECT_EQ(driver.batches()[0].title, "Finalizando");
    EXPECT_EQ(driver.batches()[0].commands, (L{{"checkout", "main", "--"},
                                               {"merge", "--no-ff", "--no-edit", "--", "release/1.2"},
                                               {"tag", "-a", "-m", "1.2", "--", "1.2"},
                                               {"checkout", "develop", "--"},
                                               {"merge", "--no-ff", "--no-edit", "--", "main"},
                                               {"branch", "-d", "--", "release/1.2"}}));

    // No section for a branch of no kind, for an empty prefix, or on a detached HEAD.
    for (const auto& [head, empty_prefix] : {std::pair<std::optional<std::string>, bool>{"main", false},
                                             {"x", true},
                                             {std::nullopt, false}}) {
        Dialog::GitFlow form = flow(true);
        if (empty_prefix) form.feature_prefix.clear();
        FormDriver other = flow_driver(form, {"main"}, head);
        EXPECT_FALSE(other.shows("Finalizar feature"));
        EXPECT_TRUE(other.shows("Começar um novo trabalho:"));
    }

    // A development branch that git checkout would read as an option cannot be finished into.
    Dialog::GitFlow dashed = flow(true);
    dashed.develop = "--orphan=x";
    FormDriver refused = flow_driver(dashed, {"main", "feature/a"}, "feature/a");
    EXPECT_TRUE(refused.shows("O nome do ramo \"--orphan=x\" não pode começar com \"-\"."));
    ASSERT_TRUE(refused.click("Finalizar feature"));
    EXPECT_TRUE(refused.actions.empty());
}

TEST(GitFlowForm, StartNewWork) {
    struct Case {
        const char* name;
        const char* kind_label;
        std::string new_name;
        bool empty_hotfix_prefix;
        std::optional<ArgVector> expected;
    };
    const Case cases[] = {
        {"hotfix from production", "Hotfix", "1.2.1", false, ArgVector{"checkout", "-b", "hotfix/1.2.1", "main", "--"}},
        {"feature from development", "Feature", "login", false,
         ArgVector{"checkout", "-b", "feature/login", "develop", "--"}},
        {"empty prefix: the name alone", "Hotfix", "urgent", true, ArgVector{"checkout", "-b", "urgent", "main", "--"}},
        {"no name", "Release", "", false, std::nullopt},
        {"invalid name", "Release", "a b", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog::GitFlow form = flow(true);
        form.new_kind = GitFlowKind::Release;
        form.new_name = c.new_name;
        if (c.empty_hotfix_prefix) form.hotfix_prefix.clear();
        FormDriver driver = flow_driver(form, {"main", "develop"}, "main");
        ASSERT_TRUE(driver.click(c.kind_label));
        ASSERT_TRUE(driver.click("Começar"));
        if (!c.expected) {
            EXPECT_TRUE(driver.actions.empty());
            continue;
        }
        ASSERT_EQ(driver.batches().size(), 1u);
        EXPECT_EQ(driver.batches()[0].title, "Git Flow");
        EXPECT_EQ(driver.batches()[0].commands, (L{*c.expected}));
    }
}

}  // namespace
}  // namespace quorvane::ui
