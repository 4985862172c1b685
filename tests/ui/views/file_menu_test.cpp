/*
 * Checks the context menu of the changed-file lists in two ways. Two tests call build_file_menu
 * directly with made-up status entries and compare the labels and the action each entry carries.
 * The last one draws the lists through a frame driver, opens the menu with a secondary click and
 * picks an entry. No git command runs here: the expected commands are compared as argument lists
 * inside the actions.
 */
#include "ui/views/file_menu.h"

#include <gtest/gtest.h>

#include "model/config.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/views/file_lists.h"
#include "ui/views/status_frames.h"

namespace quorvane::ui {
namespace {

using testing::entry;
using testing::tab_with;

// Separators are entries with an empty label and stay in the result, so a position here is also a
// position in the menu.
std::vector<std::string> labels_of(const std::vector<FileMenuEntry>& menu) {
    std::vector<std::string> labels;
    for (const auto& e : menu) labels.push_back(e.label);
    return labels;
}

// Returns a reference into the menu, which must outlive it. With equal labels the first one wins.
const FileMenuEntry& find(const std::vector<FileMenuEntry>& menu, const std::string& label) {
    for (const auto& e : menu)
        if (e.label == label) return e;
    // A missing label ends the test with its name in the message instead of leaving a dangling
    // reference.
    throw std::runtime_error("no entry " + label);
}

TEST(FileMenu, EntriesByWhatWasClicked) {
    const std::vector<std::string> tail = {"", "Abrir arquivo", "Mostrar na pasta", "Copiar caminho"};
    // The head is taken by value, so each case extends its own copy and the shared tails stay
    // unchanged.
    const auto with = [](std::vector<std::string> head, const std::vector<std::string>& more) {
        head.insert(head.end(), more.begin(), more.end());
        return head;
    };
    struct Case {
        const char* name;
        std::vector<StatusEntry> entries;
        bool staged;
        std::vector<std::string> labels;
    };
    // The two characters are git's short status codes, index first and working tree second. A
    // conflict is not only U/U: A/A has no U at all and must still get the resolve entries.
    const auto modified = entry("a.txt", U' ', U'M'), untracked = entry("n.txt", U'?', U'?'),
               untracked2 = entry("m.txt", U'?', U'?'), conflict = entry("c.txt", U'U', U'U'),
               both_added = entry("b.txt", U'A', U'A');
    const std::vector<std::string> tracked_tail =
        with(tail, {"Histórico do arquivo", "Quem alterou cada linha"});
    const Case cases[] = {
        {"one tracked file", {modified}, false,
         with({"Preparar para o commit", "Descartar mudanças…", "", "Parar de rastrear"}, tracked_tail)},
        {"staged list", {entry("a.txt", U'M', U' ')}, true,
         with({"Retirar do commit", "Descartar mudanças…", "", "Parar de rastrear"}, tracked_tail)},
        {"two untracked files", {untracked, untracked2}, false,
         with({"Preparar para o commit (2 arquivos)", "Apagar arquivo… (2 arquivos)", "", "Ignorar arquivo…"}, tail)},
        {"a mix", {untracked, modified}, false,
         with({"Preparar para o commit (2 arquivos)", "Descartar mudanças… (2 arquivos)", "", "Ignorar arquivo…"},
              tail)},
        {"a conflict", {conflict}, false,
         with({"Preparar para o commit", "Descartar mudanças…", "", "Resolver com a minha versão",
               "Resolver com a versão deles", "Marcar como resolvido", "", "Parar de rastrear"},
              tracked_tail)},
        {"both added is a conflict", {both_added}, false,
         with({"Preparar para o commit", "Descartar mudanças…", "", "Resolver com a minha versão",
               "Resolver com a versão deles", "Marcar como resolvido", "", "Parar de rastrear"},
              tracked_tail)},
    };
    const RepoTab tab = tab_with({});
    for (const auto& c : cases) {
        // The clicked entry is the first of the list. In the mix that is the untracked file, hence
        // an ignore entry and no history or blame, while the first two labels count both files.
        const auto menu = build_file_menu(c.entries, c.staged, c.entries.front(), tab);
        EXPECT_EQ(labels_of(menu), c.labels) << c.name;
        const auto& discard = menu[1];
        // The case is recognised by its name, so renaming it in the table means changing it here
        // too.
        const bool mixed = std::string(c.name) == "a mix";
        EXPECT_EQ(discard.enabled, !mixed) << c.name;
        if (mixed) {
            EXPECT_EQ(discard.disabled_tooltip, "Escolha só arquivos novos ou só arquivos já rastreados");
        }
        // The Discard dialog of the listed entries, for the list the menu was opened on.
        const auto* open = std::get_if<Action::OpenDialog>(&discard.action->value);
        // This holds for the mix as well: its disabled entry still carries the dialog action.
        ASSERT_TRUE(open) << c.name;
        // Compares only which kind of dialog it is, not the files listed in it.
        EXPECT_EQ(open->dialog->kind.index(), new_discard_files_dialog(c.entries, c.staged).kind.index());
    }
}

TEST(FileMenu, ActionsOfTheEntries) {
    const RepoTab tab = tab_with({}, "/repo");
    const auto rename = entry("dir/new.txt", U'R', U' ', "old.txt");
    const auto other = entry("b.txt", U'M', U' ');
    // The clicked rename is second, so an entry that wrongly acted on the first file would yield
    // b.txt and fail.
    const std::vector<StatusEntry> both = {other, rename};
    const auto menu = build_file_menu(both, true, rename, tab);

    // The first entries act on all entries (the rename with its source), the others on the clicked one.
    EXPECT_EQ(std::get<Action::UnstagePaths>(find(menu, "Retirar do commit (2 arquivos)").action->value).paths,
              (std::vector<std::string>{"b.txt", "dir/new.txt", "old.txt"}));
    EXPECT_EQ(std::get<Action::OpenPath>(find(menu, "Abrir arquivo").action->value).path,
              std::filesystem::path("/repo/dir/new.txt"));
    EXPECT_EQ(std::get<Action::RevealPath>(find(menu, "Mostrar na pasta").action->value).path,
              std::filesystem::path("/repo/dir/new.txt"));
    // The copied path stays relative to the repository, unlike the two absolute paths above.
    EXPECT_EQ(std::get<Action::CopyText>(find(menu, "Copiar caminho").action->value).text, "dir/new.txt");
    EXPECT_EQ(std::get<Action::ShowFileHistory>(find(menu, "Histórico do arquivo").action->value).file, "dir/new.txt");
    const auto& blame = std::get<Action::ShowBlame>(find(menu, "Quem alterou cada linha").action->value);
    EXPECT_EQ(blame.file, "dir/new.txt");
    EXPECT_FALSE(blame.commit);
    const auto& untrack = std::get<Action::RunGitInActiveTab>(find(menu, "Parar de rastrear").action->value);
    EXPECT_EQ(untrack.title, "Parar de rastrear");
    // --cached takes the file out of the index but leaves it on disk, and -- keeps a name with a
    // leading dash from being read as an option. The rename's source is not passed.
    EXPECT_EQ(untrack.args, (std::vector<std::string>{"rm", "--cached", "-q", "--", "dir/new.txt"}));

    const auto ignore = build_file_menu(std::vector<StatusEntry>{entry("-n.txt", U'?', U'?')}, false,
                                        entry("-n.txt", U'?', U'?'), tab);
    const auto& dialog = *std::get<Action::OpenDialog>(find(ignore, "Ignorar arquivo…").action->value).dialog;
    EXPECT_EQ(dialog.kind.index(), new_ignore_dialog("-n.txt").kind.index());

    const auto conflict = entry("-c.txt", U'U', U'U');
    const auto resolve = build_file_menu(std::vector<StatusEntry>{conflict}, false, conflict, tab);
    const auto& mark = std::get<Action::StagePaths>(find(resolve, "Marcar como resolvido").action->value);
    EXPECT_EQ(mark.paths, (std::vector<std::string>{"-c.txt"}));
    EXPECT_TRUE(mark.check_markers);
    for (const bool ours : {true, false}) {
        const auto& entry_action = find(resolve, ours ? "Resolver com a minha versão" : "Resolver com a versão deles");
        // Choosing a side only opens a confirmation; the git request waits in its pending action.
        const auto& confirm =
            std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(entry_action.action->value).dialog->kind);
        EXPECT_EQ(confirm.title, entry_action.label);
        EXPECT_EQ(confirm.message, "\"-c.txt\" ficará com essa versão e será marcado como resolvido.");
        EXPECT_EQ(confirm.button, "Resolver");
        const auto& run = std::get<Action::RunGit>(confirm.pending->value).request;
        EXPECT_EQ(run.title, entry_action.label);
        EXPECT_EQ(run.repo_path, std::filesystem::path("/repo"));
        // The order matters: checkout writes the chosen side to the working tree, then add stages
        // it and ends the conflict. Reversed, the file with its conflict markers would be staged.
        // -f lets add accept a path that is ignored.
        EXPECT_EQ(run.commands, (std::vector<std::vector<std::string>>{
                                    {"checkout", ours ? "--ours" : "--theirs", "--", "-c.txt"},
                                    {"add", "-f", "--", "-c.txt"}}));
    }
}

TEST(FileMenu, OpensOnASecondaryClickAndActs) {
    quorvane::testing::FrameDriver frames{1200, 700};
    Config config;
    std::vector<Action> actions;
    RepoTab tab = tab_with({entry("a.txt", U' ', U'M'), entry("b.txt", U' ', U'M')});
    const paint::Rect rect{{0, 0}, {1200, 600}};
    const auto body = [&] { show_status_lists(rect, tab, config, actions); };
    // Centre of the second row, b.txt: one row of 23.5 and half a row below 342, so y is 377.25.
    const float row1 = 342 + 23.5f + 11.75f;
    frames.right_click({300, row1}, body);
    ASSERT_TRUE(testing::open_popup_window());
    EXPECT_EQ(tab.selected_file, (StatusFileChoice{"b.txt", false}));
    // Built with the same arguments the view should use for this row; other labels would put the
    // computed click position on the wrong entry.
    const auto menu = build_file_menu(std::vector<StatusEntry>{entry("b.txt", U' ', U'M')}, false,
                                      entry("b.txt", U' ', U'M'), tab);
    const auto labels = labels_of(menu);
    // Separators count too: two file actions, a separator, the untrack entry, a separator, open
    // and reveal come first, so this is 7.
    const auto at = std::find(labels.begin(), labels.end(), "Copiar caminho") - labels.begin();
    frames.click(testing::menu_entry_centre(labels, static_cast<std::size_t>(at)), body);
    // The list was never cleared, so a size of one also shows that the secondary click changed the
    // selection without appending an action.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CopyText>(actions[0].value).text, "b.txt");
    EXPECT_FALSE(testing::open_popup_window());  // the entry closed the menu
}

}  // namespace
}  // namespace quorvane::ui
