/*
 * Supplies the pieces the dialog forms are built from: labelled rows, tabs, pick lists, the button
 * row and small checks on form data. In a frame, make_form_context gathers the repository state,
 * draw_form picks the draw overload for the dialog's kind, and that form ends with end_form, which
 * draws the buttons and queues actions after OK. True travels back up while the dialog should stay
 * open. Two pieces of state outlive a frame: the pending keyboard-focus wish and the label column
 * width kept in the ImGui window's storage.
 */
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "shell/bridge.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/probe.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/dialogs/dialog_metrics.h"

namespace quorvane::ui {

using namespace chrome_detail;

namespace {

constexpr paint::Srgba8 kTabSelected = rgb(0xd6d6d6);
constexpr paint::Srgba8 kDialogIcon = kToolbarIcon;
constexpr float kSeparatorSpacing = 6.f;
constexpr float kButtonRowGap = 10.f;  // above the OK row's separator
constexpr float kOkMinWidth = 90.f;
constexpr float kCancelMinWidth = 80.f;
constexpr float kButtonHeight = 23.f;
constexpr float kPickComboWidth = 230.f;
constexpr float kTabWidth = 170.f;
constexpr float kTabHeight = 54.f;
constexpr std::uint8_t kTabCornerRadius = 3;
constexpr float kTabIconSize = 22.f;
constexpr float kTabIconCentreY = 18.f;   // from the tab's top
constexpr float kTabLabelCentreY = 11.f;  // from the tab's bottom

// Enter or keypad Enter went down this frame for the dialog itself: not for a multi-line text field
// being edited, nor for a popup open over the dialog (a combo list).
bool enter_pressed_for_dialog() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // More open popups than those now being drawn means that one lies on top. With the dialog as a
    // popup both stacks hold 1 and the test passes; an open combo list makes it 2 against 1, and
    // Enter belongs to the list.
    if (g.OpenPopupStack.Size > g.BeginPopupStack.Size) return false;
    // InputTextState can still describe a field edited earlier, so its flags count only when its
    // ID is that of the active item.
    if (g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId && (g.InputTextState.Flags & ImGuiInputTextFlags_Multiline))
        return false;
    // The false turns key repeat off, so holding Enter down does not press OK again and again.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

bool& field_focus_wish() {
    static bool wish = false;  // UI thread only
    return wish;
}

}  // namespace

// Arms the wish, or cancels one nobody has taken. Call it before the fields are drawn; the first
// field to ask for it gets the keyboard.
void give_next_field_the_keyboard(bool give) { field_focus_wish() = give; }

// Call directly before the input widget. The wish is cleared as it is read, so later fields in the
// same frame and in later frames leave the focus alone.
void take_keyboard_if_first() {
    if (!std::exchange(field_focus_wish(), false)) return;
    ImGui::SetKeyboardFocusHere();
}

void show_form_separator() {
    // Only the vertical spacing changes; the horizontal value is passed through because the style
    // variable holds both.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, kSeparatorSpacing});
    ImGui::Separator();
    ImGui::PopStyleVar();
}

// ImGui adds its own item spacing after the Dummy, so that part is subtracted. With a spacing of
// 4, a gap of 10 gives a Dummy of 6; a gap smaller than the spacing gives a Dummy of 0.
void add_gap(float points) { ImGui::Dummy({0.f, std::max(0.f, points - ImGui::GetStyle().ItemSpacing.y)}); }

// Measures both buttons first, then places them from the right edge. An empty ok_label leaves out
// the OK button and the Enter shortcut, leaving Cancel as the one answer. None means that nothing
// was pressed in this frame.
FormAnswer show_dialog_buttons(std::string_view ok_label, bool ok_enabled, std::string_view cancel_label) {
    add_gap(kButtonRowGap);
    show_form_separator();
    FormAnswer answer = FormAnswer::None;
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string cancel(cancel_label);
    const std::string ok(ok_label);
    const float cancel_width =
        std::max(kCancelMinWidth, ImGui::CalcTextSize(cancel.c_str()).x + style.FramePadding.x * 2);
    float ok_width = 0.f;
    ImFont* ok_font = ok.empty() ? nullptr : shell::imgui_font(bold_font(kEmphasisTextSize));
    if (!ok.empty()) {
        // The label is measured in the bold font it is drawn with, or the button could be too
        // narrow for it. Without that font, measuring and drawing both use the current one.
        if (ok_font) ImGui::PushFont(ok_font);
        ok_width = std::max(kOkMinWidth, ImGui::CalcTextSize(ok.c_str()).x + style.FramePadding.x * 2);
        if (ok_font) ImGui::PopFont();
    }
    // Right to left: Cancel at the row's end, OK to its left.
    const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    float x = right - cancel_width;
    if (!ok.empty()) {
        // With a right edge of 400, a Cancel width of 80, a spacing of 8 and an OK width of 90,
        // Cancel starts at 320 and OK at 222.
        ImGui::SetCursorPosX(x - style.ItemSpacing.x - ok_width);
        ImGui::BeginDisabled(!ok_enabled);
        if (ok_font) ImGui::PushFont(ok_font);
        // The hidden suffixes keep the two buttons' ids different even if both carry the same
        // label.
        if (ImGui::Button((ok + "##dialog-ok").c_str(), {ok_width, kButtonHeight})) answer = FormAnswer::Ok;
        probe_item("dialog-ok/" + ok);
        if (ok_font) ImGui::PopFont();
        ImGui::EndDisabled();
        ImGui::SameLine();
    }
    ImGui::SetCursorPosX(x);
    if (ImGui::Button((cancel + "##dialog-cancel").c_str(), {cancel_width, kButtonHeight})) answer = FormAnswer::Cancel;
    probe_item("dialog-cancel/" + cancel);
    // Enter presses an enabled OK, also from a one-line field (which the key has just left).
    if (answer == FormAnswer::None && !ok.empty() && ok_enabled && enter_pressed_for_dialog()) answer = FormAnswer::Ok;
    return answer;
}

// Copies the choices of a fetch, push or pull dialog into the config and returns true when the
// config needs saving. Other dialog kinds return false and leave the config alone.
bool remember_dialog_options(const Dialog& dialog, Config& config) {
    if (const auto* fetch = std::get_if<Dialog::Fetch>(&dialog.kind)) {
        // Both choices are tested before either is written, so the config never receives one
        // without the other.
        if (fetch->prune == RememberedChoice::Unset || fetch->tags == RememberedChoice::Unset) return false;
        config.fetch_prune = fetch->prune == RememberedChoice::On;
        config.fetch_tags = fetch->tags == RememberedChoice::On;
        return true;
    }
    if (const auto* push = std::get_if<Dialog::Push>(&dialog.kind)) {
        if (push->push_tags == RememberedChoice::Unset) return false;
        config.push_tags = push->push_tags == RememberedChoice::On;
        return true;
    }
    if (const auto* pull = std::get_if<Dialog::Pull>(&dialog.kind)) {
        if (pull->commit_now == RememberedChoice::Unset) return false;
        config.pull_commit = pull->commit_now == RememberedChoice::On;
        return true;
    }
    return false;
}

// The tab may be null, or have no snapshot yet. Then the remote list stays empty and
// current_branch keeps the text for being outside a branch, which is also what a detached head
// shows.
FormContext make_form_context(const Dialog& dialog, RepoTab* tab, Config& config, std::vector<Action>& actions) {
    FormContext ctx{dialog, tab, config, actions, {}, "(fora de um ramo)"};
    if (tab && tab->snapshot) {
        for (const auto& remote : tab->snapshot->refs.remotes) ctx.remote_names.push_back(remote.name);
        if (tab->snapshot->refs.head_branch) ctx.current_branch = *tab->snapshot->refs.head_branch;
    }
    return ctx;
}

bool draw_form(Dialog& dialog, FormContext& ctx) {
    // The overload is chosen at compile time for each alternative of the variant, so a new dialog
    // kind does not build until it has its own draw.
    return std::visit([&](auto& form) { return draw(form, ctx); }, dialog.kind);
}

// Returns whether the dialog stays open. Cancel closes it and drops the prepared actions; OK
// queues them in their given order.
bool finish_form(FormContext& ctx, FormAnswer answer, std::vector<Action> prepared) {
    if (answer == FormAnswer::None) return true;
    if (answer == FormAnswer::Ok) {
        // The save is queued ahead of the form's own actions.
        if (remember_dialog_options(ctx.dialog, ctx.config)) ctx.actions.push_back(Action::SaveConfig{});
        for (auto& action : prepared) ctx.actions.push_back(std::move(action));
    }
    return false;
}

// The last call of a form. The callback runs after the buttons, and only for OK, so forms can
// leave costly or consuming work to it. It may be empty, and it may return no action; OK closes
// the dialog in both cases.
bool end_form(FormContext& ctx, const FormButtons& buttons, const PrepareOk& prepare) {
    const FormAnswer answer = show_dialog_buttons(buttons.ok_label, buttons.ok_enabled, buttons.cancel_label);
    std::vector<Action> prepared;
    if (answer == FormAnswer::Ok && prepare)
        if (auto action = prepare()) prepared.push_back(std::move(*action));
    return finish_form(ctx, answer, std::move(prepared));
}

Action make_dialog_run_git(const RepoTab& tab, std::string_view title, std::vector<std::vector<std::string>> commands) {
    RunGit request;
    request.title = std::string(title);
    request.repo_path = tab.path;
    request.commands = std::move(commands);
    return Action::RunGit{std::move(request)};
}

namespace {

const ImGuiID kLabelWidthKey = ImHashStr("form-label-width");

}  // namespace

// The widest label met so far in the current ImGui window, but at least kFormLabelWidth. The
// storage belongs to the window, so a child window learns its own width.
float form_label_column() { return std::max(kFormLabelWidth, ImGui::GetStateStorage()->GetFloat(kLabelWidthKey, 0)); }

// Opens a group that end_form_row must close. No label at all gives a row without a label cell,
// whereas an empty label reserves a blank cell, so the control lines up with those of the rows
// above.
void begin_form_row(std::optional<std::string_view> label) {
    ImGui::BeginGroup();
    if (!label) return;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const auto font = text_style_font(TextStyle::Body);
    const float text_w = label->empty() ? 0 : text_width(*label, font);
    const float cell = form_label_column();
    // The new width takes effect at the next reading. With a column of 120 and a label of 130.4,
    // this row is still laid out at 120 and 131 is stored; later rows, and this one in the next
    // frame, use 131. Rounding up makes the label fit, so the stored value then settles.
    if (text_w > cell) ImGui::GetStateStorage()->SetFloat(kLabelWidthKey, std::ceil(text_w));
    ImGui::Dummy({cell, kFormLabelHeight});
    if (!label->empty()) {
        // Right-aligned in the cell.
        const float w = std::min(text_w, cell);
        // A label of 80 in a cell of 120 starts 40 from the left. One wider than the cell starts
        // at its left edge instead of before it.
        paint_text(ImGui::GetWindowDrawList(), at.x + cell - w, at.y + kFormLabelHeight * 0.5f, cell, *label, font,
                   kTextLabel);
    }
    ImGui::SameLine();
}

void end_form_row() { ImGui::EndGroup(); }

// The label also serves as the hidden widget id, so two rows in the same ID scope need different
// labels. Returns true in frames in which the text was edited.
bool show_labelled_text_row(std::string_view label, std::string& text) {
    begin_form_row(label);
    // A negative width stretches the field to that distance from the right edge.
    ImGui::SetNextItemWidth(-1.f);
    const std::string id = "##" + std::string(label);
    take_keyboard_if_first();
    const bool changed = ImGui::InputText(id.c_str(), &text);
    end_form_row();
    return changed;
}

// Choosing the current version only disables the commit field. Its text is kept and returns when
// the other choice is picked again, so callers must look at from_other_commit before using commit.
void show_start_point(bool& from_other_commit, std::string& commit) {
    begin_form_row("Ponto de partida:");
    if (radio_box("Versão atual", !from_other_commit)) from_other_commit = false;
    end_form_row();
    begin_form_row("");
    if (radio_box("Outro commit:", from_other_commit)) from_other_commit = true;
    ImGui::SameLine();
    ImGui::BeginDisabled(!from_other_commit);
    ImGui::SetNextItemWidth(-1.f);
    // A disabled field must not use up the focus wish, which would otherwise be spent on a field
    // that cannot be typed in.
    if (from_other_commit) take_keyboard_if_first();
    ImGui::InputTextWithHint("##start-commit", "SHA, ramo ou etiqueta", &commit);
    ImGui::EndDisabled();
    end_form_row();
}

// The selected text need not be among the options; it is shown as the preview either way. Picking
// the entry that is already selected also returns true.
bool show_pick_combo(std::string_view id, std::string& selected, std::span<const std::string> options) {
    const std::string combo_id = "##" + std::string(id);
    bool changed = false;
    ImGui::SetNextItemWidth(kPickComboWidth);
    if (ImGui::BeginCombo(combo_id.c_str(), selected.c_str())) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            // A branch and a tag can share a name, and equal labels would collide without the
            // index in the id.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(options[i].c_str(), options[i] == selected)) {
                selected = options[i];
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return changed;
}

// Draws two fixed-size tabs side by side and writes 0 or 1 into selected after a click. An
// invisible button provides layout and input, and the look is painted over its rectangle.
void show_two_tabs(std::uint8_t& selected, const TabChoice& first, const TabChoice& second) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const TabChoice* choices[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (i == 1) ImGui::SameLine();
        ImGui::PushID(i);
        // Read before the button, which moves the cursor on.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const bool clicked = ImGui::InvisibleButton("two-tabs", {kTabWidth, kTabHeight});
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        // Set before the fill is chosen, so the clicked tab is already painted as selected in this
        // frame.
        if (clicked) selected = static_cast<std::uint8_t>(i);
        const paint::Rect rect{{at.x, at.y}, {at.x + kTabWidth, at.y + kTabHeight}};
        if (selected == i)
            fill_rect(list, rect, kTabSelected, paint::Shape::CornerRadii::same(kTabCornerRadius));
        else if (hovered)
            fill_rect(list, rect, kHoverFill, paint::Shape::CornerRadii::same(kTabCornerRadius));
        paint_icon(list, choices[i]->icon, rect.center().x, rect.min.y + kTabIconCentreY, kTabIconSize, kDialogIcon);
        paint_centered_text(list, rect.center().x, rect.max.y - kTabLabelCentreY, choices[i]->label,
                            text_style_font(TextStyle::Body), kText);
    }
    show_form_separator();
}

