// The "Ações" menu and its conflicts submenu: which working-copy files count as selected, the
// enabled rule of every file entry by selection, the confirmations, and a few of the appended
// commands run by real git on a fixture repository.
#include <gtest/gtest.h>

#include <map>

#include "engine/runner.h"
#include "fixtures/git_repo.h"
#include "model/action.h"
#include "model/config.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/chrome/chrome.h"
#include "ui/dialogs/form_driver.h"
#include "ui/menus/menu_driver.h"
#include "ui/menus/menu_rects.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::MenuDriver;

// Menu entries are judged here by what a click on them appends to the `actions` vector that the
// title bar fills. Each test sets up a RepoTab by hand (status entries, selection, view,
// operation), then `activate` clicks through the menu and hands back the appended Actions. One
// Action means the entry was enabled, none means it was disabled, and the tests then unpack the
// Action down to its paths or git arguments. No Action is carried out by the menu itself, so the
// last test runs the git commands on a temporary repository to see their effect.
StatusEntry entry(std::string path, char32_t x, char32_t y) {
    StatusEntry e;
    e.path = std::move(path);
    e.index_status = x;
    e.worktree_status = y;
    return e;
}

// The fixture's repository path does not exist on disk, which works because the menu is drawn from
// the fields of `repo` and the appended Actions are only inspected. Tests that run git replace
// `repo.path` first.
class ActionsMenuFrames : public ::testing::Test {
protected:
    RepoTab repo = new_repo_tab("/nonexistent/actions-repo");
    Config config;
    std::vector<Action> actions;
    testing::RecordingShell shell;
    // The lambda draws from the members above through `this`, so a change a test makes to `repo`
    // shows at the next frame. `driver` is declared last, which means it is built after those
    // members and destroyed before them.
    MenuDriver driver{[this] { show_title_bar({{0, 0}, {1200, 29}}, &repo, config, actions, shell); }};

    void SetUp() override {
        // The snapshot has to exist before its status can be filled. The four files cover a change
        // in the working tree only (a.txt), an untracked file (b.txt), a staged change (c.txt) and
        // an unmerged file (d.txt).
        repo.snapshot.emplace();
        repo.snapshot->status = {entry("a.txt", U' ', U'M'), entry("b.txt", U'?', U'?'), entry("c.txt", U'M', U' '),
                                 entry("d.txt", U'U', U'U')};
        repo.view = ViewMode::Status;
    }
    // Replaces the earlier selection instead of adding to it, so `select({})` leaves no file
    // selected.
    void select(std::initializer_list<const char*> paths) {
        repo.selected_files.clear();
        for (const char* p : paths) repo.selected_files.insert({p, false});
    }

    // Opens the menu by a click on the middle of its title, goes through the submenu if one is
    // named, and clicks the entry. The optional `menu` argument lets the same steps serve the
    // repository menu.
    std::vector<Action> activate(const std::string& label, const std::string& submenu = "",
                                 const std::string& menu = "Ações") {
        actions.clear();
        driver.close_all();
        const auto rect = find_menu_rect(menu);
        // ASSERT_TRUE returns without a value and does not compile in a function that returns a
        // vector, hence EXPECT_TRUE followed by an explicit return before `rect` is dereferenced.
        EXPECT_TRUE(rect);
        if (!rect) return {};
        driver.click({(rect->min.x + rect->max.x) / 2, (rect->min.y + rect->max.y) / 2});
        int level = 0;
        if (!submenu.empty()) {
            // Hovering opens the submenu as a second popup, so its entries are looked up at level
            // 1 and those of the menu itself at level 0.
            EXPECT_TRUE(driver.hover_item(0, submenu));
            level = 1;
        }
        // The click must succeed for a disabled entry too. A false result therefore points to a
        // missing or renamed label, while a disabled entry shows up as an empty result.
        EXPECT_TRUE(driver.click_item(level, label)) << label;
        // `actions` is a member, so without the move it would be copied. The title bar keeps using
        // the same vector afterwards, and the next call clears it before use.
        return std::move(actions);
    }
    // The label must exist even when the answer is false, because `activate` reports a failure for
    // an entry it cannot click.
    bool enabled(const std::string& label, const std::string& submenu = "") { return activate(label, submenu).size() == 1; }
};

