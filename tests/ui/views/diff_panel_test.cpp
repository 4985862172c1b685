/*
 * Checks the panel that shows a file's diff and acts on its hunks and lines. A diff is installed
 * into a slot, the panel is drawn in simulated frames, and clicks at computed points either change
 * the selection kept in the slot or queue an action that carries a patch. One group of tests uses
 * a hand-made diff and compares patches and texts. The other takes diffs from a fixture
 * repository, applies the queued patch there and looks at what git then has in the index and the
 * work tree.
 */
#include "ui/views/diff_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/details.h"
#include "engine/patch.h"
#include "fixtures/git_repo.h"
#include "fixtures/status_entry.h"
#include "model/action.h"
#include "model/config.h"
#include "model/tab_details.h"
#include "fixtures/frame_driver.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"

namespace quorvane::ui {
namespace {

using paint::Shape;
using quorvane::testing::FrameDriver;
using quorvane::testing::texts_of;

// The panel over (0, 0)-(800, 600): its body starts at y 29, the first hunk header there.
constexpr float kPanelRight = 800;
// These sizes repeat the panel's layout. The click points below are computed from them, so a
// change in the layout has to be followed here or the clicks miss.
constexpr float kBodyTop = 29;
constexpr float kRow = 14;

DiffLine line(DiffLineKind kind, std::string text, std::optional<std::uint32_t> old_line,
              std::optional<std::uint32_t> new_line) {
    // The record takes the text first and the kind last, unlike this helper.
    return DiffLine{std::move(text), old_line, new_line, kind};
}

// Two hunks: context, removed, context, added, added, context; then context, added, context.
Diff two_hunks() {
    Diff d;
    // A patch needs these file lines in front of its hunk.
    d.header = {"diff --git a/f.txt b/f.txt", "index 1..2 100644", "--- a/f.txt", "+++ b/f.txt"};
    DiffHunk h1;
    h1.old_start = h1.new_start = 1;
    // A context line has both numbers, a removed line just the old one and an added line just the
    // new one.
    h1.lines = {line(DiffLineKind::Context, "a", 1, 1),  line(DiffLineKind::Removed, "b", 2, {}),
                line(DiffLineKind::Context, "m", 3, 2),  line(DiffLineKind::Added, "B", {}, 3),
                line(DiffLineKind::Added, "B2", {}, 4), line(DiffLineKind::Context, "c", 4, 5)};
    DiffHunk h2;
    h2.old_start = 20;
    // Hunk 1 adds two lines and removes one, so from here on the new numbers run one ahead of the
    // old.
    h2.new_start = 21;
    h2.lines = {line(DiffLineKind::Context, "x", 20, 21), line(DiffLineKind::Added, "y", {}, 22),
                line(DiffLineKind::Context, "z", 21, 23)};
    d.hunks = {h1, h2};
    return d;
}

// The top of hunk k in screen coordinates.
float hunk_top(const Diff& diff, std::size_t k) {
    float y = kBodyTop;
    // A hunk takes 26 points for its header, 14 for each line and 10 below. With six lines in the
    // first, the second starts at 29 + 26 + 84 + 10 = 149.
    for (std::size_t j = 0; j < k; ++j) y += 26 + static_cast<float>(diff.hunks[j].lines.size()) * kRow + 10;
    return y;
}
ImVec2 row_point(const Diff& diff, std::size_t k, std::size_t i) {
    return {400, hunk_top(diff, k) + 26 + static_cast<float>(i) * kRow + kRow / 2};
}
// The n-th hunk button from the right (0 = rightmost) of hunk k, given the labels to its right.
ImVec2 button_point(const Diff& diff, std::size_t k, const std::vector<std::string>& labels_right_of_it) {
    // The rightmost button ends at 786, and each label to the right moves that edge left by its
    // text width plus 23. The labels must be the ones shown at that moment, since "linhas" and
    // "bloco" differ in width. The point lies 6 points inside the button, halfway down the header.
    float edge = kPanelRight - 10 - 4;
    for (const auto& label : labels_right_of_it) edge -= text_width(label, text_style_font(TextStyle::Body)) + 18 + 5;
    return {edge - 6, hunk_top(diff, k) + 13};
}

// The ApplyHunk an action performs, directly or behind its confirmation.
struct Applied {
    // The patch to apply is kept apart from the question, so a test can compare it the same way
    // with or without a confirmation.
    Action::ApplyHunk apply;
    std::optional<Dialog::Confirm> confirm;
};
Applied applied(const Action& action) {
    if (const auto* open = std::get_if<Action::OpenDialog>(&action.value)) {
        const auto& confirm = std::get<Dialog::Confirm>(open->dialog->kind);
        const auto& pending = std::get<Action::ApplyHunk>(confirm.pending->value);
        // The pending action sits behind a pointer, so the confirmation is rebuilt around a clone
        // and the queued action stays whole.
        return {pending, Dialog::Confirm{confirm.title, confirm.message, confirm.button, clone_action(*confirm.pending)}};
    }
    return {std::get<Action::ApplyHunk>(action.value), std::nullopt};
}

class DiffPanelFrames : public ::testing::Test {
protected:
    // The window is wider than the panel, which leaves room at its right for a menu to open.
    FrameDriver frames{1200, 700};
    DiffSlot slot;
    Config config;
    std::vector<Action> actions;
    DiffMode mode = DiffMode::WorkingTree;
    std::function<void()> body() {
        // Reads the members when a frame is drawn, so a test can change slot, mode or config
        // between frames.
        return [this] { show_diff_panel({{0, 0}, {kPanelRight, 600}}, "status-diff", slot, mode, config, actions); };
    }
    void shift_click(ImVec2 at) {
        // The key state outlives the click. Without the release after it, later clicks would
        // extend a range instead of toggling a line.
        FrameDriver::hold({.shift = true});
        frames.click(at, body());
        FrameDriver::hold({});
    }
};

TEST_F(DiffPanelFrames, StatesWithoutHunksShowTheirNotice) {
    auto texts = texts_of(frames.frame(body()));
    // The whole list of texts is compared, which also proves that nothing else is drawn.
    EXPECT_EQ(texts, std::vector<std::string>{"Selecione um arquivo para ver as diferenças"});  // and no header

    struct Case {
        Diff diff;
        const char* notice;
    };
    // None of these has hunks, so the flags alone decide which notice appears.
    Diff binary, big, empty;
    binary.binary = true;
    big.truncated = true;
    const Case cases[] = {
        {binary, "Arquivo binário: não há diferenças em texto"},
        {big, "Arquivo grande demais para mostrar aqui"},
        {empty, "Sem diferenças de conteúdo (arquivo vazio, renomeado ou só com permissões alteradas)"},
    };
    for (const Case& c : cases) {
        install_diff(slot, "docs/f.bin", U'M', c.diff);
        texts = texts_of(frames.frame(body()));
        EXPECT_NE(std::find(texts.begin(), texts.end(), "docs/f.bin"), texts.end()) << c.notice;
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.notice), texts.end()) << c.notice;
    }
    // A diff that failed to load still names its file above the error.
    install_diff(slot, "docs/f.bin", U'M', make_error("falhou"));
    texts = texts_of(frames.frame(body()));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "docs/f.bin"), texts.end());
}

