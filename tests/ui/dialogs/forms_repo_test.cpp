// The ignore, remote, submodule and worktree forms driven through the toolkit; the worktree made
// by real git on a fixture repository.
#include <gtest/gtest.h>

#include <functional>

#include "base/paths.h"
#include "base/text.h"
#include "engine/refs.h"
#include "fixtures/git_repo.h"
#include "ui/dialogs/form_driver.h"

namespace quorvane::ui {
namespace {

using testing::FormDriver;
using testing::request_of;
using testing::run_request;
using L = CommandList;

const std::string kOk = "##dialog-ok";

RepoTab loaded_tab(std::vector<Remote> remotes = {}) {
    RepoTab tab = new_repo_tab("/r");
    tab.snapshot.emplace();
    tab.snapshot->refs.remotes = std::move(remotes);
    return tab;
}

TEST(IgnoreForm, CandidatesAndPattern) {
    const Dialog::IgnoreFiles form{"/docs/img/logo.png", {"/docs/img/logo.png", "*.png", "/docs/img/"}};
    struct Case {
        int candidate;  // -1: none clicked
        const char* typed;
        const char* expected;  // nullptr: OK stays disabled
    };
    const Case cases[] = {
        {-1, nullptr, "/docs/img/logo.png"},
        {1, nullptr, "*.png"},
        {2, nullptr, "/docs/img/"},
        {-1, " build/ ", " build/ "},  // as typed
        {-1, "   ", nullptr},
        {-1, "", nullptr},
    };
    for (const auto& c : cases) {
        RepoTab tab = loaded_tab();
        FormDriver driver(form, tab);
        if (c.candidate >= 0) {
            ASSERT_TRUE(driver.click_id(c.candidate, form.candidates[c.candidate]));
        }
        if (c.typed) driver.form<Dialog::IgnoreFiles>().pattern = c.typed;
        ASSERT_TRUE(driver.click_id("Ignorar" + kOk));
        if (!c.expected) {
            EXPECT_TRUE(driver.actions.empty());
            EXPECT_TRUE(driver.open);
            continue;
        }
        EXPECT_EQ(std::get<Action::AddIgnorePattern>(driver.only_action().value).pattern, c.expected);
        EXPECT_FALSE(driver.open);
    }
}

TEST(RemoteForm, NamesAddressesAndCommands) {
    const Remote stored{"origin", "https://ana:s3cret@example.com/team/repo.git"};
    struct Case {
        const char* title;
        std::optional<std::string> old_name;
        const char* name;
        const char* url;
        bool enabled;
        L expected;  // empty: OK closes without a request
    };
    const Case cases[] = {
        {"new", std::nullopt, "origin", " /srv/repo.git ", true, {{"remote", "add", "--", "origin", "/srv/repo.git"}}},
        {"new, option-like address", std::nullopt, "origin", " -x", false, {}},
        {"new, blank address", std::nullopt, "origin", "  ", false, {}},
        {"new, bad name", std::nullopt, "-o", "/srv/repo.git", false, {}},
        {"same name, new address", "mirror", "mirror", "/srv/new.git",
         true, {{"remote", "set-url", "--", "mirror", "/srv/new.git"}}},
        {"renamed", "mirror", "backup", "/srv/new.git", true,
         {{"remote", "rename", "--", "mirror", "backup"}, {"remote", "set-url", "--", "backup", "/srv/new.git"}}},
        // The stored address is shown masked; left so, it is kept and never written out.
        {"credentials left hidden", "origin", "origin", stored.url.c_str(), true, {}},
        {"renamed, credentials left hidden", "origin", "upstream", stored.url.c_str(), true,
         {{"remote", "rename", "--", "origin", "upstream"}}},
        {"new host under the hidden credentials", "origin", "origin", "https://***@example.org/team/repo.git",
         false, {}},
        {"credentials typed again", "origin", "origin", "https://bia:novo@example.org/repo.git", true,
         {{"remote", "set-url", "--", "origin", "https://bia:novo@example.org/repo.git"}}},
        {"credentials removed", "origin", "origin", "https://example.com/team/repo.git", true,
         {{"remote", "set-url", "--", "origin", "https://example.com/team/repo.git"}}},
    };
    for (const auto& c : cases) {
        RepoTab tab = loaded_tab({stored, {"mirror", "/srv/old.git"}});
        FormDriver driver(Dialog::EditRemote{c.name, c.url, c.old_name}, tab);
        driver.frame();
        if (std::string_view(c.url) == stored.url) {
            EXPECT_EQ(driver.form<Dialog::EditRemote>().url, "https://***@example.com/team/repo.git") << c.title;
        }
        ASSERT_TRUE(driver.click_id("Salvar" + kOk));
        EXPECT_EQ(driver.open, !c.enabled) << c.title;
        if (c.expected.empty()) {
            EXPECT_TRUE(driver.actions.empty()) << c.title;
            continue;
        }
        const RunGit& request = request_of(driver.only_action());
        EXPECT_EQ(request.title, "Salvando remoto");
        EXPECT_EQ(request.commands, c.expected) << c.title;
    }
}

TEST(SubmoduleForm, AddressAndFolder) {
    struct Case {
        const char* url;
        const char* path;
        bool enabled;
    };
    const Case cases[] = {
        {" ../lib.git ", " libs/lib ", true}, {"", "libs/lib", false},       {"../lib.git", "  ", false},
        {"-u", "libs/lib", false},            {"../lib.git", "-p", false},   {" -u", "libs/lib", true},
    };
    for (const auto& c : cases) {
        RepoTab tab = loaded_tab();
        FormDriver driver(Dialog::AddSubmodule{c.url, c.path}, tab);
        ASSERT_TRUE(driver.click_id("Adicionar" + kOk));
        ASSERT_EQ(driver.actions.size(), c.enabled ? 1u : 0u) << c.url << "|" << c.path;
        if (!c.enabled) continue;
        const RunGit& request = request_of(driver.actions[0]);
        EXPECT_EQ(request.title, "Adicionando submódulo");
        const std::string url = std::string(trim_whitespace(c.url)), path = std::string(trim_whitespace(c.path));
        EXPECT_EQ(request.commands, (L{{"submodule", "add", "--", url, path}}));
    }
}

// --- Worktrees -----------------------------------------------------------------------------------

class WorktreeForm : public ::testing::Test {
protected:
    quorvane::testing::GitRepo repo;
    RepoTab tab = new_repo_tab("/r");

