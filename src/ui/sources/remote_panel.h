#pragma once
// The remote repositories panel, the "Remoto" section of the new-tab page: the accounts on the
// left, the selected account's repositories on the right, listed page by page through the
// listing cache, with search, owner filter, refresh, cancel and a clone shortcut.
#include <optional>
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/new_tab.h"
#include "paint/types.h"
#include "remote/listing_cache.h"

namespace quorvane::ui {

// Draws the panel into `area` for one frame. Returns the repository chosen for cloning this
// frame (by "Clonar", "Clonar…" or a double click), whose address has been checked against the
// account's server; the caller shows it in its clone form. A refused address is not returned
// but shown through Action::ShowError.
std::optional<RemoteCloneChoice> show_remote_panel(const paint::Rect& area, RemotePanelState& state, Config& config,
                                                   const RemoteListingCache& cache, std::vector<Action>& actions);

// Shows the account of `key` (the one just saved) and clears the owner filter.
void select_panel_account(RemotePanelState& state, const AccountKey& key);

// What the panel lists for the account: include_orgs only for logins other than Public with the
// organisations switch on, and the owner only then.
ListingKey panel_listing_key(const RemotePanelState& state, const Account& account, bool show_org_repos);
// The account whose key is selected, else the first one; none without accounts.
const Account* panel_account(const RemotePanelState& state, const Config& config);
// The repositories whose lower-cased name or full name holds the trimmed, lower-cased search.
std::vector<RemoteRepo> filter_remote_repos(const std::vector<RemoteRepo>& repos, std::string_view search);

}  // namespace quorvane::ui
