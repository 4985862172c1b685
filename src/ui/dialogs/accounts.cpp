/*
 * Draws the contents of two dialogs, the editor of a hosting account and the list of known
 * accounts. Both return true while they should stay open and report decisions as Actions, so
 * nothing here saves or removes an account itself. The editor's fields write straight into the
 * state passed in; the host section runs first because the service chosen there decides which
 * kinds of authentication come next, and the finished state then decides whether "OK" is enabled.
 * In the list, a pending removal lives in the caller's optional, which carries the question from
 * one frame to the next.
 */
#include "ui/dialogs/accounts.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/check_box.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text.h"
#include "model/dialog_constructors.h"
#include "shell/bridge.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/shapes.h"
#include "ui/dialogs/dialog_metrics.h"

namespace quorvane::ui {

namespace {

using chrome_detail::fill_rect;

constexpr float kEditorLabelWidth = 136.f;
constexpr float kEditorLabelHeight = 22.f;
// Added to a label that is wider than the default column, so its text does not touch the column's
// edge.
constexpr float kEditorLabelSlack = 2.f;      // beyond the widest label
constexpr float kFieldEndInset = 2.f;         // between a field's end and the section's
constexpr float kEditorButtonHeight = 21.f;
constexpr float kEditorOkMinWidth = 72.f;
constexpr float kEditorCancelMinWidth = 70.f;
constexpr float kSectionInset = 6.f;          // of the body from the frame's left, and of the title's backing
constexpr float kSectionTop = 12.f;           // from the frame's top line to the body
constexpr float kSectionBottom = 10.f;        // from the body to the frame's bottom line
// With 6 of it on the left, 8 remain on the right: in a width of 400 the body runs from 6 to 392.
constexpr float kSectionSideRoom = 14.f;      // the frame's width less the body's
constexpr float kSectionOutlineWidth = 1.f;
constexpr float kSectionTitlePadding = 3.f;   // on each side of the title, inside its backing
constexpr float kSectionTitleHalfHeight = 8.f;
constexpr float kSectionTitleSlack = 4.f;     // beyond the title's width
constexpr float kHostSectionEnd = 18.f;       // under the host section's last row
constexpr float kSectionsGap = 16.f;          // between the host and credentials sections
constexpr float kSpinnerSize = 14.f;
constexpr paint::Srgba8 kSectionOutline = rgb(0xa5a5a5);
constexpr paint::Srgba8 kConfirmed = rgb(0x14892c);

// A row whose first cell holds the label right-aligned against the field.
// Every label of the editor's rows.
constexpr std::string_view kEditorLabels[] = {"Serviço de hospedagem:", "URL do host:", "Protocolo preferido:",
                                              "Autenticação:", "E-mail:", "Nome de usuário:", "Senha:", "Token:"};

}  // namespace

// Measures the whole list of labels and not just the rows on show, so the column keeps its width
// when "Senha:" gives way to "Token:". A widest label of 140.2 gives 141 + 2 = 143, and one of 120
// leaves the default 136. A label used in a new row belongs in the list too, or the column may be
// too narrow for it.
float account_editor_label_width() {
    const auto font = text_style_font(TextStyle::Body);
    float widest = 0.f;
    for (std::string_view label : kEditorLabels) widest = std::max(widest, std::ceil(text_width(label, font)));
    return std::max(kEditorLabelWidth, widest + kEditorLabelSlack);
}

namespace {

// The labels' column is as wide as the widest label needs in the font in use.
void begin_editor_row(std::string_view label) {
    // Opens a group that end_editor_row must close. The cursor is left to the right of the label
    // column, where the caller puts one field or button.
    ImGui::BeginGroup();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float column = account_editor_label_width();
    // The column is reserved even for an empty label, which lines up the buttons without a label
    // with the fields above them.
    ImGui::Dummy({column, kEditorLabelHeight});
    if (!label.empty()) {
        const auto font = text_style_font(TextStyle::Body);
        const float w = std::min(text_width(label, font), column);
        // Painted straight to the draw list, over the space already reserved. In a column of 136 a
        // label 90 wide starts at 46 and ends at the column's edge.
        paint_text(ImGui::GetWindowDrawList(), at.x + column - w, at.y + kEditorLabelHeight * 0.5f, column, label,
                   font, kText);
    }
    ImGui::SameLine();
}
void end_editor_row() { ImGui::EndGroup(); }

// A titled frame: 1-point outline, the title painted over its top border.
template <class Body>
void show_titled_section(std::string_view title, const Body& body) {
    // The frame's height is known only once the body has been laid out, so the body comes first,
    // then the outline, then the title over the outline. The title is centred on the top line and
    // rises 8 above it, so callers leave a gap before the section.
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos({top_left.x + kSectionInset, top_left.y + kSectionTop});
    // Grouping makes the whole body one item, whose lower edge is read below to find the frame's
    // bottom.
    ImGui::BeginGroup();
    // An item without height that gives the group its full width even if the body is narrower.
    ImGui::Dummy({width - kSectionSideRoom, 0.f});
    ImGui::PushItemWidth(width - kSectionSideRoom);
    body();
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + kSectionBottom;
    stroke_rect(list, {{top_left.x, top_left.y}, {top_left.x + width, bottom}}, kSectionOutlineWidth, kSectionOutline);
    const auto font = body_font(kBodyTextSize);
    const float title_width = text_width(title, font);
    const float title_left = top_left.x + kSectionInset;
    // Covers the stretch of outline behind the title, so the line appears to break around it.
    fill_rect(list,
              {{title_left, top_left.y - kSectionTitleHalfHeight},
               {title_left + 2 * kSectionTitlePadding + title_width, top_left.y + kSectionTitleHalfHeight}},
              kPanelBackground);
    paint_text(list, title_left + kSectionTitlePadding, top_left.y, title_width + kSectionTitleSlack, title, font,
               kText);
    // Moves the cursor to the frame's bottom and submits an empty item there, because ImGui counts
    // an area as used only through items, not through cursor moves.
    ImGui::SetCursorScreenPos({top_left.x, bottom});
    ImGui::Dummy({width, 0.f});
}

// The entries are built by the callback, which runs only while the list is open and tells whether
// the choice changed. EndCombo may be called only when BeginCombo returned true.
bool combo_of(const char* id, const std::string& shown, const auto& show_entries) {
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - kFieldEndInset);
    bool changed = false;
    if (ImGui::BeginCombo(id, shown.c_str())) {
        changed = show_entries();
        ImGui::EndCombo();
    }
    return changed;
}

// A null hint selects the plain input. The text is edited in place and grows as needed through the
// std::string overloads, and a disabled field still shows its content.
bool text_field(const char* id, std::string& text, const char* hint, bool enabled, bool masked = false) {
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - kFieldEndInset);
    const ImGuiInputTextFlags flags = masked ? ImGuiInputTextFlags_Password : 0;
    const bool changed = hint ? ImGui::InputTextWithHint(id, hint, &text, flags) : ImGui::InputText(id, &text, flags);
    ImGui::EndDisabled();
    return changed;
}

