#include <imgui.h>

#include "ui/dialogs/forms.h"

// The confirmation, message, text-viewer, About, SSH-key and account-window forms.

namespace quorvane::ui {

bool draw(Dialog::Confirm& form, FormContext& ctx) {
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(form.message.c_str());
    ImGui::PopTextWrapPos();
    const std::uint8_t answer = show_dialog_buttons(form.button, true, "Cancelar");
    if (answer == 2) return true;
    if (answer == 1) ctx.actions.push_back(clone_action(*form.pending));
    return false;
}

bool draw(Dialog::Message& form, FormContext&) {
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(form.text.c_str());
    ImGui::PopTextWrapPos();
    return show_dialog_buttons("", false, "Fechar") == 2;
}

bool draw(Dialog::TextViewer& form, FormContext&) {
    ImGui::BeginChild("text-viewer-lines", {0.f, ImGui::GetIO().DisplaySize.y * 0.6f}, true,
                      ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(form.text.c_str(), form.text.c_str() + form.text.size());
    ImGui::EndChild();
    return show_dialog_buttons("", false, "Fechar") == 2;
}

bool draw(Dialog::About&, FormContext&) { return show_dialog_buttons("", false, "Fechar") == 2; }
bool draw(Dialog::SshKeys&, FormContext&) { return show_dialog_buttons("", false, "Fechar") == 2; }
bool draw(Dialog::AccountEditor&, FormContext&) { return false; }
bool draw(Dialog::Accounts&, FormContext&) { return false; }

}  // namespace quorvane::ui