TEST_F(DiffPanelFrames, HunkButtonsFollowTheModeAndWhetherActionsAreAllowed) {
    struct Case {
        DiffMode mode;
        char32_t status;
        bool ignore_whitespace;
        bool lossy;
        const char* rightmost;  // the label of the rightmost button, or none
        std::vector<std::string> apply_args;
        const char* confirm_title;
    };
    // "--cached" aims the patch at the index and "-R" applies it backwards: staging goes forwards
    // into the index, unstaging backwards out of it, and reverting backwards in the work tree. An
    // untracked file blocks hunk actions in the work tree but not once it is staged.
    const Case cases[] = {
        {DiffMode::WorkingTree, U'M', false, false, "Preparar bloco", {"--cached"}, nullptr},
        {DiffMode::Staged, U'M', false, false, "Retirar bloco", {"--cached", "-R"}, nullptr},
        {DiffMode::CommitFile, U'M', false, false, "Reverter bloco", {"-R"}, "Reverter trecho"},
        {DiffMode::WorkingTree, U'?', false, false, nullptr, {}, nullptr},   // untracked
        {DiffMode::Staged, U'?', false, false, "Retirar bloco", {"--cached", "-R"}, nullptr},
        {DiffMode::CommitFile, U'U', false, false, nullptr, {}, nullptr},    // conflicted
        {DiffMode::CommitFile, U'M', true, false, nullptr, {}, nullptr},     // whitespace ignored
        {DiffMode::WorkingTree, U'M', false, true, nullptr, {}, nullptr},    // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(static_cast<std::uint32_t>(c.status));
        Diff diff = two_hunks();
        diff.lossy = c.lossy;
        mode = c.mode;
        config.ignore_whitespace = c.ignore_whitespace;
        // A fresh slot drops the selection and the anchor of the case before.
        slot = DiffSlot{};
        install_diff(slot, "f.txt", c.status, diff);
        actions.clear();
        // The button is clicked before the line, and in the other hunk, so the expected patch
        // covers a whole hunk.
        frames.click(button_point(diff, 1, {}), body());
        frames.click(row_point(diff, 0, 1), body());  // a removed line
        // Where no button is offered, a click on a changed line must not select it either.
        if (!c.rightmost) {
            EXPECT_TRUE(actions.empty());
            EXPECT_TRUE(slot.selected_lines.empty());
            continue;
        }
        ASSERT_EQ(actions.size(), 1u);
        const Applied a = applied(actions[0]);
        EXPECT_EQ(a.apply.apply_args, c.apply_args);
        // The last argument is true for the two modes whose patch goes in with "-R", and the
        // discard test passes it for the same reason.
        EXPECT_EQ(a.apply.patch, *build_hunk_patch(diff, 1, std::nullopt, c.mode != DiffMode::WorkingTree));
        EXPECT_FALSE(a.apply.repo_path);
        EXPECT_EQ(a.confirm.has_value(), c.confirm_title != nullptr);
        if (a.confirm) {
            EXPECT_EQ(a.confirm->title, c.confirm_title);
            EXPECT_EQ(a.confirm->button, "Reverter");
            EXPECT_EQ(a.confirm->message, "A mudança escolhida de \"f.txt\" será desfeita na sua cópia de trabalho.");
        }
        // A position is the hunk's index and then the line's, so this is the removed line of the
        // first hunk.
        EXPECT_EQ(slot.selected_lines, (std::set<LinePosition>{{0, 1}}));
    }
}

