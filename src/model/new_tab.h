#pragma once
// The new-tab page: the sections it shows. Its page, lists and forms come with the repository
// sources; the tab list holds it like a repository tab.
#include <cstdint>
#include <optional>
#include <string>

#include "remote/account.h"
#include "remote/listing.h"

namespace quorvane {

enum class NewTabSection : std::uint8_t { Local = 0, Remoto = 1, Clonar = 2, Adicionar = 3, Criar = 4 };

// The remote repositories panel's state, kept by its page for as long as the tab.
struct RemotePanelState {
    std::string repo_search;
    std::optional<AccountKey> selected_account;
    std::optional<RepoOwner> selected_owner;  // none: "Todas"
};

// A listed repository handed to the clone form: its checked clone address. The page shows its
// Clonar section with this as the source, the name taken from the address and the destination
// suggested under the projects folder, as when the source is typed.
struct RemoteCloneChoice {
    std::string source;
};

struct NewTabPage {
    NewTabSection section = NewTabSection::Local;
    RemotePanelState remote;
};

}  // namespace quorvane
