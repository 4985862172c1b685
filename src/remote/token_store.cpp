/*
 * Finds, stores and erases account secrets by running `git credential` as a child process. A
 * request is built as text lines, written to the child's input, and the child's output is returned
 * whole; credential_fill then picks the password out of it. Storing and erasing both rely on
 * credential_fill, one to check the result and the other to learn what is there.
 * resolve_account_token turns to the store only when the account's kind and the given token leave
 * the question open.
 */
#include "remote/token_store.h"

#include "platform/known_folders.h"
#include "remote/hosting_api.h"
#include "engine/runner.h"
#include "base/text.h"

namespace quorvane {

std::string credential_user(const Account& account) {
    if (account.auth == AuthKind::ApiToken) return std::string(bitbucket_api_token_user);
    return account.username;
}

std::string credential_host(const Account& account) {
    constexpr std::string_view scheme = "https://";
    std::string_view url = account.url;
    if (url.substr(0, scheme.size()) == scheme) url.remove_prefix(scheme.size());
    // After the scheme, host:8443/team is cut at the first slash to host:8443; without a slash,
    // `find` gives npos and the whole rest is kept.
    return std::string(url.substr(0, url.find('/')));
}

std::optional<std::string> build_credential_request(const Account& account,
                                                    const std::optional<std::string>& secret) {
    std::string host = credential_host(account);
    std::string user = credential_user(account);
    if (has_control_character(host) || has_control_character(user)) return std::nullopt;
    if (secret && has_control_character(*secret)) return std::nullopt;
    std::string request = "protocol=https\nhost=" + host + "\nusername=" + user + "\n";
    if (secret) request += "password=" + *secret + "\n";
    request += "\n";
    return request;
}

std::optional<std::string> run_git_credential(std::string_view action, std::string_view input) {
    auto folder = platform::temporary_folder();
    if (!folder) return std::nullopt;
    GitCommand command = build_git_command(*folder);
    command.arguments.push_back("credential");
    command.arguments.emplace_back(action);
    // The caller is blocked until the child ends, so a helper that stopped to ask the user would
    // hold it up.
    command.environment_set.emplace_back("GCM_INTERACTIVE", "never");
    command.environment_set.emplace_back("GIT_ASKPASS", "");
    command.environment_set.emplace_back("SSH_ASKPASS", "");
    command.stdin_mode = platform::StdioMode::Pipe;
    command.stdout_mode = platform::StdioMode::Pipe;
    // With the error stream discarded, there is no second pipe that could fill up and stall the
    // child while its output is read.
    command.stderr_mode = platform::StdioMode::Null;

    auto started = platform::Process::start(command);
    if (!started) return std::nullopt;
    platform::Process& child = *started;
    platform::PipeWriter in = child.take_stdin();
    // A failed write leaves nothing to wait for: dropping the process ends the child.
    if (!in.is_open() || !in.write_all(input)) return std::nullopt;
    // Closing the pipe gives the child the end of its input. The output is then read before the
    // wait, since a child blocked on a full pipe would never exit.
    in.close();
    platform::PipeReader out = child.take_stdout();
    std::string bytes;
    bool read_ok = out.read_to_end(bytes).ok();
    auto code = child.wait();
    if (!read_ok || !code || *code != 0) return std::nullopt;
    return decode_utf8_lossy(std::move(bytes));
}

std::optional<std::string> credential_fill(const Account& account) {
    auto request = build_credential_request(account, std::nullopt);
    if (!request) return std::nullopt;
    auto output = run_git_credential("fill", *request);
    if (!output) return std::nullopt;
    constexpr std::string_view prefix = "password=";
    std::optional<std::string> secret;
    bool found = false;
    // The first password line decides. If its value is empty the result is nothing, and later
    // lines are not considered.
    for_each_line(*output, [&](std::string_view line) {
        if (found || line.substr(0, prefix.size()) != prefix) return;
        found = true;
        line.remove_prefix(prefix.size());
        if (!line.empty()) secret = std::string(line);
    });
    return secret;
}

bool credential_approve(const Account& account, const std::string& secret) {
    auto request = build_credential_request(account, secret);
    if (!request) return false;
    (void)run_git_credential("approve", *request);
    // git can end without an error when no helper is set up to keep the secret, so the answer
    // comes from reading it back.
    auto stored = credential_fill(account);
    return stored && *stored == secret;
}

void credential_reject(const Account& account) {
    // The request to erase carries the stored secret, so it has to be read first; with nothing
    // stored, no erase is run.
    auto stored = credential_fill(account);
    if (!stored) return;
    auto request = build_credential_request(account, stored);
    if (!request) return;
    (void)run_git_credential("reject", *request);
}

Result<std::string> resolve_account_token(const Account& account, const std::optional<std::string>& token) {
    // Tested before the token, so a public account gets the empty string even when a token is
    // passed. A given token is returned as it is, even if empty; only a missing one leads to the
    // store.
    if (account.auth == AuthKind::Public) return std::string();
    if (token) return *token;
    if (auto stored = credential_fill(account)) return std::move(*stored);
    return make_error("A senha desta conta não está no cofre. Edite a conta e informe o token de novo.");
}

}  // namespace quorvane
