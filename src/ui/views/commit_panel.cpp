/*
 * Draws the commit panel: the identity row with its two popups, the message editor and the row
 * with the commit button. All input is written straight to the tab's commit_form, and the helper
 * functions derive the labels and the button's state from that form and the repository snapshot on
 * each frame. The panel runs no commit itself; it appends actions for the caller. Order matters
 * within a frame: the button's state is worked out after the editor and check boxes, so it
 * reflects what was just typed or ticked.
 */
#include "ui/views/commit_panel.h"
#include "ui/kit/check_box.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"
#include "engine/history.h"
#include "engine/refs.h"
#include "engine/status.h"
#include "model/action.h"
#include "model/repo_tab.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/metrics.h"
#include "ui/views/text_button.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;

namespace {

// The popups: the options and the recent messages, whose entries are menu buttons.
constexpr float kOptionsPopupWidth = 300.0f;
constexpr float kAuthorFieldWidth = 280.0f;
constexpr float kRecentPopupWidth = 320.0f;
constexpr float kMenuEntryPadding = 64.0f;  // both sides of a menu entry's text
// The panel, inset from its edges: the identity row, the message editor, the commit row.
constexpr float kInsetX = 8.0f;
constexpr float kInsetY = 4.0f;
constexpr float kIdentityMiddle = 11.0f;
constexpr float kAvatarRadius = 10.0f;
constexpr float kAvatarTextSize = 11.0f;
constexpr float kIdentityTextGap = 6.0f;  // after the avatar
constexpr float kEditorTop = 26.0f;
// Taken from the inner height: 26 above the editor and 26 below. The commit button fills the last
// 22 points, which with kEditorBottomGap leaves 7 points between editor and button.
constexpr float kEditorRoom = 52.0f;  // the identity and commit rows
constexpr float kEditorBottomGap = 3.0f;
constexpr float kCommitRowMiddle = 11.0f;  // from the bottom
constexpr float kCheckBoxGap = 12.0f;
constexpr float kMinCommitWidth = 90.0f;
constexpr float kCommitButtonHeight = 22.0f;

// "origin" wins wherever it stands in the list; otherwise the first remote is used, and without
// remotes there is none.
std::optional<std::string> push_remote(const RepoRefs& refs) {
    for (const auto& r : refs.remotes)
        if (r.name == "origin") return r.name;
    if (!refs.remotes.empty()) return refs.remotes.front().name;
    return std::nullopt;
}

void show_options_popup(RepoTab& tab) {
    auto& form = tab.commit_form;
    ImGui::Dummy({kOptionsPopupWidth, 0});
    // Kept from before the check box writes to form.amend, to recognise the change from off to on.
    // Only then, and only over a blank message, is the last commit's message loaded; typed text
    // stays.
    const bool was_amending = form.amend;
    if (check_box("Corrigir o último commit", &form.amend) && form.amend && !was_amending &&
        trim_whitespace(form.message).empty())
        form.message = read_last_commit_message(tab.path);
    check_box("Pular verificações automáticas (hooks)", &form.no_verify);
    check_box("Assinar com \"Signed-off-by\"", &form.signoff);
    ImGui::Separator();
    ImGui::TextUnformatted("Outro autor (Nome <e-mail>):");
    ImGui::SetNextItemWidth(kAuthorFieldWidth);
    ImGui::InputText("##commit-author", &form.author);
}

void show_recent_popup(RepoTab& tab) {
    auto& form = tab.commit_form;
    if (form.recent_subjects.empty()) {
        ImGui::Dummy({kRecentPopupWidth, 0});
        ImGui::TextUnformatted("Ainda não há commits.");
        return;
    }
    auto style = apply_menu_style(kRecentPopupWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
    for (std::size_t i = 0; i < form.recent_subjects.size(); ++i) {
        const std::string& subject = form.recent_subjects[i];
        // Two commits can have the same subject, and a button's id comes from its label, so the
        // index keeps equal entries apart.
        ImGui::PushID(static_cast<int>(i));
        const float width = std::max(ImGui::GetContentRegionAvail().x, ImGui::CalcTextSize(subject.c_str()).x + kMenuEntryPadding);
        if (ImGui::Button(subject.c_str(), {width, 0})) {
            // Replaces the whole message, including anything already typed.
            form.message = subject;
            ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
}

}  // namespace

// The first obstacle found is the reason shown, in the order conflicts, blank message, nothing to
// commit. With both a blank message and nothing staged, the user is asked for the message first.
CommitReadiness commit_readiness(const RepoTab& tab) {
    if (!tab.snapshot) return {false, "Prepare ao menos um arquivo"};
    const auto& status = tab.snapshot->status;
    if (std::any_of(status.begin(), status.end(), is_conflicted)) return {false, "Resolva os conflitos antes"};
    const auto& form = tab.commit_form;
    if (trim_whitespace(form.message).empty()) return {false, "Escreva a mensagem do commit"};
    const bool staged = std::any_of(status.begin(), status.end(), has_staged_change);
    // Amending may change the message alone, and a merge may have to be concluded without any
    // staged difference, so neither needs a staged file.
    if (staged || form.amend || tab.snapshot->operation == OperationState::Merge) return {true, {}};
    return {false, "Prepare ao menos um arquivo"};
}

// Needs a current branch and at least one remote; otherwise there is no label and the panel leaves
// the check box out. The branch's upstream is named if it has one. If not, "main" with remotes
// "fork" and "origin" gives "origin/main".
std::optional<std::string> push_after_commit_label(const RepoTab& tab) {
    if (!tab.snapshot) return std::nullopt;
    const auto& refs = tab.snapshot->refs;
    if (!refs.head_branch) return std::nullopt;
    const auto remote = push_remote(refs);
    if (!remote) return std::nullopt;
    std::string target;
    for (const auto& b : refs.local_branches)
        if (b.name == *refs.head_branch && b.upstream) target = *b.upstream;
    if (target.empty()) target = fmt::format("{}/{}", *remote, *refs.head_branch);
    return fmt::format("Enviar logo depois para {}", target);
}

// The missing name or e-mail is tested before the alternative author, because git still needs a
// committer when another author is given. Nothing returned makes the panel show its warning,
// though a missing snapshot gives the same result.
std::optional<std::string> identity_text(const RepoTab& tab) {
    if (!tab.snapshot) return std::nullopt;
    const auto& id = tab.snapshot->identity;
    if (id.user_name.empty() || id.user_email.empty()) return std::nullopt;
    if (!tab.commit_form.author.empty()) return fmt::format("Autor alternativo: {}", tab.commit_form.author);
    return fmt::format("{} <{}>", id.user_name, id.user_email);
}

// Takes the first code point, not the first byte, so "élio" gives "É" instead of a broken
// character.
std::string avatar_initial(std::string_view name) {
    if (name.empty()) return "?";
    std::size_t length = 0;
    const char32_t first = decode_code_point(name, 0, length);
    std::string out;
    append_upper(out, first);
    return out;
}

void show_commit_panel(const Rect& rect, RepoTab& tab, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kPanelBackground);
    paint_hline(list, rect.min.x, rect.max.x, rect.min.y + 0.5f, kRule);
    if (!tab.snapshot) return;
    auto& form = tab.commit_form;

    // Runs before the editor and the readiness check, so that both see the form as it leaves it.
    follow_operation_message(form, *tab.snapshot);

    ImGui::PushID("commit-panel");
    const Rect inner{{rect.min.x + kInsetX, rect.min.y + kInsetY}, {rect.max.x - kInsetX, rect.max.y - kInsetY}};
    const paint::FontSpec body = text_style_font(TextStyle::Body);

    // Identity row.
    const float id_cy = inner.min.y + kIdentityMiddle;
    const auto& identity = tab.snapshot->identity;
    paint::Shape::Circle avatar;
    avatar.centre = {inner.min.x + kAvatarRadius, id_cy};
    avatar.radius = kAvatarRadius;
    avatar.fill = kAvatarFill;
    shell::add_shape(list, paint::Shape{avatar});
    paint_centered_text(list, inner.min.x + kAvatarRadius, id_cy, avatar_initial(identity.user_name),
                        bold_font(kAvatarTextSize),
                        paint::Srgba8::white());
    const float text_x = inner.min.x + 2 * kAvatarRadius + kIdentityTextGap;
    const std::string_view options_label = "Opções do commit ⏷", recent_label = "Mensagens recentes ⏷";
    const float options_w = text_button_width(options_label, body), recent_w = text_button_width(recent_label, body);
    const float button_top = id_cy - kTextButtonHeight / 2, button_bottom = id_cy + kTextButtonHeight / 2;
    // The buttons are laid out from the right edge inwards, each as wide as its label; the
    // identity text gets what remains between the avatar and the left button.
    const Rect options_rect{{inner.max.x - options_w, button_top}, {inner.max.x, button_bottom}};
    const Rect recent_rect{{options_rect.min.x - kTextButtonGap - recent_w, button_top},
                           {options_rect.min.x - kTextButtonGap, button_bottom}};
    const float text_room = recent_rect.min.x - kTextButtonGap - text_x;
    if (auto text = identity_text(tab)) {
        paint_text(list, text_x, id_cy, text_room, *text, body, kText);
    } else {
        const std::string_view missing = "Falta informar seu nome e e-mail para o git.";
        // The painted width places the button right after the warning, wherever the text ends.
        const float w = paint_text(list, text_x, id_cy, text_room, missing, body, kDanger);
        const std::string_view now = "Informar agora";
        const float now_w = text_button_width(now, body);
        if (show_text_button(Rect::from_min_size({text_x + w + kTextButtonGap, button_top}, {now_w, kTextButtonHeight}),
                             "identity-now", now)
                .clicked)
            actions.push_back(Action::OpenOptions{});
    }
    if (show_text_button(recent_rect, "recent-messages", recent_label).clicked) {
        // Read once, when it opens; the open popup shows what was read.
        actions.push_back(Action::ReadRecentSubjects{});
        ImGui::OpenPopup("recent-popup");
    }
    // OpenPopup and BeginPopup must run under the same id stack to mean the same popup; here both
    // are directly inside "commit-panel".
    if (show_text_button(options_rect, "commit-options", options_label).clicked) ImGui::OpenPopup("options-popup");
    if (ImGui::BeginPopup("recent-popup")) {
        show_recent_popup(tab);
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopup("options-popup")) {
        show_options_popup(tab);
        ImGui::EndPopup();
    }

    // Message editor.
    const float editor_top = inner.min.y + kEditorTop;
    // For a panel 150 high the inner height is 142, the room 90 and the editor 87. The lower
    // limits of 1 matter in a tiny panel, since ImGui reads a size of 0 as its default and a
    // negative one as a distance from the edge.
    const float editor_height = std::max(inner.height() - kEditorRoom, 1.0f);
    ImGui::SetCursorScreenPos({inner.min.x, editor_top});
    ImGui::InputTextMultiline("##commit-message", &form.message,
                              {std::max(inner.width(), 1.0f), std::max(editor_height - kEditorBottomGap, 1.0f)});
    // IsItemActive refers to the last item, so this test has to follow the editor directly. The
    // hint is painted over the empty field and goes away as soon as the field has the focus.
    if (form.message.empty() && !ImGui::IsItemActive()) {
        const auto& padding = ImGui::GetStyle().FramePadding;
        paint_text(list, inner.min.x + padding.x, editor_top + padding.y + ImGui::GetTextLineHeight() / 2,
                   inner.width() - 2 * padding.x, "Mensagem do commit", body, kTextMuted);
    }

    // Commit row.
    const float row_cy = inner.max.y - kCommitRowMiddle;
    const float box_y = row_cy - ImGui::GetFrameHeight() / 2;
    ImGui::SetCursorScreenPos({inner.min.x, box_y});
    if (auto label = push_after_commit_label(tab)) {
        check_box(label->c_str(), &form.push_after_commit);
        ImGui::SameLine(0, kCheckBoxGap);
    }
    // Edits the same form.amend as the box in the options popup, so the two always agree. It moves
    // to the left edge when the push box is absent.
    check_box("Corrigir o último commit##row", &form.amend);

    const paint::FontSpec bold = bold_font(kBodyTextSize);
    const float commit_w = std::max(kMinCommitWidth, text_button_width("Commit", bold));
    const Rect commit_rect{{inner.max.x - commit_w, row_cy - kCommitButtonHeight / 2},
                           {inner.max.x, row_cy + kCommitButtonHeight / 2}};
    // Read after the boxes above, so ticking the amend box enables the button in the same frame.
    const CommitReadiness ready = commit_readiness(tab);
    const bool clicked = show_text_button(commit_rect, "commit", "Commit", ready.enabled, ready.reason, &bold).clicked;
    const ImGuiIO& io = ImGui::GetIO();
    // Key repeat is off, so holding the keys down queues one commit. The keys are read from the
    // whole window's input and work without focus in the editor.
    const bool ctrl_enter = io.KeyCtrl && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
    // The shortcut bypasses the button, so it has to test ready.enabled itself. A click and the
    // shortcut in one frame still append a single action.
    if (clicked || (ready.enabled && ctrl_enter)) actions.push_back(Action::Commit{});
    ImGui::PopID();
}

}  // namespace quorvane::ui