void show_host_section(AccountEditorState& editor) {
    begin_editor_row("Serviço de hospedagem:");
    const auto services = editor_services();
    combo_of("##account-service", std::string(service_display_name(editor.service)), [&] {
        // The list edits a copy, and the change is then made by choose_editor_service, which
        // receives the whole editor and not just the new value.
        ServiceKind choice = editor.service;
        const auto options = account_service_options(services);
        if (!show_option_contents<ServiceKind>(choice, options)) return false;
        choose_editor_service(editor, choice);
        return true;
    });
    end_editor_row();
    begin_editor_row("URL do host:");
    // The address can be typed only for a self-hosted service; for the others it is shown
    // disabled.
    text_field("##account-url", editor.url, nullptr, is_self_hosted(editor.service));
    end_editor_row();
    begin_editor_row("Protocolo preferido:");
    combo_of("##account-protocol", editor.ssh ? "SSH" : "HTTPS", [&] {
        // False stands for HTTPS and true for SSH, as in the text shown by the closed combo.
        static constexpr bool protocols[] = {false, true};
        return show_option_contents<bool>(editor.ssh, account_protocol_options(protocols));
    });
    end_editor_row();
    ImGui::Dummy({0.f, kHostSectionEnd});
}

void show_credentials_section(AccountEditorState& editor, std::vector<Action>& actions) {
    begin_editor_row("Autenticação:");
    // Depends on the service, which the host section may have changed earlier in this same frame.
    const auto kinds = editor_auth_kinds(editor.service);
    combo_of("##account-auth", std::string(auth_display_name(editor.auth)), [&] {
        return show_option_contents<AuthKind>(editor.auth, account_auth_options(kinds));
    });
    end_editor_row();
    // With an API token the user is identified by e-mail, so only the label changes; the field
    // writes to the same username.
    begin_editor_row(editor.auth == AuthKind::ApiToken ? "E-mail:" : "Nome de usuário:");
    // With a plain token the name is not typed: the field is disabled and its hint says that the
    // service fills it in.
    text_field("##account-user", editor.username, editor.auth == AuthKind::Token ? "preenchido pelo serviço" : nullptr,
               editor.auth != AuthKind::Token);
    end_editor_row();
    // Public access has no secret, so the row is left out.
    if (editor.auth != AuthKind::Public) {
        begin_editor_row(editor.auth == AuthKind::Password ? "Senha:" : "Token:");
        // The last argument masks the text. For an existing account the hint says that leaving the
        // field blank keeps the current secret.
        text_field("##account-token", editor.token, editor.existing ? "em branco: mantém o atual" : "cole aqui", true,
                   true);
        end_editor_row();
    }
    begin_editor_row("");
    // Disabled while a check is running, so that a second one cannot be started from here.
    // begin_editor_check may also return nothing, and then no Action is appended.
    ImGui::BeginDisabled(editor.checking);
    if (ImGui::Button("Verificar acesso", {ImGui::GetContentRegionAvail().x - kFieldEndInset, kEditorButtonHeight}))
        if (auto check = begin_editor_check(editor))
            actions.push_back(Action::CheckAccount{std::move(check->typed_token), std::move(check->account),
                                                   std::move(check->edited)});
    ImGui::EndDisabled();
    end_editor_row();
    begin_editor_row("");
    // Built anew in each frame from the fields as they stand. The link needs the account's
    // address, so it is disabled while no valid account results.
    const auto account = account_from_editor(editor);
    ImGui::BeginDisabled(!account.ok());
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(rgb(0x2684ff)));
    // Given the width of its text, since a Selectable of width 0 would take clicks across the rest
    // of the row. The result is tested again before the account is dereferenced.
    if (ImGui::Selectable("Como criar o token desta conta?", false, 0,
                          {ImGui::CalcTextSize("Como criar o token desta conta?").x, 0.f}) &&
        account.ok())
        actions.push_back(Action::OpenUrl{token_page_url(editor.service, account->url)});
    ImGui::PopStyleColor();
    ImGui::EndDisabled();
    end_editor_row();
}