// A cut diff says so above its hunks and offers no action on a hunk or its lines, in any mode;
// the cut hunk's header names no end.
TEST_F(DiffPanelFrames, CutDiffOffersNoHunkActions) {
    Diff diff = two_hunks();
    diff.truncated = true;
    // The helpers know nothing of the strip, so the 25 points are added to each of their results
    // by hand.
    constexpr float kNotice = 25;  // the notice strip and its rule push the hunks down
    const ImVec2 buttons[] = {{kPanelRight - 20, hunk_top(diff, 0) + kNotice + 13},
                              {kPanelRight - 20, hunk_top(diff, 1) + kNotice + 13},
                              {kPanelRight - 130, hunk_top(diff, 1) + kNotice + 13}};
    for (const DiffMode m : {DiffMode::WorkingTree, DiffMode::Staged, DiffMode::CommitFile}) {
        SCOPED_TRACE(static_cast<int>(m));
        mode = m;
        slot = DiffSlot{};
        install_diff(slot, "f.txt", U'M', diff);
        actions.clear();
        const auto texts = texts_of(frames.frame(body()));
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            "O diff foi cortado em 20.000 linhas; só as ações do arquivo inteiro estão disponíveis."),
                  texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Bloco 1 · linhas 1–5"), texts.end());
        // The cut falls in the last hunk, whose end is unknown; the first one is complete and
        // keeps its range.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Bloco 2 · a partir da linha 21 (cortado)"), texts.end());
        for (const ImVec2 at : buttons) frames.click(at, body());  // where the hunk buttons would be
        // A changed line that could be selected in a whole diff stays unselected here.
        frames.click({400, row_point(diff, 0, 1).y + kNotice}, body());
        EXPECT_TRUE(actions.empty());
        EXPECT_TRUE(slot.selected_lines.empty());
    }
}

