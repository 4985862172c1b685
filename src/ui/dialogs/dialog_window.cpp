#include "ui/dialogs/dialog_window.h"

#include <imgui.h>

namespace quorvane {

namespace {

constexpr float kMessageWidth = 450.f;
constexpr float kTextViewerWidth = 820.f;

// A modal window centred on the screen; false when the toolkit did not open it this frame.
bool begin_modal(const char* id, const std::string& title, float width) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({width, 0.f});
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    if (!ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings))
        return false;
    ImGui::TextUnformatted(title.c_str());
    ImGui::Separator();
    return true;
}

bool end_modal(bool keep) {
    if (!keep) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return keep;
}

}  // namespace

bool show_dialog(Dialog& dialog, RepoTab* active_tab, Config& config, std::vector<Action>& actions) {
    (void)active_tab;
    (void)config;
    if (auto* message = std::get_if<Dialog::Message>(&dialog.kind)) {
        if (!begin_modal("dialog-message", message->title, kMessageWidth)) return true;
        ImGui::PushTextWrapPos(0.f);
        ImGui::TextUnformatted(message->text.c_str());
        ImGui::PopTextWrapPos();
        return end_modal(!ImGui::Button("Fechar"));
    }
    if (auto* viewer = std::get_if<Dialog::TextViewer>(&dialog.kind)) {
        if (!begin_modal("dialog-text", viewer->title, kTextViewerWidth)) return true;
        ImGui::BeginChild("text-viewer-lines", {0.f, ImGui::GetIO().DisplaySize.y * 0.6f}, true,
                          ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::TextUnformatted(viewer->text.c_str(), viewer->text.c_str() + viewer->text.size());
        ImGui::EndChild();
        return end_modal(!ImGui::Button("Fechar"));
    }
    if (auto* confirm = std::get_if<Dialog::Confirm>(&dialog.kind)) {
        if (!begin_modal("dialog-confirm", confirm->title, kMessageWidth)) return true;
        ImGui::PushTextWrapPos(0.f);
        ImGui::TextUnformatted(confirm->message.c_str());
        ImGui::PopTextWrapPos();
        bool keep = true;
        if (ImGui::Button(confirm->button.c_str())) {
            actions.push_back(confirm->pending.take());
            keep = false;
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancelar")) keep = false;
        return end_modal(keep);
    }
    return false;
}

bool show_job_output_window(GitJob& job, bool& show_full_output, bool& close) {
    const char* state = job.state == kJobRunning ? "em andamento" : job.state == kJobSucceeded ? "concluído" : "não deu certo";
    ImGui::Text("%s (%s)", job.request.title.c_str(), state);
    ImGui::Checkbox("Mostrar a saída completa", &show_full_output);
    ImGui::BeginChild("job-output", {560.f, show_full_output ? 360.f : 160.f}, true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(job.output.c_str(), job.output.c_str() + job.output.size());
    if (job.state == kJobRunning) ImGui::SetScrollHereY(1.f);
    ImGui::EndChild();
    if (job.state == kJobRunning) {
        if (ImGui::Button("Cancelar")) cancel_git_job(job);
    } else if (ImGui::Button("Fechar")) {
        close = true;
    }
    return true;
}

}  // namespace quorvane
