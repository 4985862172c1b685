// The pull, push and fetch forms driven through the toolkit: what OK appends for each setting,
// when OK stays disabled, and the batches run by real git against a bare remote.
#include <gtest/gtest.h>

#include "engine/runner.h"
#include "fixtures/git_repo.h"
#include "ui/dialogs/form_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::FormDriver;
using L = CommandList;
using enum UpstreamTracking;
using enum RememberedChoice;

Remote remote_at(std::string name, std::string url) { return {std::move(name), std::move(url)}; }

LocalBranch branch_at(std::string name, std::string commit, std::optional<PushTarget> target = std::nullopt,
                      std::optional<std::string> upstream = std::nullopt) {
    LocalBranch b = testing::local_branch(std::move(name), std::move(commit));
    b.push_target = std::move(target);
    b.upstream = std::move(upstream);
    return b;
}

// The commands of the one RunGit of a confirmed form, after its SaveConfig.
L confirmed_commands(FormDriver& driver, std::string_view title) {
    if (driver.actions.size() != 2 || !std::holds_alternative<Action::SaveConfig>(driver.actions[0].value)) {
        ADD_FAILURE() << "expected SaveConfig and one more action, got " << driver.actions.size();
        return {};
    }
    const auto* run = std::get_if<Action::RunGit>(&driver.actions[1].value);
    if (!run) {
        ADD_FAILURE() << "the second action is not a RunGit";
        return {};
    }
    EXPECT_EQ(run->request.title, title);
    EXPECT_EQ(run->request.repo_path, driver.tab.path);
    return run->request.commands;
}

// A push row as text, for comparisons with readable failures.
std::string row(const PushBranchItem& item) {
    const char* track = item.track == Set ? " set it" : item.track == Remove ? " remove it" : " leave it";
    return item.name + " -> " + item.target + (item.send ? " send" : "") + (item.has_upstream ? " upstream" : "") +
           track;
}

void run_batch(const std::filesystem::path& folder, const L& commands) {
    for (const auto& args : commands) {
        auto result = run_git(folder, args);
        ASSERT_TRUE(result.ok()) << args.front() << ": " << result.error();
    }
}

// --- Pull -----------------------------------------------------------------------------------------

FormDriver pull_driver(Dialog::Pull pull) {
    FormDriver driver(Dialog(std::move(pull)), 520);
    driver.refs().remotes = {remote_at("origin", "https://ana:s3cret@git.example.com/app.git"),
                             remote_at("upstream", "/srv/up.git")};
    driver.refs().remote_branches = {"origin/HEAD", "origin/main", "upstream/dev"};
    driver.refs().head_branch = "main";
    return driver;
}