    void SetUp() override {
        repo.commit("first");
        repo.branch("topic");
        repo.branch("other");
        reload();
    }
    void reload() {
        auto refs = load_refs(repo.path());
        ASSERT_TRUE(refs.ok()) << refs.error();
        tab = new_repo_tab(repo.path());
        tab.snapshot.emplace();
        tab.snapshot->refs = std::move(refs).value();
    }
    std::string sibling(const std::string& suffix) {
        return path_lossy_text(repo.path().parent_path() / (path_lossy_text(repo.path().filename()) + suffix));
    }
    static Dialog::NewWorktree existing(std::string branch) {
        Dialog::NewWorktree form;
        form.existing_branch = std::move(branch);
        return form;
    }
};

TEST_F(WorktreeForm, NoSnapshotClosesAtOnce) {
    tab.snapshot.reset();
    FormDriver driver(existing("topic"), tab);
    driver.frame();
    EXPECT_FALSE(driver.open);
    EXPECT_TRUE(driver.actions.empty());
}

TEST_F(WorktreeForm, NewBranchFollowsTheFolderAndIsMadeByGit) {
    FormDriver driver(existing("topic"), tab);
    driver.frame();
    EXPECT_EQ(driver.form<Dialog::NewWorktree>().folder, sibling("-topic"));
    ASSERT_TRUE(driver.click_id("Novo, a partir do commit atual:"));
    driver.type("##worktree-new-branch", "feature/x");
    const std::string folder = sibling("-feature-x");
    EXPECT_EQ(driver.form<Dialog::NewWorktree>().folder, folder);

    ASSERT_TRUE(driver.click_id("Criar" + kOk));
    auto& clone = std::get<Action::CloneRepository>(driver.only_action().value);
    EXPECT_EQ(clone.path, path_from_utf8(folder));
    EXPECT_TRUE(clone.name.empty());
    EXPECT_TRUE(clone.folder.empty());
    EXPECT_EQ(clone.request.title, "Criando worktree");
    EXPECT_EQ(clone.request.repo_path, repo.path());
    EXPECT_EQ(clone.request.commands,
              (L{{"worktree", "add", "--detach", "--", folder}, {"-C", folder, "switch", "-c", "feature/x"}}));
    std::string output;
    ASSERT_TRUE(run_request(clone.request, &output)) << output;
    EXPECT_EQ(repo.git_line({"-C", folder, "branch", "--show-current"}), "feature/x");
    repo.git({"worktree", "remove", "--force", folder});
}

TEST_F(WorktreeForm, ExistingBranchWithoutANewTab) {
    FormDriver driver(existing("other"), tab);
    ASSERT_TRUE(driver.click_id("Abrir em nova aba"));
    ASSERT_TRUE(driver.click_id("Criar" + kOk));
    const RunGit& request = request_of(driver.only_action());
    const std::string folder = sibling("-other");
    EXPECT_EQ(request.commands, (L{{"worktree", "add", "--", folder, "other"}}));
    std::string output;
    ASSERT_TRUE(run_request(request, &output)) << output;
    EXPECT_EQ(repo.git_line({"-C", folder, "branch", "--show-current"}), "other");
    repo.git({"worktree", "remove", "--force", folder});
}

TEST_F(WorktreeForm, TypedFolderStopsFollowingTheBranch) {
    FormDriver driver(existing("topic"), tab);
    driver.frame();
    const std::string typed = sibling("-mine");
    auto& form = driver.form<Dialog::NewWorktree>();
    form.folder.clear();
    driver.type("##worktree-folder", typed);
    EXPECT_EQ(form.folder, typed);
    ASSERT_TRUE(driver.click_id("##worktree-branch"));
    driver.click_combo_entry(1);  // main, other, topic
    EXPECT_EQ(form.existing_branch, "other");
    EXPECT_EQ(form.folder, typed);
    EXPECT_EQ(form.suggested_folder, sibling("-other"));
}

TEST_F(WorktreeForm, ABranchOpenElsewhereCannotBePicked) {
    const auto elsewhere = repo.scratch_folder("elsewhere");
    repo.add_worktree(elsewhere / "wt", "topic", false);
    reload();
    FormDriver driver(existing(""), tab);
    auto& form = driver.form<Dialog::NewWorktree>();
    ASSERT_TRUE(driver.click_id("##worktree-branch"));
    driver.click_combo_entry(2);  // main, other, topic: topic is greyed out
    EXPECT_EQ(form.existing_branch, "");
    ASSERT_TRUE(driver.click_id("##worktree-branch"));
    driver.click_combo_entry(0);  // main is checked out in the repository itself
    EXPECT_EQ(form.existing_branch, "");
    ASSERT_TRUE(driver.click_id("##worktree-branch"));
    driver.click_combo_entry(1);
    EXPECT_EQ(form.existing_branch, "other");
}

TEST_F(WorktreeForm, ProblemsKeepOkDisabled) {
    struct Case {
        const char* title;
        std::function<void(Dialog::NewWorktree&)> fill;
    };
    const Case cases[] = {
        {"relative folder", [](Dialog::NewWorktree& f) { f.folder = "wt"; }},
        {"inside the repository",
         [this](Dialog::NewWorktree& f) { f.folder = path_lossy_text(repo.path() / "wt"); }},
        {"existing name for a new branch",
         [](Dialog::NewWorktree& f) {
             f.new_branch_mode = true;
             f.new_branch = "topic";
         }},
        {"no branch", [](Dialog::NewWorktree& f) { f.existing_branch.clear(); }},
        {"the current branch", [](Dialog::NewWorktree& f) { f.existing_branch = "main"; }},
        {"no commits yet", [this](Dialog::NewWorktree&) { tab.snapshot->refs.head_commit.reset(); }},  // last
    };
    for (const auto& c : cases) {
        Dialog::NewWorktree form = existing("topic");
        FormDriver driver(form, tab);
        driver.frame();
        c.fill(driver.form<Dialog::NewWorktree>());
        ASSERT_TRUE(driver.click_id("Criar" + kOk));
        EXPECT_TRUE(driver.actions.empty()) << c.title;
        EXPECT_TRUE(driver.open) << c.title;
    }
}

}  // namespace
}  // namespace quorvane::ui
