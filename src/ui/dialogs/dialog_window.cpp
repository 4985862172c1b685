#include "ui/dialogs/dialog_window.h"

#include <imgui.h>

#include <algorithm>

#include "ui/dialogs/forms.h"
#include "ui/kit/icons.h"
#include "ui/kit/marks.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"

namespace quorvane {

namespace {

using ui::FormContext;

constexpr std::uint8_t kAppMarkIcon = 255;

struct KindLook {
    float width;
    std::uint8_t icon;
};

// Width and header icon by kind number.
constexpr KindLook kKindLooks[30] = {
    {520, 1},   {620, 2},   {450, 3},   {520, 4},   {450, 4},   {450, 5},   {450, 255}, {450, 0},
    {450, 4},   {450, 6},   {450, 6},   {520, 7},   {520, 8},   {450, 7},   {450, 255}, {450, 255},
    {450, 10},  {450, 9},   {450, 13},  {450, 13},  {450, 255}, {820, 255}, {450, 255}, {450, 255},
    {428, 255}, {520, 255}, {450, 255}, {450, 255}, {560, 19},  {520, 255},
};

std::string dialog_title(const Dialog& dialog) {
    static constexpr const char* kTitles[30] = {
        "Puxar", "Enviar", "Buscar novidades", "Ramo", "Renomear ramo", "Mesclar", "Rebasear", "Mudar de versão",
        "Trazer ramo do servidor", "Guardar mudanças", "Aplicar mudanças guardadas", "Descartar mudanças",
        "Etiqueta", "Mover o ramo atual", "Reverter commit", "Ignorar arquivos", "Adicionar remoto", "Git Flow",
        "Opções", "Ajustes do repositório", "", "", "", "Sobre o Quorvane", "", "Contas de hospedagem",
        "Mudar de versão", "Adicionar submódulo", "Nova worktree", "Chaves SSH",
    };
    if (auto* c = std::get_if<Dialog::Confirm>(&dialog.kind)) return c->title;
    if (auto* t = std::get_if<Dialog::TextViewer>(&dialog.kind)) return t->title;
    if (auto* m = std::get_if<Dialog::Message>(&dialog.kind)) return m->title;
    if (auto* r = std::get_if<Dialog::RevertOrCherryPick>(&dialog.kind))
        return r->cherry_pick ? "Cherry-pick" : "Reverter commit";
    if (auto* e = std::get_if<Dialog::EditRemote>(&dialog.kind))
        return e->old_name ? "Editar remoto" : "Adicionar remoto";
    return kTitles[dialog.index()];
}

bool needs_repository(const Dialog& dialog) {
    switch (dialog.index()) {
        case 18: case 20: case 21: case 22: case 23: case 24: case 25: case 29: return false;
        default: return true;
    }
}

void show_dialog_header(std::uint8_t icon, const std::string& title) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float row = ImGui::GetFrameHeight();
    ImGui::Dummy({32.f, std::max(32.f, row)});
    const paint::Rect box{{at.x, at.y}, {at.x + 32.f, at.y + 32.f}};
    if (icon == kAppMarkIcon) {
        ui::ShapeList shapes;
        ui::paint_app_mark(shapes, box, true);
        ui::add_shapes(list, shapes);
    } else {
        ui::paint_icon(list, static_cast<ui::IconKind>(icon), box.center().x, box.center().y, 26.f, ui::rgb(0x3572b0));
    }
    ImGui::SameLine();
    paint::FontSpec font = ui::text_style_font(ui::TextStyle::Body);
    font.size = 18.f;
    const ImVec2 text_at = ImGui::GetCursorScreenPos();
    const float w = ui::text_width(title, font);
    ImGui::Dummy({w, 32.f});
    ui::paint_text(list, text_at.x, text_at.y + 16.f, w + 1.f, title, font, ui::kText);
}

}  // namespace

bool show_dialog(Dialog& dialog, RepoTab* active_tab, Config& config, std::vector<Action>& actions) {
    if (needs_repository(dialog) && !active_tab) return false;
    FormContext ctx{dialog, active_tab, config, actions, {}, "(fora de um ramo)"};
    if (active_tab && active_tab->snapshot) {
        for (const auto& remote : active_tab->snapshot->refs.remotes) ctx.remote_names.push_back(remote.name);
        if (active_tab->snapshot->refs.head_branch) ctx.current_branch = *active_tab->snapshot->refs.head_branch;
    }
    const ImGuiIO& io = ImGui::GetIO();
    const KindLook look = kKindLooks[dialog.index()];
    const float width = std::min(look.width, io.DisplaySize.x - 60.f);

    ImGui::GetForegroundDrawList();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSizeConstraints({width, 0.f}, {io.DisplaySize.x, io.DisplaySize.y});
    const char* id = "dialog-modal";
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ui::toolkit_colour(ui::kPanelBackground));
    ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ui::toolkit_colour({0, 0, 0, 100}));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {14.f, 14.f});
    const bool open = ImGui::BeginPopupModal(id, nullptr,
                                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    if (!open) return true;
    show_dialog_header(look.icon, dialog_title(dialog));
    ImGui::Dummy({0.f, 8.f});
    bool keep = std::visit([&](auto& form) { return ui::draw(form, ctx); }, dialog.kind);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) keep = false;
    if (!keep) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return keep;
}

}  // namespace quorvane
