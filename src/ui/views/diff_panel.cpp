/*
 * Paints one file's diff as a header, an optional notice strip and a scrolling body of hunks, and
 * turns presses into entries of the caller's action list. Each frame show_diff_panel derives a
 * Layout from the slot, and paint_diff_hunks draws from it and only records what was pressed. Once
 * the scroll area is closed, a pressed row changes the slot's selection and a pressed hunk button
 * builds a patch from that selection. Staging and unstaging are queued directly, while discarding
 * and reverting are queued behind a confirmation. The options menu edits the shared Config in
 * place and queues a single notification when something changed.
 */
#include "ui/views/diff_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <span>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "base/text.h"
#include "engine/args.h"
#include "engine/patch.h"
#include "model/action.h"
#include "model/config.h"
#include "model/tab_details.h"
#include "shell/bridge.h"
#include "ui/kit/check_box.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/popups.h"
#include "ui/kit/probe.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/code_colour.h"

namespace quorvane::ui {

namespace {

using chrome_detail::fill_rect;
using paint::Point2;
using paint::Rect;
using paint::Shape;

constexpr float kHeaderHeight = 28.0f;
constexpr float kHunkHeaderHeight = 26.0f;
constexpr float kHunkGap = 10.0f;
constexpr float kHunkButtonHeight = 21.0f;
constexpr float kCutNoticeHeight = 24.0f;
// In bytes. Longer lines count as this long when the content width is worked out, so one huge line
// cannot stretch the horizontal scroll range without limit.
constexpr std::size_t kLongestCountedLine = 1000;
// A code row, and the two gutters of line numbers: each as wide as the largest number and a
// margin, at least the minimum. Numbers end kNumberRightMargin before their gutter's end; the
// sign starts kSignInset after the gutters and the text kCodeInset after them.
constexpr float kCodeRowHeight = 14.0f;
constexpr float kMinGutterWidth = 30.0f;
constexpr float kGutterMargin = 10.0f;
constexpr float kNumberRightMargin = 5.0f;
constexpr float kSignInset = 6.0f;
constexpr float kCodeInset = 18.0f;
constexpr float kCodeRightMargin = 20.0f;  // after the longest line
// Leaves space for a vertical scroll bar, so that its appearance alone does not make the content
// wider than the view and bring up a horizontal bar too.
constexpr float kScrollBarRoom = 12.0f;    // the content is at least the body less this
constexpr float kHunkRightMargin = 10.0f;  // the hunk headers stop this short of the body's end
// A hunk header: the title, the buttons from its right end.
constexpr float kHunkTitleInset = 8.0f;
constexpr float kHunkButtonsRightMargin = 4.0f;
constexpr float kHunkButtonPadding = 18.0f;  // both sides together
constexpr float kHunkButtonGap = 5.0f;
constexpr float kHunkTitleRoom = 12.0f;  // between the title and the leftmost button
// The panel's header: the file's badge and path, and the options button at its right end.
constexpr float kBadgeCentre = 14.0f;  // from the header's left and top edges
constexpr float kPathLeft = 27.0f;
// The path starts at 27, so a cut of 130 ends it 103 before the header's right end, 15 clear of
// the options area, which begins at 88.
constexpr float kPathWidthCut = 130.0f;
constexpr paint::Vector2 kOptionsArea{84.0f, 21.0f};
constexpr float kOptionsRight = 88.0f;  // from the header's right end to the area's left edge
constexpr float kOptionsTop = 4.0f;
constexpr float kErrorInset = 10.0f;
constexpr float kNoticeTextInset = 8.0f;
constexpr float kOptionsSeparatorHeight = 6.0f;

paint::FontSpec ui_font() { return text_style_font(TextStyle::Body); }
paint::FontSpec code_font() { return text_style_font(TextStyle::Monospace); }

// One button's action with its two labels. The label follows the selection in the hunk, but the
// action stays the same.
struct HunkButton {
    HunkAction action;
    const char* whole;     // label without selected lines
    const char* selected;  // label with selected lines in the hunk
};

constexpr HunkButton kStage{HunkAction::Stage, "Preparar bloco", "Preparar linhas"};
constexpr HunkButton kUnstage{HunkAction::Unstage, "Retirar bloco", "Retirar linhas"};
constexpr HunkButton kDiscard{HunkAction::Discard, "Descartar bloco", "Descartar linhas"};
constexpr HunkButton kRevert{HunkAction::Revert, "Reverter bloco", "Reverter linhas"};

// The buttons of a mode from left to right.
std::span<const HunkButton> buttons_of(DiffMode mode) {
    // The arrays are static because the returned span only points at them and is used after this
    // function has returned.
    static constexpr HunkButton commit[] = {kRevert};
    static constexpr HunkButton staged[] = {kUnstage};
    static constexpr HunkButton worktree[] = {kDiscard, kStage};
    switch (mode) {
        case DiffMode::CommitFile: return commit;
        case DiffMode::Staged: return staged;
        case DiffMode::WorkingTree: break;
    }
    return worktree;
}

// Context lines and notes cannot be selected. Both the clickable rows and the Shift range in
// select_line depend on this test.
bool selectable_kind(DiffLineKind kind) { return kind == DiffLineKind::Added || kind == DiffLineKind::Removed; }

// One-line texts laid out through a job kept between calls, so that a text already in the
// laid-out-text cache costs no allocation.
class ScratchText {
public:
    std::shared_ptr<const paint::LaidOutText> lay_out(std::string_view text, const paint::FontSpec& font,
                                                      paint::Srgba8 colour) {
        // The first call creates the single section that later calls overwrite. The infinite width
        // keeps the text from wrapping.
        if (job_.sections.empty()) job_ = paint::TextJob::simple("", font, colour, std::numeric_limits<float>::infinity());
        job_.text.assign(text);
        // The section must cover exactly the new text, since the span left from the previous call
        // has that text's length.
        job_.sections[0].span = {0, text.size()};
        job_.sections[0].format.font = font;
        job_.sections[0].format.color = colour;
        // Passed as const so that the call cannot move the job's buffers away; the next call
        // reuses them.
        return shell::fonts().layout_job(static_cast<const paint::TextJob&>(job_));
    }

private:
    paint::TextJob job_;
};

ScratchText& scratch_text() {
    static ScratchText s;
    return s;
}

// Width of a one-line text. The colour given here has no bearing on the result.
float measure(std::string_view text, const paint::FontSpec& font) {
    return scratch_text().lay_out(text, font, kText)->rect.width();
}

void add_text(ImDrawList* list, std::shared_ptr<const paint::LaidOutText> laid, Point2 pos, paint::Srgba8 colour) {
    Shape::Text shape;
    shape.pos = pos;
    shape.text = std::move(laid);
    shape.fallback_colour = colour;
    shell::add_shape(list, Shape{std::move(shape)});
}

// A code-font text with its left (or right) edge at x, vertically centred in [top, top + height].
void add_code_text(ImDrawList* list, std::string_view text, float x, float top, float height, paint::Srgba8 colour,
                   bool right_aligned) {
    auto laid = scratch_text().lay_out(text, code_font(), colour);
    const float left = right_aligned ? x - laid->rect.width() : x;
    // Positions are rounded to whole units after alignment and centring, so a text of height 11 in
    // a row of 14 at top 100 goes from 101.5 to 102.
    add_text(list, std::move(laid), {std::round(left), std::round(top + (height - laid->rect.height()) / 2)}, colour);
}

// The result points into the caller's buffer and lasts only until that buffer is written again. A
// 32-bit number has at most 10 digits, so 16 characters are enough.
std::string_view format_number(std::uint32_t n, char (&buffer)[16]) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return {buffer, static_cast<std::size_t>(end - buffer)};
}

// Starts at one so that 0 counts as one digit; 1234 is divided three times and gives 4.
unsigned decimal_digits(std::uint32_t n) {
    unsigned digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// What the panel derives from the slot once per frame.
struct Layout {
    // Set for a file that the diff creates or deletes. Such a file is handled by whole hunks: its
    // rows are not selectable and selected lines are ignored.
    bool new_or_deleted = false;
    // Whether the hunk buttons appear at all. Row selection needs this too, since it serves only
    // those buttons.
    bool actions_allowed = false;
    float row_height = kCodeRowHeight;
    float gutter = kMinGutterWidth;
    // The content size is given to the scroll area before anything is painted, so it must agree
    // with the positions paint_diff_hunks uses.
    float content_width = 0.0f;
    float content_height = 0.0f;
    float body_width = 0.0f;
    CodeColouring colouring;
};

// Walks every line of the diff, visible or not, because the gutter and the scroll range depend on
// the largest number, the longest line and the total height.
Layout derive_layout(const DiffSlot& slot, const Diff& diff, DiffMode mode, const Config& config, float body_width) {
    Layout l;
    for (const std::string& line : diff.header)
        if (line.starts_with("new file") || line.starts_with("deleted file")) l.new_or_deleted = true;
    // A patch must match the file's real content, which a lossy diff or one that ignores white
    // space does not guarantee. Hunk actions are also withheld when patch_refusal gives a reason,
    // for status '?' in the working tree, and for status 'U' in every mode.
    l.actions_allowed = !diff.lossy && !config.ignore_whitespace && !patch_refusal(diff) &&
                        !(slot.status == U'?' && mode == DiffMode::WorkingTree) && slot.status != U'U';
    const float ppp = shell::pixels_per_point();
    // Makes a row a whole number of physical pixels, so that rows stay evenly spaced. At 1.25
    // pixels per point, 14 becomes 17.5 pixels, is rounded to 18 and comes back as 14.4 points.
    l.row_height = std::round(kCodeRowHeight * ppp) / ppp;
    // The code font is monospaced, so the width of one digit serves as the width of every column.
    const float digit = measure("0", code_font());
    std::size_t longest = 0;
    std::uint32_t largest = 0;
    l.content_height = 0;
    for (const DiffHunk& hunk : diff.hunks) {
        for (const DiffLine& line : hunk.lines) {
            longest = std::max(longest, std::min(line.text.size(), kLongestCountedLine));
            if (line.old_line) largest = std::max(largest, *line.old_line);
            if (line.new_line) largest = std::max(largest, *line.new_line);
        }
        // The same sum by which paint_diff_hunks advances from hunk to hunk; change both together
        // or the scroll range no longer fits the rows. Ten rows of 14 take 26 + 140 + 10 = 176.
        l.content_height += kHunkHeaderHeight + static_cast<float>(hunk.lines.size()) * l.row_height + kHunkGap;
    }
    // With digits 7 wide, a largest number of 4 digits gives 28 + 10 = 38, while 2 digits give 24
    // and fall back to the minimum of 30. Both gutters share this width, so the columns do not
    // shift between hunks.
    l.gutter = std::max(kMinGutterWidth, std::ceil(static_cast<float>(decimal_digits(largest)) * digit + kGutterMargin));
    l.body_width = body_width;
    l.content_width =
        std::max(body_width - kScrollBarRoom, digit * static_cast<float>(longest) + 2.0f * l.gutter + kCodeRightMargin);
    l.colouring = code_colouring_for_path(slot.path);
    return l;
}

// The presses of one frame, kept as indices into the diff's hunks and lines until painting is
// over. A button carries its hunk's index and its action.
struct HunkClicks {
    std::optional<LinePosition> line;
    std::optional<std::pair<std::size_t, HunkAction>> button;
};

// The scroll area's contents: the hunks and rows that meet the viewport.
HunkClicks paint_diff_hunks(const DiffSlot& slot, const Diff& diff, DiffMode mode, const Config& config,
                            const Layout& l) {
    HunkClicks clicks;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* list = window->DrawList;
    // The cursor's start position already has the scroll offset taken off, so cx and cy are where
    // the content's origin lies on screen. Adding the horizontal scroll back, as hx0 does, gives
    // an edge that stays put.
    const float cx = window->DC.CursorStartPos.x, cy = window->DC.CursorStartPos.y;
    const float vx0 = window->Scroll.x, vy0 = window->Scroll.y;
    const float vy1 = vy0 + window->InnerRect.GetHeight();
    // The visible width of a hunk header, which also limits where its buttons go. It follows the
    // view and not the content, so the buttons stay reachable beside very long lines.
    const float e = std::min(l.body_width - kHunkRightMargin, window->InnerRect.GetWidth());
    const float hx0 = cx + vx0, hx1 = hx0 + e;
    const float g = l.gutter, rh = l.row_height;
    const float right = cx + std::max(l.content_width, e);
    // Taken before any hunk pushes its own ID, so a row's ID depends only on its hunk and line
    // index.
    const ImGuiID rows_id = ImGui::GetID("rows");
    const bool lines_selectable = l.actions_allowed && !l.new_or_deleted;
    const auto buttons = buttons_of(mode);

    float top = 0.0f;  // of the hunk, in content coordinates
    for (std::size_t k = 0; k < diff.hunks.size(); ++k) {
        const DiffHunk& hunk = diff.hunks[k];
        const std::size_t n = hunk.lines.size();
        const float height = kHunkHeaderHeight + static_cast<float>(n) * rh;
        const float hunk_top = top;
        // Must advance before the visibility test below, or a skipped hunk would pull all later
        // ones up.
        top += height + kHunkGap;
        if (hunk_top + height < vy0 || hunk_top > vy1) continue;
        const float T = cy + hunk_top;

        // Header row, kept in view when the content is scrolled sideways.
        fill_rect(list, {{hx0, T}, {hx1, T + kHunkHeaderHeight}}, kPanelBackground);
        paint_hline(list, hx0, hx1, T, kRule);
        paint_hline(list, hx0, hx1, T + kHunkHeaderHeight, kRule);
        float text_limit = hx1 - kHunkButtonsRightMargin - hx0 - kHunkTitleRoom;
        if (l.actions_allowed) {
            // Decides between the two labels in the same way as press_hunk_button decides between
            // selected lines and the whole hunk, so the label tells what a press will do.
            const auto has_selection =
                !l.new_or_deleted && std::any_of(slot.selected_lines.begin(), slot.selected_lines.end(),
                                                 [&](const LinePosition& p) { return p.first == k; });
            float edge = hx1 - kHunkButtonsRightMargin;
            // The same labels occur in every hunk, so the hunk's index has to be part of the
            // button IDs to keep them distinct.
            ImGui::PushID(static_cast<int>(k));
            // Goes from the last button to the first because they are placed from the right. With
            // the edge at 496 and a button 100 wide, that button covers 396 to 496 and the next
            // one ends at 391.
            for (auto b = buttons.rbegin(); b != buttons.rend(); ++b) {
                const char* label = has_selection ? b->selected : b->whole;
                const float width = measure(label, ui_font()) + kHunkButtonPadding;
                ImGui::SetCursorScreenPos({edge - width, T + (kHunkHeaderHeight - kHunkButtonHeight) / 2});
                if (ImGui::Button(label, {width, kHunkButtonHeight})) clicks.button.emplace(k, b->action);
                if (probing()) probe_item("hunk-button/" + std::to_string(k) + "/" + label);
                edge -= width + kHunkButtonGap;
            }
            ImGui::PopID();
            text_limit = edge - hx0 - kHunkTitleRoom;  // edge is a gap left of the leftmost button
        }
        // Only lines that exist in the new file advance its numbering. A hunk starting at 10 with
        // five of them is titled 10 to 14; one that only removes lines has none and shows its
        // start twice, where subtracting one would go below it.
        std::size_t numbered = 0;
        for (const DiffLine& line : hunk.lines)
            if (line.new_line) ++numbered;
        const std::uint32_t a = hunk.new_start;
        const std::uint32_t b = numbered == 0 ? a : a + static_cast<std::uint32_t>(numbered) - 1;
        char title[96];
        // The last hunk of a cut diff goes on past its stored lines: its end is not known.
        const bool cut = diff.truncated && k + 1 == diff.hunks.size();
        const auto written =
            cut ? std::snprintf(title, sizeof title, "Bloco %zu \u00b7 a partir da linha %u (cortado)", k + 1, a)
                : std::snprintf(title, sizeof title, "Bloco %zu \u00b7 linhas %u\u2013%u", k + 1, a, b);
        // A failed snprintf returns a negative value, which would turn into a huge length; the
        // clamp makes the title empty instead. The longest possible title fits the buffer, so the
        // returned count is otherwise the stored length.
        paint_text(list, hx0 + kHunkTitleInset, T + kHunkHeaderHeight / 2, text_limit,
                   std::string_view(title, static_cast<std::size_t>(std::max(written, 0))), ui_font(), kTextMuted);

        // The rows inside the viewport.
        const float rows_top = T + kHunkHeaderHeight;
        // Clamped at zero before the conversion to an unsigned index, because the value is
        // negative while the hunk's first row is below the top of the view. For a hunk at 0 with
        // rows of 14 and a view from 100 to 300, first is 5 and last is 20, so rows 5 to 19 are
        // painted.
        const float first_f = std::floor(std::max(0.0f, (vy0 - hunk_top - kHunkHeaderHeight) / rh));
        const float last_f = std::ceil((vy1 - hunk_top - kHunkHeaderHeight) / rh);
        const std::size_t first = static_cast<std::size_t>(first_f);
        // An end at or below zero means that only the header is in view. Otherwise the hunk's line
        // count limits it, and the loop does nothing if first is already past it.
        const std::size_t last = last_f <= 0 ? 0 : std::min(static_cast<std::size_t>(last_f), n);
        for (std::size_t i = first; i < last; ++i) {
            const DiffLine& line = hunk.lines[i];
            const float Y = rows_top + static_cast<float>(i) * rh;
            // Selection takes precedence over the added and removed colours. All three fills start
            // just after the gutters, so the numbers keep the plain background.
            const bool selected = slot.selected_lines.contains({k, i});
            if (selected)
                fill_rect(list, {{cx + 2 * g + 1, Y}, {right, Y + rh}}, kDiffSelectedLine);
            else if (line.kind == DiffLineKind::Added)
                fill_rect(list, {{cx + 2 * g + 1, Y}, {right, Y + rh}}, kDiffAddedLine);
            else if (line.kind == DiffLineKind::Removed)
                fill_rect(list, {{cx + 2 * g + 1, Y}, {right, Y + rh}}, kDiffRemovedLine);
            // One buffer serves both numbers: add_code_text copies the text into the layout job
            // before the second number overwrites it.
            char number[16];
            if (line.old_line)
                add_code_text(list, format_number(*line.old_line, number), cx + g - kNumberRightMargin, Y, rh,
                              kTextMuted, true);
            if (line.new_line)
                add_code_text(list, format_number(*line.new_line, number), cx + 2 * g - kNumberRightMargin, Y, rh,
                              kTextMuted, true);
            const char* sign = line.kind == DiffLineKind::Added     ? "+"
                               : line.kind == DiffLineKind::Removed ? "-"
                               : line.kind == DiffLineKind::Note    ? "\\"
                                                                    : nullptr;
            if (sign) add_code_text(list, sign, cx + 2 * g + kSignInset, Y, rh, kText, false);
            // The test is on the text as shown, so a line with nothing to show skips colouring and
            // layout but keeps its numbers, sign and click area.
            if (!shown_code_text(line.text).empty()) {
                auto laid = highlight_code(shell::fonts(), line.text, l.colouring, config);
                const float h = laid->rect.height();
                add_text(list, std::move(laid), {std::round(cx + 2 * g + kCodeInset), std::round(Y + (rh - h) / 2)}, kText);
            }
            if (lines_selectable && selectable_kind(line.kind)) {
                // Two 64-bit values leave no padding in the pair, so hashing its raw bytes depends
                // on nothing but the hunk and row. The ID therefore stays the same while the view
                // scrolls.
                const std::pair<std::uint64_t, std::uint64_t> key{k, i};
                const ImGuiID id = ImHashData(&key, sizeof key, rows_id);
                // The click area covers the whole row, gutters included, although the coloured
                // fill starts after them.
                if (chrome_detail::interact({{cx, Y}, {right, Y + rh}}, id).clicked) clicks.line.emplace(k, i);
                if (probing())
                    probe_rect("diff-line/" + std::to_string(k) + "/" + std::to_string(i), {cx, Y}, {right, Y + rh});
            }
        }

        // Gutter rules.
        const float B = rows_top + static_cast<float>(n) * rh;
        // Drawn after the rows so that the fills do not cover the rules. They span the full height
        // of the hunk, including rows that were skipped.
        paint_vline(list, cx + g, rows_top, B, kColumnRule);
        paint_vline(list, cx + 2 * g, rows_top, B, kRule);
        paint_hline(list, hx0, hx1, B + 1, kRule);
    }
    return clicks;
}

// A plain click toggles one line and confines the selection to its hunk. A Shift click in the
// anchor's hunk adds a range, and in any other hunk it acts as a plain click.
void select_line(DiffSlot& slot, const Diff& diff, LinePosition clicked) {
    const auto [k, i] = clicked;
    if (ImGui::GetIO().KeyShift && slot.anchor && slot.anchor->first == k) {
        const auto& lines = diff.hunks[k].lines;
        // The range runs in either direction and includes both ends: with the anchor at 7 and a
        // click on 3, it covers 3 to 7. The anchor is left alone, so another Shift click measures
        // from the same line.
        const std::size_t from = std::min(slot.anchor->second, i), to = std::max(slot.anchor->second, i);
        for (std::size_t j = from; j <= to && j < lines.size(); ++j)
            if (selectable_kind(lines[j].kind)) slot.selected_lines.insert({k, j});
        return;
    }
    std::erase_if(slot.selected_lines, [&](const LinePosition& p) { return p.first != k; });
    // erase returns the number of elements removed, so a line that was not selected gets inserted
    // and one that was is now gone.
    if (!slot.selected_lines.erase(clicked)) slot.selected_lines.insert(clicked);
    // The anchor moves even when the click has just deselected the line.
    slot.anchor = clicked;
}

// Builds the patch for one hunk and queues the matching action; the slot itself, its selection
// included, is left unchanged.
void press_hunk_button(const DiffSlot& slot, const Diff& diff, std::size_t k, HunkAction action, bool new_or_deleted,
                       const std::filesystem::path* repo_folder, std::vector<Action>& actions) {
    LineSelection chosen;
    // Reduces the selection to the line indices of the pressed hunk; lines selected in another
    // hunk have no effect on this patch.
    for (const auto& [hunk, line] : slot.selected_lines)
        if (hunk == k) chosen.insert(line);
    std::optional<LineSelection> selection;
    // No selection stands for the whole hunk, so an empty set must not be passed on as if it were
    // a choice of lines.
    if (!chosen.empty() && !new_or_deleted) selection = std::move(chosen);
    // The last argument is true for exactly those actions that apply the patch in reverse below.
    // The two must agree, because a partial patch has to match the side it is applied to. When no
    // patch results, the press does nothing.
    auto patch = build_hunk_patch(diff, k, selection, action != HunkAction::Stage);
    if (!patch) return;
    std::optional<std::filesystem::path> repo;
    if (repo_folder) repo = *repo_folder;
    // Moves the patch out, so it may run only once per press; each case of the switch calls it a
    // single time. The folder is copied into the action, which then does not depend on the
    // caller's pointer.
    const auto apply = [&](bool to_index, bool reverse) {
        return Action::ApplyHunk{std::move(*patch), build_apply_hunk_options(to_index, reverse), repo};
    };
    switch (action) {
        // Staging applies forward to the index and unstaging applies in reverse to it. Discarding
        // and reverting both apply in reverse to the working copy, which can lose work, so they
        // wrap the action in a confirmation.
        case HunkAction::Stage: actions.push_back(apply(true, false)); break;
        case HunkAction::Unstage: actions.push_back(apply(true, true)); break;
        case HunkAction::Discard:
            actions.push_back(confirm_action("Descartar trecho",
                                             "As mudanças escolhidas em \"" + decode_utf8_lossy(slot.path) +
                                                 "\" serão perdidas. Não dá para desfazer.",
                                             "Descartar", apply(false, true)));
            break;
        case HunkAction::Revert:
            actions.push_back(confirm_action("Reverter trecho",
                                             "A mudança escolhida de \"" + decode_utf8_lossy(slot.path) +
                                                 "\" será desfeita na sua cópia de trabalho.",
                                             "Reverter", apply(false, true)));
            break;
    }
}

// Hashes the suffix with the panel's ID as seed, giving the options, error and rows areas of one
// panel separate IDs, and panels with different ids separate areas.
ImGuiID chained_id(std::string_view id, std::string_view suffix) {
    const ImGuiID base = ImGui::GetID(id.data(), id.data() + id.size());
    return ImHashStr(suffix.data(), suffix.size(), base);
}

}  // namespace

// The panel draws at absolute positions inside rect and gives the window's cursor back where it
// was. A null repo_folder leaves the queued action without a folder. The slot changes only through
// line selection.
void show_diff_panel(const paint::Rect& rect, std::string_view id, DiffSlot& slot, DiffMode mode, Config& config,
                     std::vector<Action>& actions, const std::filesystem::path* repo_folder) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y, w = rect.width();
    fill_rect(list, rect, kContentBackground);
    if (!slot.diff) {
        paint_centered_text(list, (x0 + x1) / 2, (y0 + y1) / 2, "Selecione um arquivo para ver as diferenças", ui_font(),
                            kTextMuted);
        return;
    }

