#pragma once
// The bodies of the hosting-account windows, drawn inside the dialogs that host them: the account
// editor (in its own window) and the accounts manager ("Contas de hospedagem").
#include <optional>
#include <vector>

#include "model/account_editor.h"
#include "model/action.h"
#include "model/config.h"

namespace quorvane::ui {

// Edits the state in place and may append its Actions; false when the editor is finished.
bool show_account_editor(AccountEditorState& editor, std::vector<Action>& actions);

// The width of the editor's label column: its widest label in the font in use, 136 at least.
float account_editor_label_width();

// `removal` is the removal awaiting its confirmation (none at first); false closes the manager.
bool show_accounts_manager(std::optional<AccountRemoval>& removal, Config& config, std::vector<Action>& actions);

}  // namespace quorvane::ui