std::string make_short_commit_id(std::string_view text) {
    // Only a full 40-digit hexadecimal id is cut to its first 7 digits. Branch names, tags and ids
    // that are already short come back whole.
    if (text.size() == 40 &&
        std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::string(text.substr(0, 7));
    return std::string(text);
}

bool has_conflicted_entry(std::span<const DiscardEntry> entries) {
    return std::any_of(entries.begin(), entries.end(), [](const DiscardEntry& e) { return is_conflicted(e.entry); });
}

// Entries without a conflict are ignored, so an empty list, or one with no conflicts, gives true.
bool all_conflicts_chosen(std::span<const DiscardEntry> entries) {
    return std::none_of(entries.begin(), entries.end(),
                        [](const DiscardEntry& e) { return is_conflicted(e.entry) && !e.chosen; });
}

// Tries feature, release and hotfix in that order and returns the first match, which matters if
// one prefix begins with another. With the prefix "feature/", the branch "feature/login" gives
// Feature. An empty prefix is skipped because every name starts with it.
std::optional<GitFlowKind> match_git_flow_prefix(const Dialog::GitFlow& dialog, std::string_view branch) {
    const std::pair<GitFlowKind, const std::string*> prefixes[] = {{GitFlowKind::Feature, &dialog.feature_prefix},
                                                                   {GitFlowKind::Release, &dialog.release_prefix},
                                                                   {GitFlowKind::Hotfix, &dialog.hotfix_prefix}};
    for (const auto& [kind, prefix] : prefixes)
        if (!prefix->empty() && branch.starts_with(*prefix)) return kind;
    return std::nullopt;
}

bool has_invalid_push_target(std::span<const PushBranchItem> items) {
    return std::any_of(items.begin(), items.end(), [](const PushBranchItem& item) {
        // Items not being sent cannot block the push. An empty target stands for the branch's own
        // name, so that name is checked in its place.
        return item.send && !is_valid_branch_name(item.target.empty() ? item.name : item.target);
    });
}

// The comparison is exact. False can also mean that no snapshot is loaded yet.
bool has_local_branch(const RepoTab& tab, std::string_view name) {
    if (!tab.snapshot) return false;
    const auto& branches = tab.snapshot->refs.local_branches;
    return std::any_of(branches.begin(), branches.end(), [&](const LocalBranch& b) { return b.name == name; });
}

// Returns a copy of the first match, so the result does not depend on the list staying alive.
std::optional<Remote> find_remote_by_name(std::span<const Remote> remotes, std::string_view name) {
    for (const auto& remote : remotes)
        if (remote.name == name) return remote;
    return std::nullopt;
}

}  // namespace quorvane::ui