    // Header.
    fill_rect(list, {{x0, y0}, {x1, y0 + kHeaderHeight}}, kPanelBackground);
    paint_hline(list, x0, x1, y0 + kHeaderHeight, kRule);
    add_status_badge(list, x0 + kBadgeCentre, y0 + kBadgeCentre, slot.status);
    paint_text(list, x0 + kPathLeft, y0 + kBadgeCentre, w - kPathWidthCut, decode_utf8_lossy(slot.path), ui_font(), kText);
    // The areas below move the window's cursor, so every way out from here on puts it back for
    // whatever the caller lays out next.
    const ImVec2 keep_cursor = ImGui::GetCursorScreenPos();
    {
        const ImVec2 size{kOptionsArea.x, kOptionsArea.y};
        ImGui::SetCursorScreenPos({x1 - kOptionsRight, y0 + kOptionsTop});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        if (ImGui::BeginChild(chained_id(id, "-gear"), size, false,
                              ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                                  ImGuiWindowFlags_NoScrollWithMouse)) {
            const char* label = "Opções \u23f7";
            // The arrow may not be in the font atlas yet. It has to be there before the label is
            // measured, or the width used for right alignment could differ from the button's.
            shell::ensure_glyphs(label);
            // The same width ImGui gives an automatically sized button: the text plus the frame
            // padding on both sides. It is needed here because the button is aligned to the right
            // before it is drawn.
            const float button = ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2;
            ImGui::SetCursorPosX(std::max(0.0f, size.x - button));
            // Its menu (the popup "diff-options" of this area) opens below it, inside the window.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // Must come before the button call, which may begin the popup. The ID is taken inside
            // this child area, where show_diff_options_button opens the popup under the same name.
            place_popup_below({{at.x, at.y}, {at.x + button, at.y + ImGui::GetFrameHeight()}},
                              ImGui::GetID("diff-options"));
            show_diff_options_button(config, actions);
        }
        // ImGui requires EndChild even when BeginChild returned false, and the same holds for the
        // other areas of this panel.
        ImGui::EndChild();
        ImGui::PopStyleVar();
    }

