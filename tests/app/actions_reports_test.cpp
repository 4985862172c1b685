#include <gtest/gtest.h>

#include <regex>

#include "app/app.h"
#include "app/reports.h"
#include "base/text.h"
#include "app/test_app.h"
#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace quorvane {
namespace {

using testing::TestApp;
using testing::GitRepo;
using testing::ScopedEnv;
using testing::TempDir;

using Shown = std::optional<std::pair<std::string, std::string>>;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ReportActions, StashShowsTrackedAndUntrackedChanges) {
    GitRepo repo;
    repo.commit("one", {{"file.txt", "first\n"}});
    repo.write("file.txt", "first\nchanged\n");
    repo.stash("wip", "new.txt");  // the untracked file goes into the stash too
    TestApp app;
    app.open(repo.path());

    handle_action(*app, Action::ShowStash{"stash@{0}"});
    const Shown shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, "Mudanças guardadas em stash@{0}");
    EXPECT_TRUE(contains(shown->second, "+changed")) << shown->second;
    EXPECT_TRUE(contains(shown->second, "new.txt")) << shown->second;

    // A stash that does not exist: git's error, through the error dialog.
    handle_action(*app, Action::ShowStash{"stash@{7}"});
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->first, "Algo não deu certo");
    EXPECT_FALSE(app.titled_message()->second.empty());
    // A selector that git would read as an option is refused before git runs.
    handle_action(*app, Action::ShowStash{"--output=/tmp/x"});
    ASSERT_TRUE(app.titled_message());
    EXPECT_TRUE(contains(app.titled_message()->second, "não pode começar com \"-\""));
}

TEST(ReportActions, BlameOfTheFileAndOfAnOlderCommit) {
    GitRepo repo;
    const std::string first = repo.commit("one", {{"notes.txt", "alpha\n"}});
    repo.commit("two", {{"notes.txt", "alpha\nbeta\n"}});
    TestApp app;
    app.open(repo.path());

    handle_action(*app, Action::ShowBlame{"notes.txt", std::nullopt});
    Shown shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, "Autoria de notes.txt");
    const auto lines = split_lines(shown->second);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(std::string(lines[0]), "2024-01-01") && contains(std::string(lines[0]), "alpha"));
    EXPECT_TRUE(contains(std::string(lines[1]), "beta"));

    handle_action(*app, Action::ShowBlame{"notes.txt", first});
    shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(split_lines(shown->second).size(), 1u);

    handle_action(*app, Action::ShowBlame{"missing.txt", std::nullopt});
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->first, "Algo não deu certo");
}

TEST(ReportActions, CompareWithCurrentBranch) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}});
    repo.branch("empty");
    repo.checkout_new("feature");
    repo.commit("feature work", {{"f.txt", "from the feature\n"}});
    repo.checkout("main");
    repo.commit("main work", {{"m.txt", "only on main\n"}});
    TestApp app;
    app.open(repo.path());

    // The branch's own changes since it left the current branch, the summary first.
    handle_action(*app, Action::CompareWithCurrentBranch{"feature"});
    Shown shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, "feature comparado com o ramo atual");
    EXPECT_LT(shown->second.find("f.txt |"), shown->second.find("+from the feature"));
    EXPECT_FALSE(contains(shown->second, "m.txt"));

    handle_action(*app, Action::CompareWithCurrentBranch{"empty"});
    shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->second, "Não há diferenças.");

    handle_action(*app, Action::CompareWithCurrentBranch{"nowhere"});
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->first, "Algo não deu certo");
}

TEST(ReportActions, RepositoryDetails) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    repo.tag("v1");
    repo.branch("side");
    repo.stash("wip", "a.txt");
    repo.add_remote("origin", "https://ana:s3cret'Pw\"@example.com/team/repo.git");  // quotes in the password
    TestApp app;
    RepoTab& tab = app.open(repo.path());

    handle_action(*app, Action::ShowRepoDetails{});
    Shown shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, "Detalhes do repositório");
    const std::string expected_head = "Pasta: " + tab.path.string() + "\nRamo atual: main\nCommit atual: " +
                                      repo.head() +
                                      "\nRamos locais: 2   Etiquetas: 1   Guardados: 1   Submódulos: 0"
                                      "\nRemoto origin: https://***@example.com/team/repo.git\n\ncount: ";
    EXPECT_EQ(shown->second.substr(0, expected_head.size()), expected_head);
    EXPECT_FALSE(contains(shown->second, "s3cret"));
    EXPECT_NE(shown->second.back(), '\n');

    // A detached HEAD.
    repo.git({"checkout", "-q", "--detach"});
    reload_tab(tab, [] {});
    for (int i = 0; i < 3000 && tab.loading(); ++i) {
        poll_tab_loader(tab, [] {}, app->config);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(contains(repo_details_text(tab), "\nRamo atual: (fora de um ramo)\n"));
}

