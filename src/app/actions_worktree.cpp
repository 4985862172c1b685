// Actions that change the working copy and the index, commit, exchange patches and archives with
// files, edit .gitignore and fetch all remotes.
#include <fmt/format.h>

#include "app/app.h"
#include "app/perform.h"
#include "base/paths.h"
#include "base/text.h"
#include "engine/args.h"
#include "engine/commit.h"
#include "engine/patch.h"
#include "platform/files.h"
#include "platform/pickers.h"
#include "platform/process.h"
#include "engine/runner.h"
#include "engine/status.h"

namespace quorvane {

namespace {

using platform::write_file;

// The push that follows a commit, when the form asks for one and a current branch has a remote.
std::optional<RunGit> push_after_commit(const RepoTab& tab) {
    // Without a snapshot neither the branch nor the remotes are known, so there is no push to
    // plan.
    if (!tab.commit_form.push_after_commit || !tab.snapshot) return std::nullopt;
    const auto& refs = tab.snapshot->refs;
    if (!refs.head_branch) return std::nullopt;
    const std::string& branch = *refs.head_branch;
    const auto local = find_current_local_branch(refs);
    const bool has_upstream = local && local->upstream;
    std::string remote, target;
    // The upstream is split at its first slash: "origin/feature/x" gives the remote "origin" and
    // the target "feature/x". One without a slash names no remote and takes the fallback below.
    if (has_upstream && local->upstream->find('/') != std::string::npos) {
        const auto& upstream = *local->upstream;
        const auto slash = upstream.find('/');
        remote = upstream.substr(0, slash);
        target = upstream.substr(slash + 1);
    } else {
        // The fallback prefers "origin", then the first remote listed, and pushes to a branch of
        // the same name.
        for (const auto& r : refs.remotes)
            if (r.name == "origin") remote = r.name;
        if (remote.empty() && !refs.remotes.empty()) remote = refs.remotes.front().name;
        if (remote.empty()) return std::nullopt;
        target = branch;
    }
    PushBranchItem item;
    item.name = branch;
    item.target = target;
    item.send = true;
    item.has_upstream = has_upstream;
    // A first push also sets the upstream, so that the next one finds it; an upstream already
    // there is left alone.
    item.track = has_upstream ? UpstreamTracking::Leave : UpstreamTracking::Set;
    return RunGit{"Enviando", tab.path, build_push_commands(remote, {item}, false, false)};
}

// Whether staging or unstaging these paths may keep git busy for long (see kPathsOnWindowThread).
bool may_take_long(const std::filesystem::path& repo, const std::vector<std::string>& paths) {
    // The tests go from cheap to costly: a count, one git process, then a look at each file on
    // disk.
    if (paths.size() > kPathsOnWindowThread) return true;
    // git ends with 1 when no key matches.
    auto filters = run_git(repo, {"config", "--get-regexp", "^filter\\..*\\.(clean|smudge|process)$"});
    // A filter can run an external program on the files, so any configured one counts as slow,
    // whatever the paths are.
    if (filters && !trim_ascii_whitespace(filters.value()).empty()) return true;
    for (const auto& path : paths) {
        std::error_code ec;
        const auto file = repo / path_from_utf8(path);
        // symlink_status does not follow links, since git stores only the link's target and not
        // the large file behind it. A deleted file is not a regular one and is passed over. The
        // test of ec is needed because file_size returns the largest possible number on failure,
        // which would pass for a huge file.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)) &&
            std::filesystem::file_size(file, ec) > kBytesOnWindowThread && !ec)
            return true;
    }
    return false;
}

// The commands on the window's thread, or as one job when they may take long.
void run_paths_commands(App& app, const std::string& title, std::vector<PathsCommand> commands, bool take_long) {
    RepoTab* tab = acting_tab(app);
    if (!tab || commands.empty()) return;
    // The short way blocks the window until git is done, but then reloads the tabs at once; the
    // other way goes through start_job, which refuses while another job runs.
    if (!take_long) {
        run_git_now(app, commands);
        return;
    }
    RunGit request{title, tab->path, {}};
    // Arguments and input go into two parallel lists, so each command needs an entry in both, even
    // when its input is empty.
    for (auto& command : commands) {
        request.commands.push_back(std::move(command.args));
        request.inputs.push_back(std::move(command.input));
    }
    start_job(app, std::move(request), JobFollowUp{JobFollowUp::None{}});
}

// Git runs before the user is asked for a file name, so a failing command is reported without a
// pointless choice. Cancelling drops the output.
void save_git_output_to_file(App& app, const std::string& default_name, const std::vector<std::string>& args) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    auto output = run_git(tab->path, args);
    if (!output) {
        show_error(app, output.error());
        return;
    }
    auto chosen = platform::pick_save_file(default_name);
    if (!chosen) show_error(app, chosen.error());
    if (!chosen || !*chosen) return;
    auto written = write_file(**chosen, output.value());
    if (!written) show_error(app, written.error());
}

}  // namespace

