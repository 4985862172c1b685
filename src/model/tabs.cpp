/*
 * Looks inside the tab variant: each accessor lends the object the variant still owns, or gives
 * null for the other kind.
 */
#include "model/tabs.h"

namespace quorvane {

RepoTab* as_repo_tab(Tab& tab) {
    auto* repo = std::get_if<std::unique_ptr<RepoTab>>(&tab);
    return repo ? repo->get() : nullptr;
}

NewTabPage* as_new_tab_page(Tab& tab) {
    auto* page = std::get_if<std::unique_ptr<NewTabPage>>(&tab);
    return page ? page->get() : nullptr;
}

std::unique_ptr<NewTabPage> new_tab_page_state() { return std::make_unique<NewTabPage>(); }

}  // namespace quorvane
