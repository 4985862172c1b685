#pragma once
// The read-only reports of the program: the texts behind "Detalhes do repositório", "Desempenho do
// repositório", "Visualizador de processos" and "Agente SSH". Each runs its commands on the
// calling thread and waits for them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/repo_tab.h"

namespace quorvane {

// The folder, and with a snapshot the current branch and commit, the counts of references and
// the remotes (credentials masked); then git's object counts when it can read them.
std::string repo_details_text(const RepoTab& tab);

// One line per timed read (status, 100 commits, the references): "{label}: {ms} ms", or
// "{label}: falhou ({error})".
std::string repo_performance_text(const std::filesystem::path& folder);

// The operation log's entries, oldest first, one empty line between them; a fixed sentence when
// there is none.
std::string process_viewer_text(const std::vector<std::string>& log);

// The title and text of the SSH agent message, from `ssh-add -l`.
std::pair<std::string, std::string> ssh_agent_report();
// Its text for the exit code of ssh-add (none when it could not be started) and its output.
std::string ssh_agent_text(std::optional<int> exit_code, std::string_view output);

}  // namespace quorvane
