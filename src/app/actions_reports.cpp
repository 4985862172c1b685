// The text reports: a stash's changes, a file's blame, the comparison with the current branch,
// the repository's details and timings, the operation log and the SSH agent. Each replaces the
// open dialog by a text viewer or a message.
#include <chrono>

#include "app/app.h"
#include "app/perform.h"
#include "app/reports.h"
#include "base/paths.h"
#include "base/text.h"
#include "engine/runner.h"
#include "platform/process.h"

namespace quorvane {

namespace {

// Takes both strings by value and moves them on, so a caller can hand over a long git output
// without copying it.
void show_text(App& app, std::string title, std::string text) {
    app.dialog = Dialog{Dialog::TextViewer{std::move(title), std::move(text)}};
}

// Times one git run on the calling thread, so the figure covers starting the process and reading
// its output as well as git's own work. A failed run gives the error in place of a time.
std::string timing_line(const std::string& label, const std::filesystem::path& folder,
                        const std::vector<std::string>& args) {
    // The steady clock never goes back, so a change of the system time during the run cannot
    // distort the result.
    const auto start = std::chrono::steady_clock::now();
    auto output = run_git(folder, args);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!output) return label + ": falhou (" + output.error() + ")";
    // The cast cuts off fractions: 12.9 ms shows as 12, and a run under one millisecond as 0.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return label + ": " + std::to_string(ms) + " ms";
}

}  // namespace

// Gives at least the folder line: a tab without a snapshot skips the part on refs, and a failing
// count-objects drops only its own block.
std::string repo_details_text(const RepoTab& tab) {
    std::string text = "Pasta: " + path_lossy_text(tab.path);
    if (tab.snapshot) {
        const RepoRefs& refs = tab.snapshot->refs;
        // Branch and commit fall back separately, since a detached HEAD has a commit but no
        // branch.
        text += "\nRamo atual: " + refs.head_branch.value_or("(fora de um ramo)");
        text += "\nCommit atual: " + refs.head_commit.value_or("(nenhum)");
        text += "\nRamos locais: " + std::to_string(refs.local_branches.size()) +
                "   Etiquetas: " + std::to_string(refs.tags.size()) +
                "   Guardados: " + std::to_string(refs.stashes.size()) +
                "   Submódulos: " + std::to_string(refs.submodules.size());
        // A remote's URL can hold a user name and password, so each one is redacted before it
        // reaches the dialog.
        for (const auto& remote : refs.remotes)
            text += "\nRemoto " + remote.name + ": " + redact_credentials(remote.url);
    }
    if (auto counts = run_git_capture(tab.path, {"count-objects", "-vH"}))
        text += "\n\n" + std::string(trim_end_whitespace(*counts));
    return text;
}

// The lines keep this order in the text, but C++ leaves open which of the three calls runs first,
// so no figure may count on an earlier one having warmed the disk cache. The caller waits for all
// three.
std::string repo_performance_text(const std::filesystem::path& folder) {
    return timing_line("Status dos arquivos", folder, {"status", "--porcelain", "--untracked-files=all"}) + "\n" +
           timing_line("100 commits do histórico", folder, {"log", "--max-count=100", "--all", "--oneline"}) + "\n" +
           timing_line("Ramos e etiquetas", folder, {"for-each-ref"});
}

// Joins the entries in the log's order with a blank line between them: "a" and "b" become
// "a\n\nb".
std::string process_viewer_text(const std::vector<std::string>& log) {
    if (log.empty()) return "Nenhuma operação do Git foi executada com janela de andamento nesta sessão.";
    std::string text;
    for (const auto& entry : log) {
        if (!text.empty()) text += "\n\n";
        text += entry;
    }
    return text;
}

// "ssh-add -l" ends with 0 when it lists keys, 1 when the agent runs but holds none and 2 when it
// cannot reach the agent, so both 0 and 1 count as active. No exit code means that the program did
// not start.
std::string ssh_agent_text(std::optional<int> exit_code, std::string_view output) {
    if (!exit_code || *exit_code >= 2 || *exit_code < 0)
        return "O agente SSH não está em execução. No Windows, ative o serviço \"OpenSSH Authentication Agent\" "
               "na janela Serviços e depois use ssh-add no terminal para carregar a chave.";
    return "O agente SSH está ativo.\n\n" + std::string(trim_whitespace(decode_utf8_lossy(output)));
}