TEST(PullForm, ArgumentVectorsAndRememberedChoice) {
    struct Case {
        const char* name;
        bool log, no_ff, rebase;
        RememberedChoice commit_now;
        bool pull_commit, prune, tags;
        L expected;
        bool remembered;
    };
    const Case cases[] = {
        {"defaults", false, false, false, Unset, true, false, false,
         {{"fetch", "--progress", "--no-tags", "--", "origin"},
          {"pull", "--progress", "--no-rebase", "--", "origin", "refs/heads/main"}},
         true},
        {"unset choice takes pull_commit off", true, true, false, Unset, false, true, true,
         {{"fetch", "--progress", "--prune", "--tags", "--", "origin"},
          {"pull", "--progress", "--no-rebase", "--no-commit", "--log", "--no-ff", "--", "origin", "refs/heads/main"}},
         false},
        {"rebase ignores the merge options", true, true, true, Off, true, false, false,
         {{"fetch", "--progress", "--no-tags", "--", "origin"},
          {"pull", "--progress", "--rebase", "--", "origin", "refs/heads/main"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver = pull_driver({"origin", "main", "main", c.log, c.no_ff, c.rebase, c.commit_now});
        driver.config.pull_commit = c.pull_commit;
        driver.config.fetch_prune = c.prune;
        driver.config.fetch_tags = c.tags;
        ASSERT_TRUE(driver.click("Puxar"));
        EXPECT_EQ(confirmed_commands(driver, "Puxando"), c.expected);
        EXPECT_EQ(driver.config.pull_commit, c.remembered);
        EXPECT_FALSE(driver.open);
    }
}

TEST(PullForm, OkNeedsRemoteBranchAndLocalBranch) {
    struct Case {
        const char* name;
        Dialog::Pull pull;
        const char* note;  // a message shown with OK disabled
    };
    const Case cases[] = {
        {"no remote", {"", "main", "main"}, nullptr},
        {"no server branch", {"origin", "", "main"}, nullptr},
        {"detached HEAD", {"origin", "main", ""}, nullptr},
        {"remote named like an option", {"--upload-pack=touch x", "main", "main"},
         "O nome do remoto não pode começar com \"-\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver = pull_driver(c.pull);
        if (c.note) {
            EXPECT_TRUE(driver.shows(c.note));
        }
        ASSERT_TRUE(driver.click("Puxar"));
        EXPECT_TRUE(driver.actions.empty());
        EXPECT_TRUE(driver.open);
        ASSERT_TRUE(driver.click("Cancelar"));
        EXPECT_TRUE(driver.actions.empty());
        EXPECT_FALSE(driver.open);
    }
}

TEST(PullForm, AddressMaskedBranchListAndRebaseGreysTheMergeOptions) {
    FormDriver driver = pull_driver({"origin", "other", "main"});
    EXPECT_TRUE(driver.shows("https://***@git.example.com/app.git"));
    const auto texts = driver.texts();
    for (const auto& text : texts) EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;

    // The server branches of origin only, without its HEAD.
    ASSERT_TRUE(driver.click("other"));
    EXPECT_TRUE(driver.shows("main"));
    EXPECT_FALSE(driver.shows("dev"));
    EXPECT_FALSE(driver.shows("HEAD"));
    ASSERT_TRUE(driver.click("main", 1));  // the entry; the first "main" is the local branch label
    EXPECT_EQ(driver.form<Dialog::Pull>().remote_branch, "main");

    driver.form<Dialog::Pull>().rebase = true;
    ASSERT_TRUE(driver.click("Listar na mensagem os commits que chegaram"));
    EXPECT_FALSE(driver.form<Dialog::Pull>().log);
    driver.form<Dialog::Pull>().rebase = false;
    ASSERT_TRUE(driver.click("Listar na mensagem os commits que chegaram"));
    EXPECT_TRUE(driver.form<Dialog::Pull>().log);
}

// --- Push -----------------------------------------------------------------------------------------

constexpr const char* kHead = "1111111111111111111111111111111111111111";

FormDriver push_driver() {
    FormDriver driver(Dialog(Dialog::Push{"origin", "", {}, false, Unset}));
    RepoRefs& refs = driver.refs();
    refs.remotes = {remote_at("origin", "/srv/o.git"), remote_at("backup", "/srv/b.git")};
    refs.head_commit = kHead;
    refs.head_branch = "main";
    refs.local_branches = {branch_at("main", kHead, PushTarget{"origin", "trunk"}, "origin/trunk"),
                           branch_at("topic", "2222"), branch_at("wip", kHead)};
    return driver;
}

TEST(PushForm, ListBuiltForTheChosenRemoteAndRebuiltWhenItChanges) {
    FormDriver driver = push_driver();
    driver.frame();
    auto& items = driver.form<Dialog::Push>().branches;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(row(items[0]), row({"main", "trunk", true, true, Leave}));
    EXPECT_EQ(row(items[1]), row({"topic", "", false, false, Leave}));
    EXPECT_EQ(row(items[2]), row({"wip", "", false, false, Leave}));  // at HEAD, but nowhere to go

    // Ticking a row asks for its upstream and fills in its server name.
    ASSERT_TRUE(driver.click_cell("Enviar?", "topic"));
    EXPECT_EQ(row(items[1]), row({"topic", "topic", true, false, Set}));

    // Another remote: the ticks are lost, and main keeps no server name of origin's.
    ASSERT_TRUE(driver.click("origin"));
    ASSERT_TRUE(driver.click("backup"));
    auto& rebuilt = driver.form<Dialog::Push>().branches;
    EXPECT_EQ(driver.form<Dialog::Push>().listed_remote, "backup");
    EXPECT_EQ(row(rebuilt[0]), row({"main", "", true, true, Leave}));
    EXPECT_FALSE(rebuilt[1].send);
}

TEST(PushForm, ArgumentVectorsAndForcedPushConfirmed) {
    using Items = std::vector<PushBranchItem>;
    struct Case {
        const char* name;
        Items items;
        bool force, allow_force;
        RememberedChoice push_tags;
        L expected;
        bool confirmed;
    };
    const Case cases[] = {
        {"set upstream first",
         {{"feature", "", true, false, Set}, {"main", "trunk", true, true, Leave}},
         false,
         false,
         Unset,
         {{"push", "--progress", "--porcelain", "--set-upstream", "--", "origin", "refs/heads/feature:refs/heads/feature"},
          {"push", "--progress", "--porcelain", "--", "origin", "refs/heads/main:refs/heads/trunk"}},
         false},
        {"only an upstream removed", {{"old", "old", false, true, Remove}}, false, false, On,
         {{"config", "--local", "--unset", "branch.old.merge"}}, false},
        {"forced with tags", {{"main", "", true, true, Leave}}, true, true, On,
         {{"push", "--progress", "--porcelain", "--force-with-lease", "--tags", "--", "origin",
           "refs/heads/main:refs/heads/main"}},
         true},
        {"force cleared while not allowed", {{"main", "", true, true, Leave}}, true, false, Off,
         {{"push", "--progress", "--porcelain", "--", "origin", "refs/heads/main:refs/heads/main"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver = push_driver();
        driver.form<Dialog::Push>() = {"origin", "origin", c.items, c.force, c.push_tags};
        driver.config.allow_force_push = c.allow_force;
        driver.config.push_tags = false;
        EXPECT_EQ(driver.shows("Forçar o envio (só sobrescreve se ninguém enviou nada novo)"), c.allow_force);
        ASSERT_TRUE(driver.click("Enviar"));
        ASSERT_EQ(driver.actions.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<Action::SaveConfig>(driver.actions[0].value));
        EXPECT_EQ(driver.config.push_tags, c.push_tags == On);
        const Action* run = &driver.actions[1];
        if (c.confirmed) {
            const auto& open = std::get<Action::OpenDialog>(driver.actions[1].value);
            const auto& confirm = std::get<Dialog::Confirm>(open.dialog->kind);
            EXPECT_EQ(confirm.title, "Envio forçado");
            EXPECT_EQ(confirm.message, "O envio forçado pode reescrever o histórico no servidor. Continuar?");
            EXPECT_EQ(confirm.button, "Forçar envio");
            run = &*confirm.pending;
        }
        const auto& request = std::get<Action::RunGit>(run->value).request;
        EXPECT_EQ(request.title, "Enviando");
        EXPECT_EQ(request.commands, c.expected);
    }
}

TEST(PushForm, OkDisabledWithoutAnythingToDoOrWithABadServerName) {
    using Items = std::vector<PushBranchItem>;
    struct Case {
        const char* name;
        std::string remote;
        Items items;
    };
    const Case cases[] = {
        {"nothing sent", "origin", {{"main", "", false, true, Leave}}},
        {"no remote", "", {{"main", "", true, true, Leave}}},
        {"two dots in a row", "origin", {{"main", "a..b", true, true, Leave}}},
        {"a branch named like an option, sent under its own name",
         "origin",
         {{"--upload-pack=x", "", true, false, Leave}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver = push_driver();
        driver.form<Dialog::Push>() = {c.remote, c.remote, c.items, false, Off};
        ASSERT_TRUE(driver.click("Enviar"));
        EXPECT_TRUE(driver.actions.empty());
        EXPECT_TRUE(driver.open);
    }
}

TEST(PushForm, MarkAll) {
    FormDriver driver = push_driver();
    driver.form<Dialog::Push>() = {
        "origin", "origin", {{"main", "trunk", true, true, Leave}, {"topic", "", false, false, Leave}}, false, Off};
    ASSERT_TRUE(driver.click("Marcar todos"));
    const auto& items = driver.form<Dialog::Push>().branches;
    EXPECT_EQ(row(items[0]), row({"main", "trunk", true, true, Leave}));  // was sent: unchanged
    EXPECT_EQ(row(items[1]), row({"topic", "topic", true, false, Set}));
    ASSERT_TRUE(driver.click("Marcar todos"));
    EXPECT_EQ(row(items[0]), row({"main", "trunk", false, true, Leave}));
    EXPECT_EQ(row(items[1]), row({"topic", "topic", false, false, Set}));
}

// --- Fetch ----------------------------------------------------------------------------------------

TEST(FetchForm, ArgumentVectorsAndRememberedChoices) {
    struct Case {
        const char* name;
        bool all_remotes;
        RememberedChoice prune, tags;
        bool config_prune, config_tags;
        L expected;
    };
    const Case cases[] = {
        {"every remote, choices from the configuration", true, Unset, Unset, true, false,
         {{"fetch", "--progress", "--prune", "--no-tags", "--", "origin"},
          {"fetch", "--progress", "--prune", "--no-tags", "--", "backup"}}},
        {"one remote with tags", false, Off, On, true, false, {{"fetch", "--progress", "--tags", "--", "backup"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver(Dialog(Dialog::Fetch{"backup", c.all_remotes, c.prune, c.tags}), 450);
        driver.refs().remotes = {remote_at("origin", ""), remote_at("backup", "")};
        driver.config.fetch_prune = c.config_prune;
        driver.config.fetch_tags = c.config_tags;
        ASSERT_TRUE(driver.click("Buscar"));
        EXPECT_EQ(confirmed_commands(driver, "Buscando novidades"), c.expected);
        const auto& fetch = driver.form<Dialog::Fetch>();
        EXPECT_EQ(driver.config.fetch_prune, fetch.prune == On);
        EXPECT_EQ(driver.config.fetch_tags, fetch.tags == On);
    }

    FormDriver without_remotes(Dialog(Dialog::Fetch{"", true, Unset, Unset}), 450);
    without_remotes.tab.snapshot.emplace();
    ASSERT_TRUE(without_remotes.click("Buscar"));
    EXPECT_TRUE(without_remotes.actions.empty());
}

// --- With git -------------------------------------------------------------------------------------

// A remote that holds a branch named like an option of git fetch: the forms name it so that git
// reads it as a branch (were it read as --upload-pack, git would run "x" and fail).
TEST(SyncFormsWithGit, BranchNamedLikeAnOptionStaysABranch) {
    const std::string dashed = "--upload-pack=x";
    quorvane::testing::GitRepo repo;
    repo.commit("base");
    quorvane::testing::GitRepo& origin = repo.add_bare_remote("origin");
    repo.push("origin", "main");
    quorvane::testing::GitRepo other;
    other.add_remote("origin", origin.path().string());
    other.git({"fetch", "-q", "origin"});
    other.git({"checkout", "-q", "-b", "main", "origin/main"});
    const std::string theirs = other.commit("theirs", {{"theirs.txt", "t\n"}});
    other.git({"push", "-q", "origin", "main:refs/heads/feature"});
    origin.git({"update-ref", "refs/heads/" + dashed, "refs/heads/feature"});
    repo.git({"fetch", "-q", "origin"});

    FormDriver pull(Dialog(Dialog::Pull{"origin", "main", "main", false, false, false, On}), 520);
    pull.tab = new_repo_tab(repo.path());
    pull.refs().remotes = {remote_at("origin", origin.path().string())};
    pull.refs().remote_branches = {"origin/" + dashed, "origin/feature", "origin/main"};
    ASSERT_TRUE(pull.click("main", 0));  // the server-branch combo, then its entry
    ASSERT_TRUE(pull.click(dashed));
    ASSERT_EQ(pull.form<Dialog::Pull>().remote_branch, dashed);
    ASSERT_TRUE(pull.click("Puxar"));
    run_batch(repo.path(), confirmed_commands(pull, "Puxando"));
    EXPECT_EQ(repo.head(), theirs);

    // Sent under a server name of its own: the full local name is the refspec's source.
    const std::string mine = repo.commit("mine");
    repo.git({"update-ref", "refs/heads/" + dashed, mine});
    FormDriver push(
        Dialog(Dialog::Push{"origin", "origin", {{dashed, "renamed", true, false, Leave}}, false, Off}));
    push.tab = new_repo_tab(repo.path());
    push.refs().remotes = {remote_at("origin", origin.path().string())};
    ASSERT_TRUE(push.click("Enviar"));
    run_batch(repo.path(), confirmed_commands(push, "Enviando"));
    EXPECT_EQ(origin.git_line({"rev-parse", "refs/heads/renamed"}), mine);
}

TEST(SyncFormsWithGit, PushThenFetchWithPrune) {
    quorvane::testing::GitRepo repo;
    repo.commit("base");
    quorvane::testing::GitRepo& origin = repo.add_bare_remote("origin");
    repo.branch("topic");

    FormDriver push(Dialog(Dialog::Push{
        "origin", "origin", {{"main", "", false, false, Leave}, {"topic", "", false, false, Leave}}, false, Unset}));
    push.tab = new_repo_tab(repo.path());
    push.refs().remotes = {remote_at("origin", origin.path().string())};
    ASSERT_TRUE(push.click("Marcar todos"));
    ASSERT_TRUE(push.click("Enviar"));
    run_batch(repo.path(), confirmed_commands(push, "Enviando"));
    EXPECT_EQ(origin.git_line({"rev-parse", "refs/heads/topic"}), repo.head());
    EXPECT_EQ(repo.git_line({"config", "branch.topic.merge"}), "refs/heads/topic");  // ticked: upstream set

    origin.git({"branch", "-D", "topic"});
    FormDriver fetch(Dialog(Dialog::Fetch{"origin", true, On, Off}), 450);
    fetch.tab = new_repo_tab(repo.path());
    fetch.refs().remotes = {remote_at("origin", origin.path().string())};
    ASSERT_TRUE(fetch.click("Buscar"));
    run_batch(repo.path(), confirmed_commands(fetch, "Buscando novidades"));
    EXPECT_FALSE(repo.try_git({"rev-parse", "--verify", "-q", "refs/remotes/origin/topic"}).ok());
    EXPECT_TRUE(repo.try_git({"rev-parse", "--verify", "-q", "refs/remotes/origin/main"}).ok());
}

}  // namespace
}  // namespace quorvane::ui