TEST_F(ActionsMenuFrames, FileEntriesFollowTheSelection) {
    // The order of these labels fixes the meaning of each position in the strings below. In
    // "111111011111" the only 0 is at the seventh place, so "Ignorar…" is the one entry disabled
    // for a single tracked file.
    const std::vector<std::string> labels = {"Abrir",          "Adicionar ao commit",      "Rastrear no Git LFS",
                                             "Remover arquivos…", "Retirar do commit",     "Parar de rastrear",
                                             "Ignorar…",       "Commit dos selecionados…", "Descartar selecionados…",
                                             "Histórico do arquivo…", "Quem alterou cada linha…", "Copiar caminho"};
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string enabled;  // one letter per label: 1 enabled, 0 disabled
    };
    // The cases run in order on one fixture and build on each other. The last one sets only the
    // selection and relies on the History view left by the case before it, so moving or removing a
    // case can change the result of a later one.
    const Case cases[] = {
        {"one tracked", [&] { select({"a.txt"}); }, "111111011111"},
        {"one untracked", [&] { select({"b.txt"}); }, "111110110001"},
        {"tracked and untracked", [&] { select({"a.txt", "b.txt"}); }, "110010010001"},
        {"two tracked", [&] { select({"a.txt", "c.txt"}); }, "110111011001"},
        {"the diff's file without a selection",
         [&] {
             // Clearing the selection leaves `selected_file` as the only source of a.txt, and the
             // result must equal that of selecting the file directly.
             select({});
             repo.selected_file = StatusFileChoice{"a.txt", false};
         },
         "111111011111"},
        {"search view", [&] { repo.view = ViewMode::Search; select({"a.txt"}); }, "000000000000"},
        {"a commit in the history", [&] { repo.view = ViewMode::History; repo.selection = HistorySelection::commit("x"); },
         "000000000000"},
        {"the working-copy row", [&] { repo.selection = HistorySelection::uncommitted(); }, "111111011111"},
    };
    for (const Case& c : cases) {
        c.setup();
        std::string got;
        for (const auto& label : labels) got += enabled(label) ? '1' : '0';
        EXPECT_EQ(got, c.enabled) << c.name;
    }
}

