/*
 * Checks the context menu of a commit: which entries it offers, in what order and grouping, and
 * which dialog or action stands behind each. The menu is built from a commit and the state of its
 * tab, without drawing, so the tests read the returned list directly. What varies is whether a
 * branch is checked out, which adds the entry that moves it, and how many parents the commit has,
 * which decides whether reverting and cherry-picking treat it as a merge.
 */
#include "ui/views/commit_menu.h"

#include <gtest/gtest.h>

#include "model/repo_tab.h"

namespace quorvane::ui {
namespace {

// The full id has 40 digits and differs from the short "0123456", so a check against it also
// proves that the short form was not used.
const std::string kId = "0123456789abcdef0123456789abcdef01234567";

Commit commit_with_parents(std::size_t parents) {
    std::vector<std::string> ids;
    // Parent ids are one letter repeated 40 times, "a…" then "b…", so they differ from each other.
    for (std::size_t i = 0; i < parents; ++i) ids.push_back(std::string(40, static_cast<char>('a' + i)));
    return make_commit(kId, "0123456", ids, "2024-01-01 12:00:00 +0000", "A", "a@x", {}, "s");
}

// Puts a dash before an entry that starts a new group, so one comparison covers labels, order and
// separators.
std::vector<std::string> labels_of(const std::vector<CommitMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back((e.separated ? "— " : "") + e.label);
    return out;
}

TEST(CommitMenu, EntriesOnABranchAndDetached) {
    RepoTab tab = new_repo_tab("/r");
    // A snapshot marks the tab as loaded; its head branch is what brings in the entry to move the
    // branch.
    tab.snapshot.emplace();
    tab.snapshot->refs.head_branch = "main";
    const auto entries = commit_menu_entries(commit_with_parents(1), tab);
    EXPECT_EQ(labels_of(entries), (std::vector<std::string>{
                                      "Mudar para este commit…",
                                      "Mesclar no ramo atual…",
                                      "Rebasear o ramo atual sobre este commit",
                                      "— Criar ramo aqui…",
                                      "Criar etiqueta aqui…",
                                      "— Mover o ramo \"main\" para este commit…",
                                      "Reverter este commit…",
                                      "Copiar este commit para o ramo atual (cherry-pick)…",
                                      "— Exportar como arquivo de patch…",
                                      "Exportar os arquivos em um ZIP…",
                                      "Copiar o identificador (SHA)",
                                  }));
    // Returns a reference into the entries, which must stay alive while a dialog is examined.
    const auto dialog = [&](std::size_t i) -> const Dialog& {
        return *std::get<Action::OpenDialog>(entries[i].action.value).dialog;
    };
    const auto& checkout = std::get<Dialog::CheckoutCommit>(dialog(0).kind);
    EXPECT_EQ(checkout.commit, kId);
    EXPECT_TRUE(checkout.warn_detached);
    EXPECT_FALSE(checkout.force);
    const auto& merge = std::get<Dialog::Merge>(dialog(1).kind);
    EXPECT_EQ(merge.target, kId);
    EXPECT_TRUE(merge.commit_now);
    EXPECT_EQ(std::get<Dialog::Rebase>(dialog(2).kind).target, kId);
    EXPECT_TRUE(std::holds_alternative<Dialog::Branch>(dialog(3).kind));
    EXPECT_TRUE(std::holds_alternative<Dialog::Tag>(dialog(4).kind));
    const auto& reset = std::get<Dialog::ResetBranch>(dialog(5).kind);
    EXPECT_EQ(reset.commit, kId);
    EXPECT_EQ(reset.mode, ResetMode::Mixed);
    const auto& revert = std::get<Dialog::RevertOrCherryPick>(dialog(6).kind);
    EXPECT_FALSE(revert.cherry_pick);
    EXPECT_FALSE(revert.is_merge);
    EXPECT_TRUE(std::get<Dialog::RevertOrCherryPick>(dialog(7).kind).cherry_pick);
    EXPECT_EQ(std::get<Action::ExportCommitPatch>(entries[8].action.value).id, kId);
    EXPECT_EQ(std::get<Action::ExportZip>(entries[9].action.value).revision, kId);
    EXPECT_EQ(std::get<Action::CopyText>(entries[10].action.value).text, kId);  // the full id

    // Detached, or not loaded yet: no entry moves a branch; "Reverter" keeps its separator.
    tab.snapshot->refs.head_branch.reset();
    // The first pass has a snapshot without a branch; the reset at its end gives the second pass a
    // tab with no snapshot. Both lose one of the 11 entries, and reverting moves from position 6
    // to 5 and takes over the separator.
    for (int loaded = 0; loaded < 2; ++loaded) {
        const auto detached = commit_menu_entries(commit_with_parents(0), tab);
        ASSERT_EQ(detached.size(), 10u);
        EXPECT_EQ(labels_of(detached)[5], "— Reverter este commit…");
        tab.snapshot.reset();
    }
}

TEST(CommitMenu, MergeCommitsOpenRevertAndCherryPickAsMerges) {
    const RepoTab tab = new_repo_tab("/r");
    for (std::size_t parents : {0u, 1u, 2u, 3u}) {
        const auto entries = commit_menu_entries(commit_with_parents(parents), tab);
        // This tab has no branch to move, so reverting and cherry-picking sit at 5 and 6 instead
        // of 6 and 7.
        for (std::size_t i : {5u, 6u}) {
            const auto& kind = std::get<Dialog::RevertOrCherryPick>(
                std::get<Action::OpenDialog>(entries[i].action.value).dialog->kind);
            // Two parents make a merge; a root commit with none is treated like an ordinary one.
            EXPECT_EQ(kind.is_merge, parents >= 2) << parents;
            EXPECT_EQ(kind.commit, kId);
        }
    }
}

}  // namespace
}  // namespace quorvane::ui
