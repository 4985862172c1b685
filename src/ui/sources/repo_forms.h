#pragma once
// The three forms of the new-tab page that bring a repository in: clone (the one background
// job), add (an existing working copy) and create (git init, waited for here).
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/new_tab.h"

namespace quorvane::ui {

// Appends at most one Action::CloneRepository.
void show_clone_page(NewTabPage& page, const Config& config, std::vector<Action>& actions);
// Appends at most one Action::AddRepository.
void show_add_repo_page(NewTabPage& page, const Config& config, std::vector<Action>& actions);
// On "Criar" makes the folder and runs "git init -q" in it, then appends Action::AddRepository,
// or Action::ShowError with what failed.
void show_create_repo_page(NewTabPage& page, const Config& config, std::vector<Action>& actions);

// The clone the enabled "Clonar" button queues.
Action make_clone_action(const NewTabPage& page);

}  // namespace quorvane::ui
