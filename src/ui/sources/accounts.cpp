#include "ui/sources/accounts.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "ui/kit/widgets.h"

// For now the editor shows the account's service, address and user, and the manager lists the
// accounts; checking, saving and removing come with the hosting sources.

namespace quorvane::ui {

bool show_account_editor(AccountEditorState& editor, std::vector<Action>&) {
    const std::string service(service_display_name(editor.service));
    ImGui::SetNextItemWidth(-1.f);
    if (ImGui::BeginCombo("##account-service", service.c_str())) {
        const auto options = account_service_options(all_service_kinds);
        show_option_contents<ServiceKind>(editor.service, options);
        ImGui::EndCombo();
    }
    ImGui::SetNextItemWidth(-1.f);
    ImGui::InputText("##account-url", &editor.url);
    ImGui::SetNextItemWidth(-1.f);
    ImGui::InputText("##account-user", &editor.username);
    return !ImGui::Button("Cancelar");
}

bool show_accounts_manager(std::optional<AccountRemoval>&, Config& config, std::vector<Action>&) {
    for (const auto& account : config.accounts) {
        const std::string line = std::string(service_display_name(account.service)) + "  " + account.username + "  " +
                                 account.url;
        ImGui::TextUnformatted(line.c_str());
    }
    return !ImGui::Button("Fechar");
}

}  // namespace quorvane::ui