TEST_F(DiffPanelFrames, DiscardAsksFirstAndPatchesTheChosenRepository) {
    const Diff diff = two_hunks();
    install_diff(slot, "f.txt", U'M', diff);
    // In the work tree the discard button stands to the left of the staging button, whose label is
    // passed to step over it.
    frames.click(button_point(diff, 0, {"Preparar bloco"}), body());
    ASSERT_EQ(actions.size(), 1u);
    const Applied a = applied(actions[0]);
    ASSERT_TRUE(a.confirm);
    EXPECT_EQ(a.confirm->title, "Descartar trecho");
    EXPECT_EQ(a.confirm->message, "As mudanças escolhidas em \"f.txt\" serão perdidas. Não dá para desfazer.");
    EXPECT_EQ(a.confirm->button, "Descartar");
    // Without "--cached" the backwards patch changes the file itself, which is why it asks first.
    EXPECT_EQ(a.apply.apply_args, (std::vector<std::string>{"-R"}));
    EXPECT_EQ(a.apply.patch, *build_hunk_patch(diff, 0, std::nullopt, true));

    // Given a repository, the patch names it.
    const std::filesystem::path other = "/elsewhere/repo";
    actions.clear();
    // The rightmost button stages without a question, so the action is queued directly.
    frames.click(button_point(diff, 0, {}), [&] {
        show_diff_panel({{0, 0}, {kPanelRight, 600}}, "status-diff", slot, mode, config, actions, &other);
    });
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(applied(actions[0]).apply.repo_path, other);
}

