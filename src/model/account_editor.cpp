/*
 * Carries the account form from its first fill to a saveable account. begin_editor_check turns the
 * fields into a request and marks the state as waiting, finish_editor_check stores the answer, and
 * editor_ready_account releases the account only while the fields still match what was checked.
 * All three depend on account_from_editor giving the same account for the same fields.
 */
#include "model/account_editor.h"

#include "base/text.h"

namespace quorvane {

AccountEditorState account_editor_new(const std::optional<Account>& account) {
    AccountEditorState state;
    if (!account) {
        state.url = std::string(bitbucket_web_base);
        return state;
    }
    state.url = account->url;
    state.username = account->username;
    state.existing = account;
    state.ssh = account->ssh;
    state.auth = account->auth;
    state.service = account->service;
    return state;
}

std::vector<ServiceKind> editor_services() {
    return {ServiceKind::Bitbucket, ServiceKind::BitbucketServer, ServiceKind::GitHub,
            ServiceKind::GitHubEnterprise, ServiceKind::GitLab, ServiceKind::GitLabServer};
}

std::string editor_service_url(ServiceKind service) {
    if (const auto base = fixed_web_base(service)) return std::string(*base);
    return "https://";
}

std::vector<AuthKind> editor_auth_kinds(ServiceKind service) {
    switch (service) {
        case ServiceKind::Bitbucket: return {AuthKind::ApiToken, AuthKind::Password};
        case ServiceKind::BitbucketServer: return {AuthKind::Password};
        case ServiceKind::GitHub: return {AuthKind::Token, AuthKind::Public};
        case ServiceKind::GitHubEnterprise: return {AuthKind::Token, AuthKind::Password};
        case ServiceKind::GitLab:
        case ServiceKind::GitLabServer: return {AuthKind::Token};
    }
    return {AuthKind::Token};
}

void choose_editor_service(AccountEditorState& state, ServiceKind service) {
    state.service = service;
    state.url = editor_service_url(service);
    // front() needs a non-empty list, so each service must offer at least one login kind.
    state.auth = editor_auth_kinds(service).front();
}

Result<Account> account_from_editor(const AccountEditorState& state) {
    Account account;
    account.service = state.service;
    account.ssh = state.ssh;
    account.auth = state.auth;
    // A service with a fixed address ignores the address field; otherwise the typed address must
    // pass validation.
    if (const auto base = fixed_web_base(state.service)) {
        account.url = std::string(*base);
    } else {
        auto url = validate_server_url(state.url);
        if (!url) return make_error(url.error());
        account.url = std::move(*url);
    }
    // With a token the user name stays empty here, because it is taken from the check's result
    // instead.
    if (state.auth != AuthKind::Token) account.username = std::string(trim_whitespace(state.username));
    return account;
}

void finish_editor_check(AccountEditorState& state, Result<Account> result) {
    state.checking = false;
    if (!result.ok()) {
        state.error = result.error();
        return;
    }
    Account returned = std::move(result.value());
    Account checked_as = returned;
    if (returned.auth == AuthKind::Token) {
        state.username = returned.username;
        // The comparison in editor_ready_account sees an empty name for token accounts. If "ana"
        // stayed here, it would never equal that "" and the account would never become ready.
        checked_as.username.clear();
    }
    state.confirmed = std::make_pair(std::move(checked_as), std::move(returned));
    state.error.reset();
}

std::optional<EditorCheck> begin_editor_check(AccountEditorState& state) {
    auto account = account_from_editor(state);
    if (!account) {
        state.error = account.error();
        return std::nullopt;
    }
    if (account->auth != AuthKind::Token && account->username.empty()) {
        state.error = "Informe o usuário.";
        return std::nullopt;
    }
    state.checking = true;
    // An earlier confirmation is dropped first, so a running or failed check leaves nothing to
    // save.
    state.confirmed.reset();
    state.error.reset();
    // The raw field is kept, not the trimmed secret: even a space added later voids the
    // confirmation.
    state.token_at_check = state.token;
    std::string secret(trim_whitespace(state.token));
    std::optional<Account> edited;
    // User name and ssh may differ from the stored account; only service, address and login kind
    // decide.
    if (state.existing && state.existing->service == account->service && state.existing->url == account->url &&
        state.existing->auth == account->auth)
        edited = state.existing;
    return EditorCheck{std::move(secret), std::move(*account), std::move(edited)};
}

std::optional<Account> editor_ready_account(const AccountEditorState& state) {
    if (!state.confirmed || state.token != state.token_at_check) return std::nullopt;
    const auto account = account_from_editor(state);
    if (!account) return std::nullopt;
    const Account& checked = state.confirmed->first;
    if (account->service != checked.service || account->url != checked.url || account->auth != checked.auth ||
        account->username != checked.username)
        return std::nullopt;
    Account saved = state.confirmed->second;
    // ssh is not part of the comparison above, so it can change after the check and is taken from
    // the form.
    saved.ssh = state.ssh;
    return saved;
}

}  // namespace quorvane