    // Body.
    Rect body{{x0, y0 + kHeaderHeight + 1}, {x1, y1}};
    const Point2 middle = body.center();
    const DiffResult& result = *slot.diff;
    if (!result.ok()) {
        const Rect inner{{body.min.x + kErrorInset, body.min.y + kErrorInset}, {body.max.x - kErrorInset, body.max.y - kErrorInset}};
        // ImGui reads a child size of zero or less as relative to the space that is left, so a
        // panel too small for the text must skip the area altogether. The body below has the same
        // guard.
        if (inner.is_positive()) {
            ImGui::SetCursorScreenPos(chrome_detail::im(inner.min));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
            if (ImGui::BeginChild(chained_id(id, "-error"), {inner.width(), inner.height()}, false,
                                  ImGuiWindowFlags_NoBackground))
                ImGui::TextWrapped("%s", result.error().c_str());
            ImGui::EndChild();
            ImGui::PopStyleVar();
        }
        ImGui::SetCursorScreenPos(keep_cursor);
        return;
    }
    const Diff& diff = result.value();
    // Binary is tested first, so a binary file gets its own notice whatever its hunks are. A diff
    // cut before its first hunk is reported as too large; one with hunks goes on to the strip
    // below.
    const char* notice = nullptr;
    if (diff.binary)
        notice = "Arquivo binário: não há diferenças em texto";
    else if (diff.hunks.empty())
        notice = diff.truncated ? "Arquivo grande demais para mostrar aqui"
                                : "Sem diferenças de conteúdo (arquivo vazio, renomeado ou só com permissões alteradas)";
    if (notice) {
        paint_centered_text(list, middle.x, middle.y, notice, ui_font(), kTextMuted);
        ImGui::SetCursorScreenPos(keep_cursor);
        return;
    }

