// Builders that read the working-copy entries and references.
#include <gtest/gtest.h>

#include "engine/args.h"
#include "fixtures/temp_dir.h"
#include "engine/refs.h"
#include "fixtures/status_entry.h"
#include "engine/status.h"

namespace quorvane {
namespace {

using L = CommandList;

using testing::entry;

// Checks two functions that decide from records: the discard commands from status entries, and the
// first error of the worktree form from references and folders. Both tests are tables and neither
// starts git. The form test makes real folders, because the answer depends on what is on disk. Its
// rows share one temporary folder and one set of references, so a change to either can shift
// several expectations.
TEST(Discard, CommandsByKindOfEntry) {
    struct Case {
        const char* name;
        std::vector<StatusEntry> entries;
        // False restores the work tree from the index and keeps what is staged. Conflicted entries
        // are reset to HEAD even then, as their row shows.
        bool include_staged;
        bool head_exists;
        L expected;
    };
    // The order reset, checkout, clean matters. In the rename row the reset turns "new" into an
    // untracked file, and only then can clean delete it, while "old" comes back from HEAD. In the
    // conflict row the checkout leaves out dd, du and ua: those paths aren't in our HEAD, and
    // naming one would make the whole checkout fail. A staged new file only leaves the index and
    // stays on disk.
    const Case cases[] = {
        {"staged and modified again, without staged", {entry("f", 'M', 'M')}, false, true,
         {{"checkout", "-q", "--", "f"}}},
        {"staged and modified again, with staged", {entry("f", 'M', 'M')}, true, true,
         {{"reset", "-q", "--", "f"}, {"checkout", "-q", "HEAD", "--", "f"}}},
        {"staged rename", {entry("new", 'R', ' ', "old")}, true, true,
         {{"reset", "-q", "--", "new", "old"}, {"checkout", "-q", "HEAD", "--", "old"}, {"clean", "-f", "-q", "--", "new"}}},
        {"staged copy", {entry("copy", 'C', ' ', "src")}, true, true, {{"reset", "-q", "--", "copy", "src"}}},
        {"untracked and modified", {entry("u", '?', '?'), entry("m", ' ', 'M')}, true, true,
         {{"reset", "-q", "--", "m"}, {"checkout", "-q", "HEAD", "--", "m"}, {"clean", "-f", "-q", "--", "u"}}},
        {"staged new file", {entry("n", 'A', ' ')}, true, true, {{"rm", "-q", "--cached", "-f", "--", "n"}}},
        {"staged new file without HEAD", {entry("n", 'A', 'M'), entry("-m", 'M', ' ')}, true, false,
         {{"rm", "-q", "--cached", "-f", "--", "n"},
          {"rm", "-q", "--cached", "-f", "-r", "--", "-m"},
          {"checkout", "-q", "HEAD", "--", "-m"}}},
        {"conflicts", {entry("uu", 'U', 'U'), entry("aa", 'A', 'A'), entry("dd", 'D', 'D'), entry("au", 'A', 'U'),
                       entry("ud", 'U', 'D'), entry("du", 'D', 'U'), entry("ua", 'U', 'A')},
         false, true,
         {{"reset", "-q", "--", "uu", "aa", "dd", "au", "ud", "du", "ua"},
          {"checkout", "-q", "HEAD", "--", "uu", "aa", "au", "ud"}}},
        {"nothing", {}, true, true, {}},
    };
    for (const auto& c : cases) {
        // The comparison is exact, so it also fixes the order of the commands and of the paths in
        // each, which follows the order of the entries.
        EXPECT_EQ(build_discard_commands(c.entries, c.include_staged, c.head_exists), c.expected) << c.name;
    }
}

TEST(WorktreeForm, FirstErrorInOrder) {
    testing::TempDir dir;
    // Writing a file inside makes "full" a folder that isn't empty, in contrast to "empty" below.
    dir.write("full/x", "");
    std::filesystem::create_directories(dir / "empty");
    RepoRefs refs;
    // Marks the repository as having commits; empty_repo leaves it unset and gets the error about
    // missing commits.
    refs.head_commit = "abc";
    LocalBranch main_branch;
    main_branch.name = "main";
    LocalBranch feature;
    feature.name = "feature";
    LocalBranch elsewhere;
    elsewhere.name = "elsewhere";
    refs.local_branches = {main_branch, feature, elsewhere};
    Worktree main_tree;
    // None of the worktree folders is created on disk, so their rows rest on the recorded paths
    // alone.
    main_tree.path = dir / "Repo";
    main_tree.branch = "main";
    main_tree.is_current = true;
    Worktree linked;
    linked.path = dir / "linked";
    linked.branch = "elsewhere";
    Worktree stale;
    stale.path = dir / "stale";
    // A prunable worktree doesn't block its folder: the row that asks for a place inside "stale"
    // gets no error.
    stale.prunable = true;
    refs.worktrees = {main_tree, linked, stale};
    RepoRefs empty_repo;

    // Never created, so rows that use it can fail only on the branch or the repository.
    const std::string free_folder = (dir / "new").string();
    struct Case {
        const char* name;
        // A reference, so both objects have to outlive the table; they are locals declared before
        // it.
        const RepoRefs& refs;
        std::string branch;
        std::string folder;
        bool new_branch;
        // No value means that the form is accepted; otherwise the text has to match letter for
        // letter.
        std::optional<std::string> error;
    };
    // A row with two mistakes fixes which comes first: an empty name with a relative folder
    // reports the name. Folders are compared without regard to case, so "repo/sub" lies inside
    // "Repo", and by whole path parts, so "Repo-2" doesn't. Blanks around a folder are ignored, as
    // the linked worktree row shows.
    const Case cases[] = {
        {"no commits", empty_repo, "x", free_folder, true, "O repositório ainda não tem commits."},
        {"empty new name before relative folder", refs, "", "relative", true, "Dê um nome ao ramo."},
        {"no branch chosen", refs, "", free_folder, false, "Escolha um ramo."},
        {"bad name", refs, "-x", free_folder, true, "Esse nome de ramo não é aceito pelo Git."},
        {"name taken", refs, "feature", free_folder, true, "Já existe um ramo com esse nome."},
        {"unknown branch", refs, "nope", free_folder, false, "Escolha um ramo que não esteja aberto em outra pasta."},
        {"open in current", refs, "main", free_folder, false, "Escolha um ramo que não esteja aberto em outra pasta."},
        {"open elsewhere", refs, "elsewhere", free_folder, false, "Escolha um ramo que não esteja aberto em outra pasta."},
        {"relative folder", refs, "feature", "sub/dir", false, "Informe o caminho completo da pasta."},
        {"inside the repository, other case", refs, "feature", (dir / "repo" / "sub").string(), false,
         "Escolha uma pasta fora do repositório e das outras worktrees."},
        {"at a linked worktree", refs, "new", "  " + (dir / "linked").string() + "  ", true,
         "Escolha uma pasta fora do repositório e das outras worktrees."},
        {"inside a prunable worktree", refs, "feature", (dir / "stale" / "x").string(), false, std::nullopt},
        {"folder not empty", refs, "feature", (dir / "full").string(), false, "A pasta já existe e não está vazia."},
        {"empty folder", refs, "feature", (dir / "empty").string(), false, std::nullopt},
        {"new folder", refs, "new/branch", free_folder, true, std::nullopt},
        {"sibling with a common prefix", refs, "feature", (dir / "Repo-2").string(), false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validate_worktree_form(c.refs, c.branch, c.folder, c.new_branch), c.error) << c.name;
    }
}

}  // namespace
}  // namespace quorvane
