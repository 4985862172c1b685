// The stash, apply-stash and discard forms: what OK appends for each input, the red loss texts,
// and stashing, applying and discarding run by git on a fixture.
#include <gtest/gtest.h>

#include "fixtures/git_repo.h"
#include "fixtures/status_entry.h"
#include "ui/dialogs/form_driver.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::entry;
using testing::FormDriver;
using V = std::vector<std::string>;
using Commands = std::vector<V>;

// A plain batch compares unequal to one a confirmation holds.
using Outcome = testing::OkOutcome;
using testing::press_ok;

RepoTab tab_with(std::optional<std::vector<StatusEntry>> status, bool head = true) {
    RepoTab tab = new_repo_tab("/repo");
    if (!status) return tab;
    tab.snapshot.emplace();
    tab.snapshot->status = std::move(*status);
    tab.snapshot->refs.head_branch = "main";
    if (head) tab.snapshot->refs.head_commit = "c0ffee";
    return tab;
}

const StatusEntry kModified = entry("a.txt", ' ', 'M');
const StatusEntry kNew = entry("new.txt", '?', '?');

TEST(StashForm, EnabledRuleAndCommand) {
    struct Case {
        const char* name;
        std::optional<std::vector<StatusEntry>> status;
        Dialog::Stash stash;
        std::optional<Commands> expected;
        bool hint = false;
    };
    const Case cases[] = {
        {"no snapshot yet", std::nullopt, {}, std::nullopt},
        {"no changes", std::vector<StatusEntry>{}, {}, std::nullopt},
        {"a description of spaces only", std::vector{kModified}, {"   ", false, false}, Commands{{"stash", "push"}}},
        {"both options and a description", std::vector{kModified, kNew}, {" work ", true, true},
         Commands{{"stash", "push", "--keep-index", "--include-untracked", "-m", "work"}}},
        // git would save nothing and say so with success.
        {"only new files, without them", std::vector{kNew}, {"", false, false}, std::nullopt, true},
        {"only new files, with them", std::vector{kNew}, {"", false, true},
         Commands{{"stash", "push", "--include-untracked"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepoTab tab = tab_with(c.status);
        FormDriver form = FormDriver::in_column(tab, c.stash);
        EXPECT_EQ(form.painted_in(kTextMuted).has_value(), c.hint);
        auto outcome = press_ok(form);
        EXPECT_EQ(outcome.has_value(), c.expected.has_value());
        if (outcome && c.expected) {
            EXPECT_EQ(*outcome, (Outcome{"Guardando mudanças", *c.expected}));
        }
    }
}

TEST(StashForm, OptionsAreCheckBoxes) {
    RepoTab tab = tab_with(std::vector{kNew});
    FormDriver form = FormDriver::in_column(tab, Dialog::Stash{});
    form.click_check_box("Incluir arquivos novos");
    form.click_check_box("Manter o que já está preparado");
    EXPECT_EQ(press_ok(form), (Outcome{"Guardando mudanças", {{"stash", "push", "--keep-index", "--include-untracked"}}}));
}

TEST(ApplyStashForm, AlwaysEnabled) {
    struct Case {
        bool pop, restore_index;
        V expected;
    };
    const Case cases[] = {
        {false, false, {"stash", "apply", "stash@{1}"}},
        {true, true, {"stash", "pop", "--index", "stash@{1}"}},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with(std::vector<StatusEntry>{});
        FormDriver form = FormDriver::in_column(tab, Dialog::ApplyStash{"stash@{1}", "On main: work", c.pop, c.restore_index});
        EXPECT_EQ(press_ok(form), (Outcome{"Aplicando", {c.expected}}));
    }
    RepoTab tab = tab_with(std::vector<StatusEntry>{});
    FormDriver form = FormDriver::in_column(tab, Dialog::ApplyStash{"stash@{0}", "On main: work", false, false});
    form.click_check_box("Apagar da lista depois de aplicar");
    form.click_check_box("Preparar de novo o que estava preparado");
    EXPECT_EQ(press_ok(form), (Outcome{"Aplicando", {{"stash", "pop", "--index", "stash@{0}"}}}));
}

std::vector<DiscardEntry> listed(std::vector<std::pair<StatusEntry, bool>> entries) {
    std::vector<DiscardEntry> out;
    for (auto& [e, chosen] : entries) out.push_back({e, chosen});
    return out;
}

TEST(DiscardForm, ChosenFiles) {
    const StatusEntry staged = entry("s.txt", 'M', ' '), added = entry("added.txt", 'A', ' '),
                      renamed = entry("new", 'R', ' ', "old"), both = entry("c.txt", 'U', 'U'),
                      theirs = entry("d.txt", 'D', 'U');
    struct Case {
        const char* name;
        std::vector<DiscardEntry> entries;
        bool include_staged;
        bool head;
        bool merging;
        std::optional<Outcome> expected;
    };
    const Case cases[] = {
        {"a modified file with its staged change", listed({{kModified, true}}), true, true, false,
         Outcome{"Descartando", {{"reset", "-q", "--", "a.txt"}, {"checkout", "-q", "HEAD", "--", "a.txt"}}}},
        {"the same without the staged change", listed({{kModified, true}}), false, true, false,
         Outcome{"Descartando", {{"checkout", "-q", "--", "a.txt"}}}},
        {"an added file leaves the index only", listed({{added, true}}), true, true, false,
         Outcome{"Descartando", {{"rm", "-q", "--cached", "-f", "--", "added.txt"}}}},
        {"a rename", listed({{renamed, true}}), true, true, false,
         Outcome{"Descartando",
                 {{"reset", "-q", "--", "new", "old"}, {"checkout", "-q", "HEAD", "--", "old"}, {"clean", "-f", "-q", "--", "new"}}}},
        {"without commits", listed({{staged, true}}), true, false, false,
         Outcome{"Descartando", {{"rm", "-q", "--cached", "-f", "-r", "--", "s.txt"}, {"checkout", "-q", "HEAD", "--", "s.txt"}}}},
        {"only new files", listed({{kNew, true}}), true, true, false,
         Outcome{"Apagando", {{"clean", "-f", "-q", "--", "new.txt"}}}},
        {"a tracked file among them, not chosen", listed({{kNew, true}, {kModified, false}}), true, true, false,
         Outcome{"Descartando", {{"clean", "-f", "-q", "--", "new.txt"}}}},
        {"nothing chosen", listed({{kModified, false}}), true, true, false, std::nullopt},
        {"every conflict of a merge", listed({{both, true}, {theirs, true}, {kModified, false}}), true, true, true,
         Outcome{"Descartando", {{"merge", "--abort"}}}},
        {"one conflict of a merge", listed({{both, true}, {theirs, false}}), true, true, true,
         Outcome{"Descartando", {{"reset", "-q", "--", "c.txt"}, {"checkout", "-q", "HEAD", "--", "c.txt"}}}},
        {"conflicts without a merge", listed({{theirs, true}}), true, true, false,
         Outcome{"Descartando", {{"reset", "-q", "--", "d.txt"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepoTab tab = tab_with(std::vector<StatusEntry>{}, c.head);
        if (c.merging) tab.snapshot->operation = OperationState::Merge;
        FormDriver form = FormDriver::in_column(tab, Dialog::Discard{c.entries, Dialog::Discard::Tab::ChooseFiles, c.include_staged}, 520);
        EXPECT_TRUE(form.painted_in(kDanger).has_value());
        EXPECT_EQ(press_ok(form), c.expected);
    }
}

TEST(DiscardForm, ResetEverythingStatesTheLossInRedBeforeItsButton) {
    struct Case {
        bool head;
        std::optional<Outcome> expected;
    };
    const Case cases[] = {
        {true, Outcome{"Zerando mudanças", {{"reset", "--hard", "-q", "HEAD"}}}},
        {false, std::nullopt},
    };
    for (const auto& c : cases) {
        RepoTab tab = tab_with(std::vector{kModified}, c.head);
        FormDriver form = FormDriver::in_column(tab, Dialog::Discard{listed({{kModified, true}}), Dialog::Discard::Tab::ChooseFiles, true}, 520);
        form.click_at({20 + 170 + 85, 20 + 27});  // "Zerar tudo"
        ASSERT_EQ(form.form<Dialog::Discard>().tab, Dialog::Discard::Tab::ResetEverything);
        auto red = form.painted_in(kDanger);
        ASSERT_TRUE(red);
        EXPECT_LT(red->max.y, form.ok_point().y);
        EXPECT_EQ(press_ok(form), c.expected);
    }
}

TEST(StashFormsWithGit, StashThenApply) {
    quorvane::testing::GitRepo repo;
    repo.commit("base", {{"file.txt", "base\n"}});
    repo.write("file.txt", "work\n");
    RepoTab tab = testing::loaded_tab(repo.path());
    FormDriver stash = FormDriver::in_column(tab, Dialog::Stash{"work", false, false});
    ASSERT_TRUE(press_ok(stash));
    GitJob job = testing::run_batch(std::get<Action::RunGit>(stash.actions[0].value).request);
    ASSERT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(repo.read("file.txt"), "base\n");

    tab = testing::loaded_tab(repo.path());
    ASSERT_EQ(tab.snapshot->refs.stashes.size(), 1u);
    const Stash& saved = tab.snapshot->refs.stashes[0];
    FormDriver apply = FormDriver::in_column(tab, Dialog::ApplyStash{saved.selector, saved.subject, true, false});
    ASSERT_TRUE(press_ok(apply));
    job = testing::run_batch(std::get<Action::RunGit>(apply.actions[0].value).request);
    ASSERT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(repo.read("file.txt"), "work\n");
    EXPECT_EQ(repo.git({"stash", "list"}), "");

    // The form was opened on changes that are gone by the time the job runs: nothing is saved
    // and the job says so.
    tab = testing::loaded_tab(repo.path());
    FormDriver stale = FormDriver::in_column(tab, Dialog::Stash{});
    ASSERT_TRUE(press_ok(stale));
    repo.git({"checkout", "--", "file.txt"});
    repo.write("new.txt", "untracked\n");
    job = testing::run_batch(std::get<Action::RunGit>(stale.actions[0].value).request);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find(kNothingStashed), std::string::npos) << job.output;
}

TEST(DiscardFormWithGit, DiscardsOnlyTheChosenFiles) {
    quorvane::testing::GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    repo.write("a.txt", "changed a\n");
    repo.write("b.txt", "changed b\n");
    repo.git({"add", "b.txt"});
    repo.write("new.txt", "new\n");
    RepoTab tab = testing::loaded_tab(repo.path());
    std::vector<DiscardEntry> entries;
    for (const auto& e : tab.snapshot->status)
        if (e.index_status != U'?') entries.push_back({e, e.path == "b.txt"});
    ASSERT_EQ(entries.size(), 2u);
    FormDriver form = FormDriver::in_column(tab, Dialog::Discard{entries, Dialog::Discard::Tab::ChooseFiles, true}, 520);
    ASSERT_TRUE(press_ok(form));
    GitJob job = testing::run_batch(std::get<Action::RunGit>(form.actions[0].value).request);
    ASSERT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(repo.git({"status", "--porcelain"}), " M a.txt\n?? new.txt\n");
    EXPECT_EQ(repo.read("b.txt"), "b\n");
}

}  // namespace
}  // namespace quorvane::ui