void show_status_line(const AccountEditorState& editor, bool ready) {
    // One status at a time: a running check hides an earlier error, and an error hides the
    // confirmation.
    if (editor.checking) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Dummy({kSpinnerSize, kSpinnerSize});
        const float half = kSpinnerSize * 0.5f;
        paint_spinner(ImGui::GetWindowDrawList(), {at.x + half, at.y + half}, kSpinnerSize, kText);
        ImGui::SameLine();
        ImGui::TextUnformatted("Verificando…");
    } else if (editor.error) {
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kDanger));
        // A wrap position of 0 wraps at the right end of the window's content, so a long message
        // stays visible.
        ImGui::PushTextWrapPos(0.f);
        ImGui::TextUnformatted(shown_by_toolkit(*editor.error).data());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    } else if (ready) {
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kConfirmed));
        ImGui::TextUnformatted("✔ Acesso confirmado");
        ImGui::PopStyleColor();
    }
    // The note about the stored secret follows whichever status was shown, and is left out for
    // public access, which stores none.
    if (editor.auth != AuthKind::Public) {
        // The font may be missing. The push and the pop test the same pointer, so the font stack
        // balances either way.
        ImFont* small = shell::imgui_font(body_font(kSmallTextSize));
        if (small) ImGui::PushFont(small);
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kTextMuted));
        ImGui::PushTextWrapPos(0.f);
        ImGui::TextUnformatted(
            "O token é guardado no cofre de senhas que o Git usa neste computador. Se já houver uma senha lá para "
            "este usuário neste servidor, ela será substituída.");
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        if (small) ImGui::PopFont();
    }
    ImGui::Dummy({0.f, kSectionGap});
}

}  // namespace

bool show_account_editor(AccountEditorState& editor, std::vector<Action>& actions) {
    ImGui::Dummy({0.f, kSectionGap});
    show_titled_section("Host", [&] { show_host_section(editor); });
    ImGui::Dummy({0.f, kSectionsGap});
    show_titled_section("Credenciais", [&] { show_credentials_section(editor, actions); });
    // Taken after both sections, so that edits made in this frame already count for the status
    // line and for "OK".
    const std::optional<Account> ready = editor_ready_account(editor);
    show_status_line(editor, ready.has_value());

    // Right to left: "Cancelar" at the row's end, "OK" to its left.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    // The minimum holds unless the font in use makes the label and its padding wider.
    const float cancel_width =
        std::max(kEditorCancelMinWidth, ImGui::CalcTextSize("Cancelar").x + style.FramePadding.x * 2);
    // Pushed before measuring, because CalcTextSize uses the current font and the label is drawn
    // in bold.
    ImFont* ok_font = shell::imgui_font(bold_font(kEmphasisTextSize));
    if (ok_font) ImGui::PushFont(ok_font);
    const float ok_width = std::max(kEditorOkMinWidth, ImGui::CalcTextSize("OK").x + style.FramePadding.x * 2);
    // With the right end at 500, "Cancelar" 70 wide, "OK" 72 wide and a spacing of 8, "OK" starts
    // at 350 and ends at 422, and "Cancelar" starts at 430.
    ImGui::SetCursorPosX(right - cancel_width - style.ItemSpacing.x - ok_width);
    ImGui::BeginDisabled(!ready);
    const bool ok = ImGui::Button("OK", {ok_width, kEditorButtonHeight});
    ImGui::EndDisabled();
    if (ok_font) ImGui::PopFont();
    ImGui::SameLine();
    ImGui::SetCursorPosX(right - cancel_width);
    // Closes without an Action, so the edits are dropped as far as this dialog is concerned.
    if (ImGui::Button("Cancelar", {cancel_width, kEditorButtonHeight})) return false;
    if (ok && ready) {
        // The secret is trimmed, since pasted text often brings spaces or a line end. It travels
        // beside the account, together with the existing entry being edited, if there is one.
        actions.push_back(Action::SaveAccount{*ready, std::string(trim_whitespace(editor.token)), editor.existing});
        return false;
    }
    return true;
}