TEST(ReportActions, DetailsWithoutCommitsOrSnapshot) {
    GitRepo repo;
    TestApp app;
    RepoTab& tab = app.open(repo.path());
    ASSERT_TRUE(tab.snapshot);
    EXPECT_TRUE(contains(repo_details_text(tab), "\nCommit atual: (nenhum)\n"));

    // Without a snapshot: the folder and, since git reads the repository, the object counts.
    RepoTab bare = new_repo_tab(repo.path());
    const std::string text = repo_details_text(bare);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Pasta: " + repo.path().string());
    EXPECT_TRUE(contains(text, "\n\ncount: "));
    TempDir plain;
    EXPECT_EQ(repo_details_text(new_repo_tab(plain.path())), "Pasta: " + plain.path().string());
}

TEST(ReportActions, PerformanceLines) {
    GitRepo repo;
    repo.commit("one");
    const std::regex timed("Status dos arquivos: \\d+ ms\n100 commits do histórico: \\d+ ms\nRamos e etiquetas: \\d+ ms");
    EXPECT_TRUE(std::regex_match(repo_performance_text(repo.path()), timed)) << repo_performance_text(repo.path());

    // Each failed read names git's error and the report goes on.
    TempDir plain;
    const std::string report = repo_performance_text(plain.path());
    const auto lines = split_lines(report);
    ASSERT_EQ(lines.size(), 3u);
    for (auto line : lines) EXPECT_TRUE(contains(std::string(line), ": falhou (")) << line;

    TestApp app;
    app.open(repo.path());
    handle_action(*app, Action::MeasurePerformance{});
    ASSERT_TRUE(app.text_viewer());
    EXPECT_EQ(app.text_viewer()->first, "Desempenho do repositório");
}

TEST(ReportActions, RepositoryReportsNeedARepositoryTab) {
    TestApp app;  // a new-tab page only
    handle_action(*app, Action::ShowStash{"stash@{0}"});
    handle_action(*app, Action::ShowBlame{"a.txt", std::nullopt});
    handle_action(*app, Action::CompareWithCurrentBranch{"main"});
    handle_action(*app, Action::ShowRepoDetails{});
    handle_action(*app, Action::MeasurePerformance{});
    EXPECT_FALSE(app->dialog);
}

TEST(ReportActions, ProcessViewer) {
    TestApp app;
    handle_action(*app, Action::ShowProcessViewer{});
    Shown shown = app.text_viewer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, "Visualizador de processos");
    EXPECT_EQ(shown->second, "Nenhuma operação do Git foi executada com janela de andamento nesta sessão.");

    app->log = {"10:00:00  Puxando (concluído)\n  git pull", "10:01:00  Enviando (não deu certo)\n  git push"};
    handle_action(*app, Action::ShowProcessViewer{});
    EXPECT_EQ(app.text_viewer()->second,
              "10:00:00  Puxando (concluído)\n  git pull\n\n10:01:00  Enviando (não deu certo)\n  git push");
}

TEST(ReportActions, SshAgentText) {
    const std::string advice =
        "O agente SSH não está em execução. No Windows, ative o serviço \"OpenSSH Authentication Agent\" na janela "
        "Serviços e depois use ssh-add no terminal para carregar a chave.";
    struct Case {
        std::optional<int> exit_code;
        std::string output;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "", advice},  // ssh-add could not be started
        {2, "Could not open a connection to your authentication agent.\n", advice},
        {0, "256 SHA256:abc ana@host (ED25519)\n", "O agente SSH está ativo.\n\n256 SHA256:abc ana@host (ED25519)"},
        {1, "  The agent has no identities.\n", "O agente SSH está ativo.\n\nThe agent has no identities."},
        {0, "bad \xff byte", "O agente SSH está ativo.\n\nbad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(ssh_agent_text(c.exit_code, c.output), c.expected) << c.output;

    // ssh-add missing from the search path: the advice in the "Agente SSH" message, not an error.
    TempDir empty;
    ScopedEnv path("PATH", empty.path().c_str());
    TestApp app;
    handle_action(*app, Action::StartSshAgent{});
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(*app.titled_message(), (std::pair<std::string, std::string>{"Agente SSH", advice}));
}

}  // namespace
}  // namespace quorvane
