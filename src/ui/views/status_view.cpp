#include "ui/views/status_view.h"

#include <imgui.h>

#include <string>

#include "engine/args.h"
#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/commit_panel.h"
#include "ui/views/file_lists.h"
#include "ui/views/metrics.h"
#include "ui/views/text_button.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;

namespace {

// The banner of an operation in progress: its state, the hint, the buttons, inset from its edges.
constexpr float kBannerInsetX = 8.0f;
constexpr float kBannerInsetY = 3.0f;
constexpr float kStateTextSize = 12.2f;
constexpr float kBannerGap = 6.0f;
// The page of a clean working copy: the mark above the middle, the text and the button below it.
constexpr float kMarkRise = 55.0f;
constexpr float kMarkSide = 64.0f;
constexpr float kCleanTextDrop = 4.0f;
constexpr float kCleanTextSize = 15.0f;
constexpr float kOpenButtonDrop = 36.0f;
constexpr paint::Vector2 kOpenButtonSize{170.0f, 24.0f};

void show_operation_banner(const Rect& rect, const OperationTexts& texts, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kBannerFill);
    ImGui::PushID("pending");
    const Rect inner{{rect.min.x + kBannerInsetX, rect.min.y + kBannerInsetY},
                     {rect.max.x - kBannerInsetX, rect.max.y - kBannerInsetY}};
    const float cy = inner.center().y;
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    float x = inner.min.x;
    x += paint_text(list, x, cy, inner.max.x - x, texts.state, bold_font(kStateTextSize), kText) + kBannerGap;
    x += paint_text(list, x, cy, inner.max.x - x, "Resolva os conflitos, prepare os arquivos e continue.", body,
                    kText) +
         kBannerGap;
    const float button_top = cy - kTextButtonHeight / 2;
    const std::string word(texts.word);
    if (word != "merge") {
        const float w = text_button_width("Continuar", body);
        if (show_text_button(Rect::from_min_size({x, button_top}, {w, kTextButtonHeight}), "continue", "Continuar")
                .clicked)
            actions.push_back(Action::RunGitInActiveTab{"Continuar", build_operation_step_args(word, false)});
        x += w + kTextButtonGap;
    }
    const float w = text_button_width("Cancelar a operação", body);
    if (show_text_button(Rect::from_min_size({x, button_top}, {w, kTextButtonHeight}), "abort", "Cancelar a operação")
            .clicked) {
        actions.push_back(confirm_action(
            "Cancelar a operação",
            kAbortLossText,
            "Cancelar a operação", Action::RunGitInActiveTab{"Cancelar a operação", build_operation_step_args(word, true)}));
    }
    ImGui::PopID();
}

void show_clean_page(const Rect& rect, const RepoTab& tab, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::Point2 c = rect.center();
    ShapeList mark;
    paint_app_mark(mark, Rect::from_center_size({c.x, c.y - kMarkRise}, {kMarkSide, kMarkSide}), true);
    add_shapes(list, mark);
    paint_centered_text(list, c.x, c.y + kCleanTextDrop, "Tudo em dia: não há nada para registrar",
                        paint::FontSpec{kCleanTextSize, paint::FontFamily::proportional()}, kTextMuted);
    if (show_text_button(Rect::from_center_size({c.x, c.y + kOpenButtonDrop}, kOpenButtonSize), "open-folder",
                         "Abrir a pasta do projeto")
            .clicked)
        actions.push_back(Action::OpenPath{tab.path});
}

}  // namespace

std::optional<OperationTexts> operation_texts(OperationState state) {
    switch (state) {
        case OperationState::Merge: return OperationTexts{"Há uma mesclagem em andamento.", "merge"};
        case OperationState::Rebase: return OperationTexts{"Há um rebase em andamento.", "rebase"};
        case OperationState::CherryPick: return OperationTexts{"Há um cherry-pick em andamento.", "cherry-pick"};
        case OperationState::Revert: return OperationTexts{"Há uma reversão em andamento.", "revert"};
        case OperationState::None: break;
    }
    return std::nullopt;
}

void show_status_view(const Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kContentBackground);
    if (!tab.snapshot) {
        paint_centered_text(list, rect.center().x, rect.center().y, "Lendo o repositório…",
                            text_style_font(TextStyle::Body), kTextMuted);
        return;
    }
    float top = rect.min.y;
    if (auto texts = operation_texts(tab.snapshot->operation)) {
        show_operation_banner({rect.min, {rect.max.x, top + kOperationBannerHeight}}, *texts, actions);
        top += kOperationBannerHeight;
    }
    const float panel_top = std::max(top, rect.max.y - kCommitPanelHeight);
    const Rect middle{{rect.min.x, top}, {rect.max.x, panel_top}};
    if (!tab.snapshot->status.empty()) {
        if (middle.is_positive()) show_status_lists(middle, tab, config, actions);
    } else {
        show_clean_page(middle, tab, actions);
    }
    show_commit_panel({{rect.min.x, panel_top}, rect.max}, tab, actions);
}

}  // namespace quorvane::ui