    if (diff.truncated) {
        const Rect strip{body.min, {body.max.x, body.min.y + kCutNoticeHeight}};
        fill_rect(list, strip, kPanelBackground);
        paint_hline(list, strip.min.x, strip.max.x, strip.max.y, kRule);
        paint_text(list, strip.min.x + kNoticeTextInset, strip.center().y, strip.width() - 2 * kNoticeTextInset,
                   cut_diff_notice(), ui_font(),
                   kText);
        // Moves the body below the strip before the layout and scroll area use it, so the notice
        // stays in place while the rows scroll.
        body.min.y = strip.max.y + 1;
    }
    const Layout layout = derive_layout(slot, diff, mode, config, body.width());
    HunkClicks clicks;
    if (body.is_positive()) {
        ImGui::SetCursorScreenPos(chrome_detail::im(body.min));
        // Rows outside the view are never submitted, so ImGui cannot work out the scroll range
        // itself and has to be told the full size.
        ImGui::SetNextWindowContentSize({layout.content_width, layout.content_height});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        // The generation is part of the ID, so a new generation gets a fresh scroll area that
        // starts at the top instead of inheriting the old offset.
        const ImGuiID scroll_id = ImHashData(&slot.generation, sizeof slot.generation, chained_id(id, "-rows"));
        if (ImGui::BeginChild(scroll_id, {body.width(), body.height()}, false,
                              ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground))
            clicks = paint_diff_hunks(slot, diff, mode, config, layout);
        ImGui::EndChild();
        ImGui::PopStyleVar();
    }
    ImGui::SetCursorScreenPos(keep_cursor);