TEST_F(DiffPanelFrames, ClicksSelectLinesOfOneHunk) {
    const Diff diff = two_hunks();
    install_diff(slot, "f.txt", U'M', diff);
    using Lines = std::set<LinePosition>;

    // A click on context sets no anchor, so the Shift click that follows has none to start from.
    frames.click(row_point(diff, 0, 0), body());  // context: not selectable
    EXPECT_TRUE(slot.selected_lines.empty());
    shift_click(row_point(diff, 0, 3));  // without an anchor: a plain click
    EXPECT_EQ(slot.selected_lines, (Lines{{0, 3}}));
    // A plain click toggles one line and keeps the others of the same hunk.
    frames.click(row_point(diff, 0, 1), body());
    EXPECT_EQ(slot.selected_lines, (Lines{{0, 1}, {0, 3}}));
    frames.click(row_point(diff, 0, 3), body());  // unselects
    EXPECT_EQ(slot.selected_lines, (Lines{{0, 1}}));
    // Unselecting a line also moves the anchor to it.
    EXPECT_EQ(slot.anchor, (LinePosition{0, 3}));

    // The selected lines turn blue and the hunk's buttons name lines.
    bool blue = false;
    for (const Shape& s : frames.frame(body()))
        if (const auto* r = std::get_if<Shape::Rectangle>(&s.value)) blue = blue || r->fill == kDiffSelectedLine;
    EXPECT_TRUE(blue);
    actions.clear();
    frames.click(button_point(diff, 0, {}), body());  // "Preparar linhas"
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(applied(actions[0]).apply.patch, *build_hunk_patch(diff, 0, LineSelection{1}, false));
    // Hunk 1 still offers its whole hunk: its buttons sit where the "bloco" labels put them.
    actions.clear();
    // The selection in the first hunk must not rename this hunk's buttons, or the wider or
    // narrower label would move the discard button away from this point.
    frames.click(button_point(diff, 1, {"Preparar bloco"}), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(applied(actions[0]).confirm);

    // Another hunk starts over; Shift with the anchor elsewhere is a plain click.
    frames.click(row_point(diff, 1, 1), body());
    // A selection stays within one hunk, so the line chosen in the first one is dropped.
    EXPECT_EQ(slot.selected_lines, (Lines{{1, 1}}));
    frames.click(row_point(diff, 0, 1), body());
    shift_click(row_point(diff, 0, 4));  // range over a context line: only the changes
    EXPECT_EQ(slot.selected_lines, (Lines{{0, 1}, {0, 3}, {0, 4}}));
    EXPECT_EQ(slot.anchor, (LinePosition{0, 1}));

    // A new file acts on whole hunks only.
    Diff created = diff;
    // Git writes this line right behind the "diff --git" line, and it is what marks the file as
    // new here.
    created.header.insert(created.header.begin() + 1, "new file mode 100644");
    install_diff(slot, "f.txt", U'A', created);
    // The same row could be selected before, so the header line makes the difference.
    frames.click(row_point(created, 0, 3), body());
    EXPECT_TRUE(slot.selected_lines.empty());
}

// A hand holds the button for a tenth of a second: the press and its release come frames apart.
TEST_F(DiffPanelFrames, APressHeldOverFramesSelectsTheLine) {
    const Diff diff = two_hunks();
    install_diff(slot, "f.txt", U'M', diff);
    using Lines = std::set<LinePosition>;
    // Hovers for one frame, keeps the button down for held + 1 frames, then releases it: two
    // frames down for 1 and seven for 6. A line that toggled on each frame would end up unselected
    // after an even number.
    const auto press = [&](ImVec2 at, int held) {
        frames.frame(at, false, body());
        for (int i = 0; i <= held; ++i) frames.frame(at, true, body());
        frames.frame(at, false, body());
    };
    for (const int held : {1, 6}) {
        SCOPED_TRACE(held);
        // The second round has to start without a selection, as its first press would otherwise
        // toggle the line off.
        slot.selected_lines.clear();
        slot.anchor.reset();
        frames.pause(body());
        press(row_point(diff, 0, 1), held);
        EXPECT_EQ(slot.selected_lines, (Lines{{0, 1}}));
        frames.pause(body());
        // Shift stays down through the whole press, release included.
        FrameDriver::hold({.shift = true});
        press(row_point(diff, 0, 4), held);
        FrameDriver::hold({});
        EXPECT_EQ(slot.selected_lines, (Lines{{0, 1}, {0, 3}, {0, 4}}));
    }
}

TEST_F(DiffPanelFrames, HeaderNamesTheNewLinesAndGuttersFitTheLargestNumber) {
    Diff diff = two_hunks();
    diff.hunks[1].new_start = 12345;
    // Moves the new numbers along with the hunk's start: 21 to 12345, 22 to 12346 and 23 to 12347.
    for (auto& l : diff.hunks[1].lines)
        if (l.new_line) l.new_line = *l.new_line - 21 + 12345;
    install_diff(slot, "f.txt", U'M', diff);
    const auto shapes = frames.frame(body());
    const auto texts = texts_of(shapes);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Bloco 1 · linhas 1–5"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Bloco 2 · linhas 12345–12347"), texts.end());
    const float digit = text_width("0", text_style_font(TextStyle::Monospace));
    // Five digits plus 10 points, rounded up and at least 30. The old and the new number have a
    // gutter of this width each, and the sign stands 6 points behind both.
    const float gutter = std::max(30.0f, std::ceil(5 * digit + 10));
    bool sign_found = false;
    for (const Shape& s : shapes) {
        if (quorvane::testing::text_of(s) != "+") continue;
        // The signs of the first hunk are checked as well, so its small numbers use the same wide
        // gutters.
        EXPECT_FLOAT_EQ(std::get<Shape::Text>(s.value).pos.x, std::round(2 * gutter + 6));
        sign_found = true;
    }
    // Without this the test would pass when no sign was drawn at all.
    EXPECT_TRUE(sign_found);
}