std::pair<std::string, std::string> ssh_agent_report() {
    platform::ProcessSpec spec;
    spec.program = "ssh-add";
    spec.arguments = {"-l"};
    // With no input to read, ssh-add cannot sit waiting for an answer while the caller waits for
    // it.
    spec.stdin_mode = platform::StdioMode::Null;
    spec.stdout_mode = platform::StdioMode::Pipe;
    spec.stderr_mode = platform::StdioMode::Pipe;
    spec.no_window = true;
    auto run = platform::run_process(spec);
    if (!run) return {"Agente SSH", ssh_agent_text(std::nullopt, {})};
    return {"Agente SSH", ssh_agent_text(run->exit_code, run->stdout_bytes)};
}

// The stash name stands among git's options, so one that begins with "-" is refused first. When
// both attempts fail, the error shown is that of the second.
void perform(App& app, Action::ShowStash& action) {
    RepoTab* tab = acting_tab(app, revision_refusal(action.stash));
    if (!tab) return;
    auto diff = run_git_capture(tab->path, {"stash", "show", "-p", "--include-untracked", "--no-ext-diff", action.stash});
    // An older git knows no --include-untracked for "stash show"; the changes without the new files then.
    if (!diff) diff = run_git_capture(tab->path, {"stash", "show", "-p", "--no-ext-diff", action.stash});
    if (!diff) {
        show_error(app, diff.error());
        return;
    }
    show_text(app, "Mudanças guardadas em " + action.stash, std::move(diff).value());
}

void perform(App& app, Action::ShowBlame& action) {
    RepoTab* tab = acting_tab(app, action.commit ? revision_refusal(*action.commit) : std::nullopt);
    if (!tab) return;
    std::vector<std::string> args = {"blame", "--date=short"};
    if (action.commit) args.push_back(*action.commit);
    // After "--" git takes the file for a path even if its name begins with "-" or equals a
    // branch's. The commit has to stand before it, which is why only the commit is checked.
    // Without a commit, blame covers the file as it is on disk.
    args.push_back("--");
    args.push_back(action.file);
    auto blame = run_git_capture(tab->path, args);
    if (!blame) {
        show_error(app, blame.error());
        return;
    }
    show_text(app, "Autoria de " + action.file, std::move(blame).value());
}

// The three dots compare the branch with its merge base with HEAD, so changes made only on the
// current branch stay out: if both start at A, HEAD adds B and the branch adds C, only C is shown.
// The refs/heads/ prefix keeps a tag of the same name from being picked.
void perform(App& app, Action::CompareWithCurrentBranch& action) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    auto diff = run_git_capture(tab->path, {"diff", "--no-color", "--no-ext-diff", "--stat", "--patch",
                                            "HEAD...refs/heads/" + action.branch, "--"});
    if (!diff) {
        show_error(app, diff.error());
        return;
    }
    std::string text = trim_whitespace(*diff).empty() ? std::string("Não há diferenças.") : std::move(diff).value();
    show_text(app, action.branch + " comparado com o ramo atual", std::move(text));
}

void perform(App& app, Action::ShowRepoDetails&) {
    if (RepoTab* tab = acting_tab(app)) show_text(app, "Detalhes do repositório", repo_details_text(*tab));
}

void perform(App& app, Action::MeasurePerformance&) {
    if (RepoTab* tab = acting_tab(app)) show_text(app, "Desempenho do repositório", repo_performance_text(tab->path));
}

void perform(App& app, Action::ShowProcessViewer&) {
    show_text(app, "Visualizador de processos", process_viewer_text(app.log));
}

// Only asks the agent for its keys and shows the answer; nothing here starts a service.
void perform(App& app, Action::StartSshAgent&) {
    auto [title, text] = ssh_agent_report();
    app.dialog = Dialog{Dialog::Message{std::move(title), std::move(text)}};
}

}  // namespace quorvane