// Runs the commands in order on the calling thread and goes on after a failure, so one bad command
// does not hold back the rest.
void run_git_now(App& app, const std::vector<PathsCommand>& commands) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    const auto folder = tab->path;
    for (const auto& command : commands) {
        const bool reads_paths =
            std::find(command.args.begin(), command.args.end(), "--pathspec-from-file=-") != command.args.end();
        // A command meant for paths is skipped when it has none, because git may then act on
        // everything: "reset --" with nothing after it unstages the whole index. {"add", "-A"}
        // neither reads paths from input nor ends with "--", so it runs.
        const bool no_paths = reads_paths ? command.input.empty() : !command.args.empty() && command.args.back() == "--";
        if (no_paths) continue;
        auto ran = reads_paths ? run_git_with_input(folder, command.args, command.input) : run_git(folder, command.args);
        if (!ran) show_error(app, ran.error());
    }
    // Done after failures too, since other commands may have changed the index. Every tab on this
    // folder is reloaded, not just the active one.
    reload_tabs_at_path(app.tabs, app.request_repaint, folder);
}

// Writes the message to a file for git to read and starts the commit as a job, so a return from
// here does not mean that the commit exists.
void commit_active_tab(App& app) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    auto git_dir = run_git_capture(tab->path, {"rev-parse", "--git-dir"});
    if (!git_dir) {
        show_error(app, git_dir.error());
        return;
    }
    // Git may answer with a relative path such as ".git" or, in a linked worktree, an absolute
    // one. Joining covers both, because an absolute right side replaces the left. Inside git's
    // folder the file does not show up as untracked.
    const auto message_file =
        tab->path / path_from_utf8(std::string(trim_ascii_whitespace(git_dir.value()))) / "QUORVANE_COMMIT_MSG";
    // Ends the text with exactly one line end. A blank message becomes a lone "\n" and is not
    // stopped here.
    const std::string message = std::string(trim_end_ascii_whitespace(tab->commit_form.message)) + "\n";
    if (auto written = write_file(message_file, message); !written) {
        show_error(app, written.error());
        return;
    }
    CommitForm form;
    form.message_file = message_file;
    form.author = tab->commit_form.author;
    form.amend = tab->commit_form.amend;
    form.no_verify = tab->commit_form.no_verify;
    form.signoff = tab->commit_form.signoff;
    // The push is worked out now, from the snapshot at hand, but travels in the follow-up and not
    // among this job's commands.
    auto next = push_after_commit(*tab);
    start_job(app, RunGit{"Registrando o commit", tab->path, {build_commit_args(form)}},
              JobFollowUp{JobFollowUp::AfterCommit{tab->path, std::move(next)}});
}