TEST_F(DiffPanelFrames, HeaderOptionsChangeTheSettings) {
    install_diff(slot, "f.txt", U'M', two_hunks());
    frames.click({790, 14}, body());  // "Opções ⏷" at the header's right end; its menu opens below
    // Clicks down the menu every 4 points until one entry changes the context from 3 lines; the
    // first that does sets it to 1. At x 840 the clicks fall to the right of the panel, inside the
    // open menu.
    for (float y = 28; y < 300 && config.diff_context == 3; y += 4) frames.click({840, y}, body());
    EXPECT_EQ(config.diff_context, 1u);
    ASSERT_FALSE(actions.empty());
    // Changing the setting alone is not enough: the action reports that the diff options changed.
    EXPECT_TRUE(std::holds_alternative<Action::DiffOptionsChanged>(actions.back().value));
}

// At the window's right edge the settings menu opens below its button, shifted left to end inside.
TEST_F(DiffPanelFrames, OptionsMenuOpensBelowItsButtonInsideTheWindow) {
    install_diff(slot, "f.txt", U'M', two_hunks());
    const auto at_edge = [this] { show_diff_panel({{400, 0}, {1200, 600}}, "status-diff", slot, mode, config, actions); };
    frames.click({1190, 14}, at_edge);  // "Opções ⏷" ends 4 points before the edge
    // The menu gets a few frames to settle, since ImGui learns a new window's size by drawing it.
    for (int i = 0; i < 3; ++i) frames.frame({1190, 14}, false, at_edge);
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    const ImGuiWindow* menu = g.OpenPopupStack[0].Window;
    ASSERT_TRUE(menu);
    EXPECT_GE(menu->Pos.y, 4 + ImGui::GetFrameHeight());  // below the button, not over it
    EXPECT_LE(menu->Pos.x + menu->Size.x, 1200);
    EXPECT_GT(menu->Size.x, 150);  // its entries' width
    // The button is 84 points wide, and the menu is wider, so it has to begin further left to fit.
    EXPECT_LT(menu->Pos.x, 1200 - 84);  // moved left of the button's own left edge
}

// --- Real patches on a fixture repository --------------------------------------------------------

class DiffPanelGit : public DiffPanelFrames {
protected:
    quorvane::testing::GitRepo repo;
    const std::string base = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n";

    // Each test starts from the committed text, with a clean index and work tree.
    void SetUp() override { repo.commit("base", {{"f.txt", base}}); }
    // Edits at the top and the bottom: two hunks with three lines of context.
    void edit_two_places() { repo.write("f.txt", "1\nA\nB\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\nZ\n16\n"); }
    // A failed ASSERT leaves this method but not the calling test.
    void show(DiffMode shown, DiffResult diff, std::string path = "f.txt", char32_t status = U'M') {
        ASSERT_TRUE(diff.ok()) << diff.error();
        mode = shown;
        install_diff(slot, std::move(path), status, std::move(diff));
    }
    // Reads the file as it is at the time of the call, so the edits have to come first.
    DiffResult worktree_diff() { return diff_worktree_file(repo.path(), quorvane::testing::entry("f.txt", U' ', U'M'), {}); }
    DiffResult staged_diff(const StatusEntry& entry) { return diff_staged_file(repo.path(), entry, {}); }
    // Performs the last action as the app would, behind its confirmation's button.
    void perform_last() {
        // Applies the patch with the arguments the panel chose, as if a confirmation had been
        // accepted. The slot is not reloaded, so the diff shown afterwards is still the one from
        // before.
        ASSERT_FALSE(actions.empty());
        const Applied a = applied(actions.back());
        auto done = apply_patch(repo.path(), a.apply.apply_args, a.apply.patch);
        ASSERT_TRUE(done.ok()) << done.error();
    }
    // Needs an installed diff that loaded without an error.
    const Diff& shown() { return slot.diff->value(); }
};

TEST_F(DiffPanelGit, StageOneHunk) {
    edit_two_places();
    show(DiffMode::WorkingTree, worktree_diff());
    ASSERT_EQ(shown().hunks.size(), 2u);
    frames.click(button_point(shown(), 1, {}), body());
    perform_last();
    // One line in and one out is the change of "15" to "Z"; the edit at the top would count two
    // lines in.
    EXPECT_EQ(repo.git({"diff", "--cached", "--numstat"}), "1\t1\tf.txt\n");
    EXPECT_NE(repo.git({"diff", "--cached"}).find("+Z"), std::string::npos);
}