TEST_F(ActionsMenuFrames, FileEntriesAppendTheirActions) {
    select({"a.txt", "c.txt"});
    auto appended = activate("Copiar caminho");
    ASSERT_EQ(appended.size(), 1u);
    // Several paths are copied as one text with a newline between them and none at the end.
    EXPECT_EQ(std::get<Action::CopyText>(appended[0].value).text, "a.txt\nc.txt");
    appended = activate("Abrir");
    // With two files selected, "Abrir" appends a path for the first one only, joined to the
    // repository folder.
    EXPECT_EQ(std::get<Action::OpenPath>(appended.at(0).value).path,
              std::filesystem::path("/nonexistent/actions-repo/a.txt"));
    appended = activate("Parar de rastrear");
    // `stop` refers into `appended`, so its checks must come before the next assignment to that
    // vector. The same holds for `discard` and `lfs` below.
    const auto& stop = std::get<Action::RunGitInActiveTab>(appended.at(0).value);
    EXPECT_EQ(stop.title, "Parar de rastrear");
    // `--cached` takes the files out of the index and leaves them on disk. The `--` keeps a path
    // that starts with a dash from being read as an option.
    EXPECT_EQ(stop.args, (std::vector<std::string>{"rm", "--cached", "-r", "-q", "--", "a.txt", "c.txt"}));
    appended = activate("Descartar selecionados…");
    const auto& discard = std::get<Dialog::Discard>(std::get<Action::OpenDialog>(appended.at(0).value).dialog->kind);
    EXPECT_TRUE(discard.include_staged);
    EXPECT_EQ(discard.entries.size(), 2u);
    EXPECT_EQ(std::get<Action::StagePaths>(activate("Adicionar ao commit").at(0).value).paths,
              (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(std::get<Action::UnstagePaths>(activate("Retirar do commit").at(0).value).paths,
              (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(std::get<Action::CommitFiles>(activate("Commit dos selecionados…").at(0).value).paths,
              (std::vector<std::string>{"a.txt", "c.txt"}));

    select({"a.txt"});
    appended = activate("Rastrear no Git LFS");
    const auto& lfs = std::get<Action::RunGit>(appended.at(0).value).request;
    EXPECT_EQ(lfs.title, "Git LFS");
    // `--filename` makes Git LFS take the path literally, so characters such as `*` or `[` in a
    // name do not act as a pattern.
    EXPECT_EQ(lfs.commands, (CommandList{{"lfs", "track", "--filename", "--", "a.txt"}}));
    EXPECT_EQ(std::get<Action::ShowFileHistory>(activate("Histórico do arquivo…").at(0).value).file, "a.txt");
    // The vector returned by `activate` is destroyed at the end of this statement, and a reference
    // into it would dangle in the two checks that follow.
    const auto blame = std::get<Action::ShowBlame>(activate("Quem alterou cada linha…").at(0).value);  // a copy
    EXPECT_EQ(blame.file, "a.txt");
    EXPECT_FALSE(blame.commit);
    select({"b.txt"});
    appended = activate("Ignorar…");
    EXPECT_EQ(std::get<Dialog::IgnoreFiles>(std::get<Action::OpenDialog>(appended.at(0).value).dialog->kind)
                  .candidates,
              ignore_candidates("b.txt"));
}

// The repository menu commits the same selection.
TEST_F(ActionsMenuFrames, RepositoryMenuCommitsTheSelectedFiles) {
    // The files are inserted as c.txt, a.txt and expected back as a.txt, c.txt, so the order in
    // the Action must not depend on the order of selection.
    select({"c.txt", "a.txt"});
    auto appended = activate("Commit dos selecionados…", "", "Repositório");
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(std::get<Action::CommitFiles>(appended[0].value).paths, (std::vector<std::string>{"a.txt", "c.txt"}));
    // Both files stay selected here, so the view alone turns the entry off.
    repo.view = ViewMode::Search;
    EXPECT_TRUE(activate("Commit dos selecionados…", "", "Repositório").empty());
}

TEST_F(ActionsMenuFrames, RemovingTrackedFilesAsksFirstUntrackedOnesOpenTheDiscardDialog) {
    // A third tracked file, changed in both the index and the working tree, makes the count in the
    // message 3.
    repo.snapshot->status.push_back(entry("e.txt", U'M', U'M'));
    select({"a.txt", "c.txt", "e.txt"});
    auto appended = activate("Remover arquivos…");
    ASSERT_EQ(appended.size(), 1u);
    const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(appended[0].value).dialog->kind);
    EXPECT_EQ(confirm.title, "Remover arquivos");
    EXPECT_EQ(confirm.message,
              "Apagar 3 arquivo(s) da pasta e registrar a remoção? Arquivos com mudanças são recusados.");
    EXPECT_EQ(confirm.button, "Remover");
    // The removal is held inside the dialog as its pending Action. Unlike "Parar de rastrear"
    // there is no `--cached`, so this command deletes the files from disk as well.
    const auto& pending = std::get<Action::RunGitInActiveTab>(confirm.pending->value);
    EXPECT_EQ(pending.title, "Removendo");
    EXPECT_EQ(pending.args, (std::vector<std::string>{"rm", "-r", "-q", "--", "a.txt", "c.txt", "e.txt"}));

    select({"b.txt"});
    appended = activate("Remover arquivos…");
    const auto& discard = std::get<Dialog::Discard>(std::get<Action::OpenDialog>(appended.at(0).value).dialog->kind);
    EXPECT_FALSE(discard.include_staged);
    ASSERT_EQ(discard.entries.size(), 1u);
    EXPECT_TRUE(discard.entries[0].chosen);
}

TEST_F(ActionsMenuFrames, ContinueAndCancelFollowTheOperation) {
    // Each string follows the order of `labels`: "1100" enables the two rebase entries and "0011"
    // the two cherry-pick entries. A merge or a revert enables none of the four.
    const std::map<OperationState, std::string> expected = {
        {OperationState::None, "0000"},   {OperationState::Merge, "0000"},      {OperationState::Revert, "0000"},
        {OperationState::Rebase, "1100"}, {OperationState::CherryPick, "0011"},
    };
    const char* labels[] = {"Continuar rebase", "Cancelar rebase", "Continuar cherry-pick", "Cancelar cherry-pick"};
    for (const auto& [state, flags] : expected) {
        repo.snapshot->operation = state;
        std::string got;
        for (const char* label : labels) got += enabled(label) ? '1' : '0';
        EXPECT_EQ(got, flags) << static_cast<int>(state);
    }
    // A cancel asks first, with what it loses; a continue runs at once.
    const std::vector<std::tuple<OperationState, const char*, CommandList>> steps = {
        {OperationState::CherryPick, "Cancelar cherry-pick", {{"cherry-pick", "--abort"}}},
        {OperationState::Rebase, "Cancelar rebase", {{"rebase", "--abort"}}},
        {OperationState::Rebase, "Continuar rebase", {{"rebase", "--continue"}}},
    };
    for (const auto& [state, label, commands] : steps) {
        SCOPED_TRACE(label);
        repo.snapshot->operation = state;
        const auto appended = activate(label);
        ASSERT_EQ(appended.size(), 1u);
        const Action* run = &appended[0];
        // `rfind` with position 0 tests for a prefix: "Cancelar rebase" gives 0, "Continuar
        // rebase" gives npos.
        if (std::string(label).rfind("Cancelar", 0) == 0) {
            const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(run->value).dialog->kind);
            EXPECT_EQ(confirm.title, label);
            EXPECT_EQ(confirm.message,
                      "O repositório volta ao estado de antes. Resoluções de conflito já feitas serão perdidas.");
            // From here `run` points to the Action inside the dialog, so one set of checks serves
            // both kinds of entry. `appended` owns that dialog and outlives the pointer.
            run = &*confirm.pending;
        }
        const auto& request = std::get<Action::RunGit>(run->value).request;
        EXPECT_EQ(request.title, label);
        EXPECT_EQ(request.commands, commands);
    }
}

TEST_F(ActionsMenuFrames, ConflictEntriesNeedOneConflictedFile) {
    // A pair counts as a conflict when either letter is U or when both are A or both are D. So
    // "DU" qualifies through its U, while "AD" has no U and two different letters, and "MM"
    // repeats a letter that is not A or D.
    const std::vector<std::pair<std::string, bool>> pairs = {
        {"UU", true}, {"AA", true}, {"DD", true}, {"UA", true}, {"DU", true},
        {"AD", false}, {"DA", false}, {"MM", false}, {"??", false}};
    for (const auto& [letters, conflicted] : pairs) {
        repo.snapshot->status = {entry("x.txt", static_cast<unsigned char>(letters[0]), static_cast<unsigned char>(letters[1]))};
        select({"x.txt"});
        EXPECT_EQ(enabled("Marcar como resolvido", "Resolver conflitos"), conflicted) << letters;
    }
    // Two conflicted files: none of the three.
    repo.snapshot->status = {entry("x.txt", U'U', U'U'), entry("y.txt", U'A', U'A')};
    select({"x.txt", "y.txt"});
    for (const char* label : {"Resolver com a minha versão", "Resolver com a versão deles", "Marcar como resolvido"})
        EXPECT_FALSE(enabled(label, "Resolver conflitos")) << label;

    select({"x.txt"});
    auto appended = activate("Marcar como resolvido", "Resolver conflitos");
    EXPECT_EQ(std::get<Action::StagePaths>(appended.at(0).value).paths, (std::vector<std::string>{"x.txt"}));
    EXPECT_TRUE(std::get<Action::StagePaths>(appended.at(0).value).check_markers);
    appended = activate("Resolver com a minha versão", "Resolver conflitos");
    const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(appended.at(0).value).dialog->kind);
    EXPECT_EQ(confirm.title, "Resolver com a minha versão");
    EXPECT_EQ(confirm.message, "\"x.txt\" ficará com essa versão e será marcado como resolvido.");
    EXPECT_EQ(confirm.button, "Resolver");
    const auto& request = std::get<Action::RunGit>(confirm.pending->value).request;
    EXPECT_EQ(request.title, "Resolver com a minha versão");
    // The order matters: checkout writes the chosen side to the working tree, then add records it
    // and clears the unmerged state in the index. `-f` lets add accept a path that an ignore rule
    // matches.
    EXPECT_EQ(request.commands, (CommandList{{"checkout", "--ours", "--", "x.txt"}, {"add", "-f", "--", "x.txt"}}));
}

TEST_F(ActionsMenuFrames, CancellingAMergeNeedsOnlyTheMerge) {
    select({});
    for (auto [state, expected] : {std::pair{OperationState::Merge, true}, std::pair{OperationState::Rebase, false},
                                   std::pair{OperationState::None, false}}) {
        repo.snapshot->operation = state;
        EXPECT_EQ(enabled("Cancelar a mesclagem", "Resolver conflitos"), expected) << static_cast<int>(state);
    }
    // The loop ended with OperationState::None, under which the entry appends nothing.
    repo.snapshot->operation = OperationState::Merge;
    const auto appended = activate("Cancelar a mesclagem", "Resolver conflitos");
    const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(appended.at(0).value).dialog->kind);
    EXPECT_EQ(confirm.message, "Voltar ao estado anterior à mesclagem?");
    EXPECT_EQ(confirm.button, "Cancelar a mesclagem");
    const auto& request = std::get<Action::RunGit>(confirm.pending->value).request;
    EXPECT_EQ(request.title, "Cancelando a mesclagem");
    EXPECT_EQ(request.commands, (CommandList{{"merge", "--abort"}}));
}