// The pattern loses its outer blanks first, so a line end after it is harmless and only one in the
// middle is refused. Creates the file when it is missing.
Result<void> append_ignore_pattern(const std::filesystem::path& repo_folder, const std::string& pattern) {
    const std::string line(trim_ascii_whitespace(pattern));
    if (line.find_first_of("\r\n") != std::string::npos)
        return make_error("O padrão não pode ter quebra de linha: cada linha do .gitignore é um padrão.");
    const auto file = repo_folder / ".gitignore";
    // Only the last byte of the existing file matters; nothing of it is ever rewritten.
    bool needs_line_end = false;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        auto existing = platform::read_file(file);
        if (!existing) return make_error(existing.error());
        // Without this the pattern would run into an unfinished last line: "*.o" and "build/"
        // would become "*.obuild/".
        needs_line_end = !existing->empty() && existing->back() != '\n';
    }
    std::string text;
    if (needs_line_end) text.push_back('\n');
    text += line;
    text.push_back('\n');
    return platform::append_file(file, text);
}

void perform(App& app, Action::StagePaths& action) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    // When markers are found, nothing is staged yet: the question carries a new StagePaths made
    // from the paths alone, which is performed only if the user agrees.
    if (action.check_markers) {
        const auto marked = files_with_conflict_markers(tab->path, action.paths);
        if (!marked.empty()) {
            std::string message = marked.size() == 1 ? "Este arquivo ainda tem marcas de conflito"
                                                     : "Estes arquivos ainda têm marcas de conflito";
            message += " (linhas que começam com <<<<<<<, ======= ou >>>>>>>):\n";
            constexpr std::size_t kNamesShown = 10;
            // Names at most ten files so that the dialog stays small: for 12 marked files it lists
            // ten and adds "… e mais 2".
            for (std::size_t i = 0; i < std::min(marked.size(), kNamesShown); ++i) message += "\n\"" + marked[i] + "\"";
            if (marked.size() > kNamesShown) message += fmt::format("\n… e mais {}", marked.size() - kNamesShown);
            message += "\n\nMarcar como resolvido assim mesmo?";
            handle_action(app, confirm_action("Marcar como resolvido", std::move(message), "Marcar assim mesmo",
                                              Action::StagePaths{action.paths}));
            return;
        }
    }
    run_paths_commands(app, "Preparando arquivos", build_stage_commands(tab->path, action.paths),
                       may_take_long(tab->path, action.paths));
}

void perform(App& app, Action::UnstagePaths& action) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    // Before the first commit there is no HEAD to restore the index from, so the command has to be
    // built differently.
    const bool head_exists = tab->snapshot && tab->snapshot->refs.head_commit;
    const auto& asked = action.paths;
    std::vector<std::string> paths = asked;
    if (tab->snapshot) {
        // A staged rename is two changes in the index, the new name added and the old one removed.
        // When a.txt became b.txt, unstaging only b.txt would leave the removal of a.txt staged,
        // so the old path is added. The search runs over the paths asked for, not the growing
        // list.
        for (const auto& entry : tab->snapshot->status) {
            if (entry.orig_path && std::find(asked.begin(), asked.end(), entry.path) != asked.end())
                paths.push_back(*entry.orig_path);
        }
    }
    auto command = build_unstage_command(paths, head_exists);
    if (!command) return;
    run_paths_commands(app, "Retirando arquivos", {std::move(*command)}, may_take_long(tab->path, paths));
}

// The list of changed paths serves only to judge how long this may take; "add -A" finds the files
// by itself.
void perform(App& app, Action::StageAll&) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    std::vector<std::string> changed;
    if (tab->snapshot)
        for (const auto& entry : tab->snapshot->status) changed.push_back(entry.path);
    run_paths_commands(app, "Preparando tudo", {PathsCommand{{"add", "-A"}, {}}}, may_take_long(tab->path, changed));
}

// Stages and then shows the status view, where the commit itself is left to the user. Staging that
// runs as a job may still be going on when the view changes.
void perform(App& app, Action::CommitFiles& action) {
    if (action.paths) {
        handle_action(app, Action::StagePaths{*action.paths});
    } else {
        handle_action(app, Action::StageAll{});
    }
    handle_action(app, Action::ShowView{ViewMode::Status});
}

