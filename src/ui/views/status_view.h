#pragma once
// The Status view of a repository tab: the banner of an operation in progress, the working-copy
// lists with the diff (or the clean page when nothing differs) and the commit panel along the
// bottom.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

inline constexpr float kOperationBannerHeight = 30.0f;

// What cancelling a merge, rebase or cherry-pick in progress loses; asked before every such cancel.
inline constexpr const char* kAbortLossText =
    "O repositório volta ao estado de antes. Resoluções de conflito já feitas serão perdidas.";

void show_status_view(const paint::Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions);

// The banner's sentence and the git command word of an operation; none for OperationState::None.
struct OperationTexts {
    std::string_view state;
    std::string_view word;
};
std::optional<OperationTexts> operation_texts(OperationState state);

}  // namespace quorvane::ui