bool show_accounts_manager(std::optional<AccountRemoval>& removal, Config& config, std::vector<Action>& actions) {
    // An account opens the editor on it, and no value opens it for a new one. The callers also
    // clear keep, so this list closes as the editor is requested.
    const auto open_editor = [&](const std::optional<Account>& account) {
        actions.push_back(open_dialog_action(new_account_editor_dialog(account)));
    };
    bool keep = true;
    if (config.accounts.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kTextMuted));
        ImGui::TextUnformatted("Nenhuma conta cadastrada.");
        ImGui::PopStyleColor();
    }
    ImFont* bold = shell::imgui_font(bold_font(kBodyTextSize));
    for (std::size_t i = 0; i < config.accounts.size(); ++i) {
        const Account& account = config.accounts[i];
        // The buttons have the same labels in each row, so the position is pushed to keep their
        // IDs apart.
        ImGui::PushID(static_cast<int>(i));
        if (bold) ImGui::PushFont(bold);
        // Lowers the text by the frame padding, so it shares a baseline with the buttons in the
        // row.
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(shown_by_toolkit(account.username).data());
        if (bold) ImGui::PopFont();
        ImGui::SameLine();
        const std::string kind =
            std::string(service_display_name(account.service)) + " · " + std::string(auth_display_name(account.auth));
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kTextMuted));
        ImGui::TextUnformatted(kind.c_str());
        ImGui::PopStyleColor();
        // Right to left: "Remover" at the row's end, "Editar" to its left.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float remove_width = ImGui::CalcTextSize("Remover").x + style.FramePadding.x * 2;
        const float edit_width = ImGui::CalcTextSize("Editar").x + style.FramePadding.x * 2;
        // The argument is a position in the window, not a gap. With the content ending at 500,
        // widths of 50 and 60 and a spacing of 8, "Editar" starts at 382 and "Remover" runs from
        // 440 to 500.
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - remove_width - style.ItemSpacing.x - edit_width);
        if (ImGui::Button("Editar")) {
            open_editor(account);
            keep = false;
        }
        ImGui::SameLine();
        // Stores the account's key instead of its position, so the question still finds its
        // account if the list changes between frames. Pressing the button in another row replaces
        // the question. Erasing the secret starts ticked, except for public access.
        if (ImGui::Button("Remover")) removal = AccountRemoval{format_account_key(account), account.auth != AuthKind::Public};
        ImGui::PopID();
    }
    // Looks the account up by key in each frame and takes the first match. If it is no longer
    // listed, no question is drawn.
    if (removal) {
        const Account* found = nullptr;
        for (const Account& account : config.accounts)
            if (!found && format_account_key(account) == removal->key) found = &account;
        if (found) {
            const Account account = *found;
            ImGui::Separator();
            const std::string question = "Remover a conta \"" + account.username + "\" (" +
                                         std::string(service_display_name(account.service)) + ")?";
            ImGui::TextUnformatted(shown_by_toolkit(question).data());
            // Public accounts have no secret to erase, so the box is not offered for them.
            if (account.auth != AuthKind::Public)
                check_box("Apagar também a senha dela do cofre do Git", &removal->erase_secret);
            if (ImGui::Button("Remover conta")) {
                // The account stays listed until config.accounts changes; here just the request is
                // appended and the question withdrawn.
                actions.push_back(Action::RemoveAccount{account, removal->erase_secret});
                removal.reset();
            }
            ImGui::SameLine();
            if (ImGui::Button("Manter")) removal.reset();
        }
    }
    ImGui::Dummy({0.f, kSectionGap});
    ImGui::Separator();
    // Stays available with an empty list, where it is the way to a first account.
    if (ImGui::Button("Adicionar conta…")) {
        open_editor(std::nullopt);
        keep = false;
    }
    const float close_width = ImGui::CalcTextSize("Fechar").x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - close_width);
    if (ImGui::Button("Fechar")) keep = false;
    // False after "Editar", "Adicionar conta…" or "Fechar". Asking about a removal, or answering,
    // leaves the list open.
    return keep;
}

}  // namespace quorvane::ui