void perform(App& app, Action::ApplyHunk& action) {
    RepoTab* tab = acting_tab(app);
    // A hunk that names its repository needs no active tab; past this line tab is used only when
    // repo_path is empty, so it is not null there.
    if (!tab && !action.repo_path) return;
    const auto folder = action.repo_path ? *action.repo_path : tab->path;
    if (auto applied = apply_patch(folder, action.apply_args, action.patch); !applied) show_error(app, applied.error());
    reload_tabs_at_path(app.tabs, app.request_repaint, folder);
}

void perform(App& app, Action::Commit&) { commit_active_tab(app); }

void perform(App& app, Action::ReadRecentSubjects&) {
    if (RepoTab* tab = acting_tab(app)) tab->commit_form.recent_subjects = read_recent_subjects(tab->path, 12);
}

void perform(App& app, Action::ExportCommitPatch& action) {
    // substr copes with an id shorter than seven characters by taking all of it.
    save_git_output_to_file(app, action.id.substr(0, 7) + ".patch", {"format-patch", "-1", "--stdout", action.id});
}

// Compares the files on disk with HEAD, so staged and unstaged changes both go in, but untracked
// files do not. With --binary, changed binary files can be applied again from the patch.
void perform(App& app, Action::CreatePatch&) {
    save_git_output_to_file(app, "mudancas.patch", {"diff", "HEAD", "--binary", "--no-color", "--no-ext-diff"});
}

void perform(App& app, Action::ExportZip& action) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    auto chosen = platform::pick_save_file(path_display_name(tab->path) + ".zip");
    if (!chosen) show_error(app, chosen.error());
    if (!chosen || !*chosen) return;
    start_job(app,
              RunGit{"Exportando", tab->path, {{"archive", "--format=zip", "-o", (*chosen)->string(), action.revision}}},
              JobFollowUp{JobFollowUp::None{}});
}

// Plain "git apply" changes the files on disk and leaves the index and the history alone. The "--"
// keeps the chosen path from being read as an option.
void perform(App& app, Action::ApplyPatch&) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    auto chosen = platform::pick_open_file("Patch", {"patch", "diff"});
    if (!chosen) show_error(app, chosen.error());
    if (!chosen || !*chosen) return;
    start_job(app, RunGit{"Aplicando patch", tab->path, {{"apply", "--whitespace=nowarn", "--", (*chosen)->string()}}},
              JobFollowUp{JobFollowUp::None{}});
}

void perform(App& app, Action::AddIgnorePattern& action) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    const auto folder = tab->path;
    if (auto appended = append_ignore_pattern(folder, action.pattern); !appended) {
        show_error(app, appended.error());
        return;
    }
    // Files that the new pattern covers leave the status list only once it is read again.
    reload_tabs_at_path(app.tabs, app.request_repaint, folder);
}

void perform(App& app, Action::OpenGitignore&) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    const auto path = tab->path / ".gitignore";
    // Appending nothing creates a missing file and leaves an existing one as it is, so there is a
    // file to open in either case.
    if (auto created = platform::append_file(path, {}); !created) {
        show_error(app, created.error());
        return;
    }
    handle_action(app, Action::OpenPath{path});
}

void perform(App& app, Action::RefreshRemoteStatus&) {
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    std::vector<std::string> names;
    // The names come from the snapshot, so a tab that has not loaded yet ends with the same
    // message as a repository without remotes.
    if (tab->snapshot)
        for (const auto& remote : tab->snapshot->refs.remotes) names.push_back(remote.name);
    if (names.empty()) {
        show_error(app, "Este repositório não tem remotos.");
        return;
    }
    start_job(app, RunGit{"Atualizando o status remoto", tab->path,
                          build_fetch_commands(names, app.config.fetch_prune, app.config.fetch_tags)},
              JobFollowUp{JobFollowUp::None{}});
}

}  // namespace quorvane
