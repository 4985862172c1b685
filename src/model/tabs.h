#pragma once
// The tab list's entries: a repository tab or a new-tab page, each on the heap.
#include <memory>
#include <variant>

#include "model/new_tab.h"
#include "model/repo_tab.h"

namespace quorvane {

using Tab = std::variant<std::unique_ptr<RepoTab>, std::unique_ptr<NewTabPage>>;

RepoTab* as_repo_tab(Tab& tab);
NewTabPage* as_new_tab_page(Tab& tab);
std::unique_ptr<NewTabPage> new_tab_page_state();

}  // namespace quorvane
