#pragma once
// The account check behind "Verificar acesso": one request proves that the address and the
// credential work and, for token accounts, learns the user name from the server. It runs on a
// thread of its own and leaves its one result in a locked slot that the editor polls each frame.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "remote/account.h"
#include "base/result.h"

namespace quorvane {

// Blocking; worker threads only. The verified account (perhaps with the server's user name).
Result<Account> check_account(const Account& account, const std::string& token);

struct AccountCheckSlotState {
    std::mutex mutex;
    std::optional<Result<Account>> result;
};
// Shared by the editor and one check thread; a new slot per check.
using AccountCheckSlot = std::shared_ptr<AccountCheckSlotState>;

AccountCheckSlot make_account_check_slot();
// Takes the finished result out of the slot, if there is one.
std::optional<Result<Account>> take_account_check_result(const AccountCheckSlot& slot);

// Blocking: the check of the account with the typed token (trimmed), else the stored secret of
// `edited`, the stored account the editor was opened on while the form keeps its service, address
// and kind.
Result<Account> run_account_check(std::string typed_token, const Account& account,
                                  const std::optional<Account>& edited);
// The thread body of one check: run_account_check into the slot, then a new frame asked for.
void verify_account_thread(std::string typed_token, Account account, std::optional<Account> edited,
                           AccountCheckSlot slot, std::function<void()> request_frame);

// Starts verify_account_thread on a detached thread. When no thread can be started the slot gets
// the system's message at once.
void start_account_check(std::string typed_token, Account account, std::optional<Account> edited,
                         AccountCheckSlot slot, std::function<void()> request_frame);

}  // namespace quorvane
