#pragma once
// The state of the hosting-account editor and of the accounts manager's pending removal, held by
// their dialogs from frame to frame, and the editor's rules that need no toolkit.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "remote/account.h"

namespace quorvane {

struct AccountEditorState {
    std::string url;
    std::string username;
    std::string token;  // never pre-filled
    std::string token_at_check;
    std::optional<Account> existing;  // the account being edited
    std::optional<std::pair<Account, Account>> confirmed;  // (checked as, returned by the check)
    std::optional<std::string> error;
    bool checking = false;  // while the check asked for runs
    bool ssh = false;
    AuthKind auth = AuthKind::ApiToken;
    ServiceKind service = ServiceKind::Bitbucket;
};

// The state for editing the account, or for a new one.
AccountEditorState account_editor_new(const std::optional<Account>& account);

// The services in the editor's order, the address a choice puts into the field, and the login
// kinds offered for each (the first is taken when the service is chosen).
std::vector<ServiceKind> editor_services();
std::string editor_service_url(ServiceKind service);
std::vector<AuthKind> editor_auth_kinds(ServiceKind service);
// Picks a service: its address and its first login kind replace the fields.
void choose_editor_service(AccountEditorState& state, ServiceKind service);

// The account the fields describe, or the address error.
Result<Account> account_from_editor(const AccountEditorState& state);

// What "Verificar acesso" checks: the account the fields describe, the token typed (trimmed) and
// the stored account when the form still describes it.
struct EditorCheck {
    std::string typed_token;
    Account account;
    std::optional<Account> edited;
};
// "Verificar acesso": the check to run, the state waiting for it; or none, the error that stops it set.
std::optional<EditorCheck> begin_editor_check(AccountEditorState& state);
// A finished check's result into the state.
void finish_editor_check(AccountEditorState& state, Result<Account> result);
// The account that "OK" saves once a check confirmed the fields as they are now; none otherwise.
std::optional<Account> editor_ready_account(const AccountEditorState& state);

// The removal of one account that awaits its confirmation in the accounts manager.
struct AccountRemoval {
    AccountKey key;
    bool erase_secret = false;
};

}  // namespace quorvane