    // Handled after painting, so the selection does not change while rows are still being drawn
    // from it. The new selection shows in the next frame.
    if (clicks.line && clicks.line->first < diff.hunks.size()) select_line(slot, diff, *clicks.line);
    if (clicks.button)
        press_hunk_button(slot, diff, clicks.button->first, clicks.button->second, layout.new_or_deleted, repo_folder,
                          actions);
}

// Only ever raises changed, so a caller can gather several sources in one flag, which it must
// initialise.
void show_diff_options_menu(bool& changed, Config& config) {
    changed |= check_box("Ignorar diferenças de espaço", &config.ignore_whitespace);
    changed |= check_box("Mostrar espaços como pontos", &config.show_whitespace);
    // Reserves the separator's space as an item, then draws the rule through the middle of its
    // rectangle. The width is kept at 1 or more because the available space can be zero.
    ImGui::Dummy({std::max(ImGui::GetContentRegionAvail().x, 1.0f), kOptionsSeparatorHeight});
    const float y = (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2;
    paint_hline(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().x, y, kRule);
    for (const std::uint32_t lines : {1u, 3u, 6u, 12u, 25u, 50u, 100u}) {
        const std::string label = lines == 1 ? "1 linha de contexto" : std::to_string(lines) + " linhas de contexto";
        // Choosing the value already set is not a change: it queues nothing and does not close the
        // menu.
        if (radio_box(label.c_str(), config.diff_context == lines) && config.diff_context != lines) {
            config.diff_context = lines;
            changed = true;
            ImGui::CloseCurrentPopup();
        }
    }
}

// Offers the same settings as a button with a popup or, inside a menu, as a submenu. The caller
// needs no result, since a change is written to config and announced through actions.
void show_diff_options_button(Config& config, std::vector<Action>& actions) {
    static const char* label = "Opções \u23f7";
    shell::ensure_glyphs(label);
    bool changed = false;
    // Inside an open menu the settings open as its submenu.
    if (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_ChildMenu) {
        if (ImGui::BeginMenu(label)) {
            show_diff_options_menu(changed, config);
            ImGui::EndMenu();
        }
    } else {
        // Opening and beginning the popup must happen under the same ID stack, or BeginPopup would
        // not find what OpenPopup opened. BeginPopup runs every frame to keep an open menu drawn.
        if (ImGui::Button(label)) ImGui::OpenPopup("diff-options");
        if (ImGui::BeginPopup("diff-options")) {
            show_diff_options_menu(changed, config);
            ImGui::EndPopup();
        }
    }
    // Queued after the menu is closed off, and once per call even if more than one setting
    // changed.
    if (changed) actions.push_back(Action::DiffOptionsChanged{});
}

}  // namespace quorvane::ui