// The appended requests run as the job runs them, on a real conflicted merge.
TEST_F(ActionsMenuFrames, RealConflictResolvedWithTheirSideThenTheFileRemoved) {
    quorvane::testing::GitRepo git;
    // Both branches change the same line of a.txt after this commit, which forces the conflict.
    // keep.txt is touched by neither and serves the removal at the end.
    git.commit("base", {{"a.txt", "base\n"}, {"keep.txt", "k\n"}});
    git.checkout_new("other");
    git.commit("theirs", {{"a.txt", "theirs\n"}});
    git.checkout("main");
    git.commit("ours", {{"a.txt", "ours\n"}});
    EXPECT_FALSE(run_git(git.path(), {"merge", "other"}).ok());
    // The status is still filled in by hand to match the real merge, but the path must be the real
    // one because the request built by the menu is run there.
    repo.path = git.path();
    repo.snapshot->status = {entry("a.txt", U'U', U'U')};
    repo.snapshot->operation = OperationState::Merge;
    select({"a.txt"});

    const auto appended = activate("Resolver com a versão deles", "Resolver conflitos");
    ASSERT_TRUE(testing::run_request(testing::request_of(appended.at(0))));
    EXPECT_EQ(git.read("a.txt"), "theirs\n");
    // M in the first column and a blank in the second mean the file is staged with no further
    // change. It differs from HEAD because HEAD holds "ours".
    EXPECT_EQ(git.git_line({"status", "--porcelain"}), "M  a.txt");

    // `git rm` refuses files with changes, so the removal uses one that is identical to HEAD. Two
    // blanks stand for such an unchanged file.
    repo.snapshot->status = {entry("keep.txt", U' ', U' ')};
    select({"keep.txt"});
    const auto removal = activate("Remover arquivos…");
    const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(removal.at(0).value).dialog->kind);
    const auto& pending = std::get<Action::RunGitInActiveTab>(confirm.pending->value);
    ASSERT_TRUE(run_git(git.path(), pending.args).ok());
    EXPECT_FALSE(std::filesystem::exists(git.path() / "keep.txt"));
    // The path limits the output to keep.txt, since a.txt is still staged from the merge and would
    // add a second line.
    EXPECT_EQ(git.git_line({"status", "--porcelain", "--", "keep.txt"}), "D  keep.txt");
}

}  // namespace
}  // namespace quorvane::ui
