#pragma once
// The state of the hosting-account editor and of the accounts manager's pending removal, held by
// their dialogs from frame to frame.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "remote/account.h"

namespace quorvane {

// The result of one account check, filled by its thread and taken by the editor.
struct AccountCheckSlot {
    std::mutex mutex;
    std::optional<std::variant<Account, std::string>> result;  // the account, or an error text
};

struct AccountEditorState {
    std::string url;
    std::string username;
    std::string token;  // never pre-filled
    std::string token_at_check;
    std::optional<Account> existing;  // the account being edited
    std::optional<std::pair<Account, Account>> confirmed;  // (checked as, returned by the check)
    std::optional<std::string> error;
    std::shared_ptr<AccountCheckSlot> check;  // present while a check runs
    bool ssh = false;
    AuthKind auth = AuthKind::ApiToken;
    ServiceKind service = ServiceKind::Bitbucket;
};

// The state for editing the account, or for a new one.
AccountEditorState account_editor_new(const std::optional<Account>& account);

// The removal of one account that awaits its confirmation in the accounts manager.
struct AccountRemoval {
    AccountKey key;
    bool erase_secret = false;
};

}  // namespace quorvane