TEST_F(DiffPanelGit, StageTwoLinesOfAHunk) {
    edit_two_places();
    show(DiffMode::WorkingTree, worktree_diff());
    const Diff& d = shown();
    std::vector<std::size_t> added;
    // The added lines are found by their kind, so the test does not rely on where git places them
    // in the hunk.
    for (std::size_t i = 0; i < d.hunks[0].lines.size(); ++i)
        if (d.hunks[0].lines[i].kind == DiffLineKind::Added) added.push_back(i);
    ASSERT_EQ(added.size(), 2u);  // "A" and "B" in place of "2"
    // Two plain clicks collect both lines, as a click in the same hunk adds to the selection.
    frames.click(row_point(d, 0, added[0]), body());
    frames.click(row_point(d, 0, added[1]), body());
    frames.click(button_point(d, 0, {}), body());
    perform_last();
    // Both added lines went in; the unselected removal of "2" stays out, as does hunk 2.
    EXPECT_EQ(repo.git({"show", ":f.txt"}), "1\n2\nA\nB\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n");
}

TEST_F(DiffPanelGit, UnstageOneHunk) {
    edit_two_places();
    // Both edits are staged first, so taking one hunk out must leave the other in the index.
    repo.git({"add", "f.txt"});
    show(DiffMode::Staged, staged_diff(quorvane::testing::entry("f.txt", U'M', U' ')));
    frames.click(button_point(shown(), 0, {}), body());
    perform_last();
    // The "2" is back in the index while "Z" stays staged.
    EXPECT_EQ(repo.git({"show", ":f.txt"}), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\nZ\n16\n");
}

TEST_F(DiffPanelGit, DiscardOneHunkAfterConfirmation) {
    edit_two_places();
    show(DiffMode::WorkingTree, worktree_diff());
    frames.click(button_point(shown(), 0, {"Preparar bloco"}), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(applied(actions[0]).confirm);
    // The click has only asked; the file must still hold both edits.
    EXPECT_EQ(repo.read("f.txt"), "1\nA\nB\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\nZ\n16\n");  // nothing yet
    perform_last();
    EXPECT_EQ(repo.read("f.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\nZ\n16\n");
}

TEST_F(DiffPanelGit, RevertOneHunkOfACommit) {
    edit_two_places();
    const std::string id = repo.commit("edit");
    auto info = load_commit_info(repo.path(), id);
    ASSERT_TRUE(info.ok());
    // The patch comes from the commit's own change to the file, while the work tree holds the same
    // text as that commit.
    show(DiffMode::CommitFile, diff_commit_file(repo.path(), info.value(), ChangedFile{"f.txt", std::nullopt, 'M'}, {}));
    frames.click(button_point(shown(), 1, {}), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(applied(actions[0]).confirm->title, "Reverter trecho");
    perform_last();
    EXPECT_EQ(repo.read("f.txt"), "1\nA\nB\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n");
    // Reverting touches the work tree alone, so nothing is staged.
    EXPECT_EQ(repo.git({"diff", "--cached"}), "");
}

TEST_F(DiffPanelGit, UnstagingAHunkOfARenameKeepsTheRename) {
    repo.git({"mv", "f.txt", "g.txt"});
    repo.write("g.txt", "1\nA\nB\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\nZ\n16\n");
    repo.git({"add", "g.txt"});
    // The entry carries the old name too, which lets the diff compare g.txt with f.txt instead of
    // showing a new file.
    show(DiffMode::Staged, staged_diff(quorvane::testing::entry("g.txt", U'R', U' ', "f.txt")), "g.txt", U'R');
    ASSERT_EQ(shown().hunks.size(), 2u);
    frames.click(button_point(shown(), 1, {}), body());
    perform_last();
    // "R" says that the index still has the rename, and "M" that g.txt now differs from it, since
    // "Z" remains in the work tree alone.
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "RM f.txt -> g.txt\n");
    EXPECT_EQ(repo.git({"show", ":g.txt"}), "1\nA\nB\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n");
}

}  // namespace
}  // namespace quorvane::ui
