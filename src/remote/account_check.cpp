/*
 * Proves that an account works with one request to its hosting service, away from the thread that
 * asked. start_account_check hands its inputs to a worker, which settles the secret, sends the
 * request and stores the outcome in the shared slot under the slot's mutex. The requester polls
 * take_account_check_result until something is there. The result is stored before request_frame is
 * called, so the frame asked for can already find it.
 */
#include "remote/account_check.h"

#include <nlohmann/json.hpp>

#include <thread>

#include "platform/workers.h"
#include "remote/hosting_api.h"
#include "remote/listing.h"
#include "remote/token_store.h"

namespace quorvane {

namespace {

void store_result(const AccountCheckSlot& slot, Result<Account> result) {
    std::lock_guard lock(slot->mutex);
    slot->result = std::move(result);
}

}  // namespace

Result<Account> check_account(const Account& account, const std::string& token) {
    if (account.auth == AuthKind::Public) {
        // The name goes into the path unencoded, so it is held to letters, digits and hyphens
        // first.
        if (!is_valid_public_user_name(account.username)) return make_error("Nome de usuário inválido.");
        auto answer = hosting_api_get(account, "", "users/" + account.username);
        if (!answer) return make_error(answer.error());
        return account;
    }
    if (account.service == ServiceKind::BitbucketServer) {
        // Only the success of this call matters; the account goes back as it came.
        auto answer = hosting_api_get(account, token, "repos?limit=1");
        if (!answer) return make_error(answer.error());
        return account;
    }
    auto answer = hosting_api_get(account, token, "user");
    if (!answer) return make_error(answer.error());
    // The other kinds sent the user name with the secret, so the name just accepted is kept.
    if (account.auth != AuthKind::Token) return account;
    const char* key = account.service == ServiceKind::GitHub || account.service == ServiceKind::GitHubEnterprise
                          ? "login"
                          : "username";
    std::string login;
    if (answer->is_object()) {
        auto it = answer->find(key);
        if (it != answer->end() && it->is_string()) login = it->get<std::string>();
    }
    if (login.empty()) return make_error("O servidor não informou o nome do usuário.");
    Account verified = account;
    verified.username = std::move(login);
    return verified;
}

AccountCheckSlot make_account_check_slot() { return std::make_shared<AccountCheckSlotState>(); }

std::optional<Result<Account>> take_account_check_result(const AccountCheckSlot& slot) {
    if (!slot) return std::nullopt;
    std::lock_guard lock(slot->mutex);
    // Swapping in nullopt under the lock hands a result out once; the next poll finds nothing.
    return std::exchange(slot->result, std::nullopt);
}

Result<Account> run_account_check(std::string typed_token, const Account& account,
                                  const std::optional<Account>& edited) {
    std::string token = std::move(typed_token);
    // A typed secret wins. A failed lookup counts as an empty secret, which the next line refuses
    // unless the account is public.
    if (token.empty() && edited) token = credential_fill(*edited).value_or(std::string());
    if (token.empty() && account.auth != AuthKind::Public) return make_error("Informe o token ou a senha.");
    return check_account(account, token);
}

void verify_account_thread(std::string typed_token, Account account, std::optional<Account> edited,
                           AccountCheckSlot slot, std::function<void()> request_frame) {
    store_result(slot, run_account_check(std::move(typed_token), account, edited));
    if (request_frame) request_frame();
}

void start_account_check(std::string typed_token, Account account, std::optional<Account> edited,
                         AccountCheckSlot slot, std::function<void()> request_frame) {
    // slot and request_frame are copied, not moved, because the failure branch below still needs
    // them.
    auto started = platform::start_worker([typed_token = std::move(typed_token), account = std::move(account),
                                           edited = std::move(edited), slot, request_frame]() mutable {
        verify_account_thread(std::move(typed_token), std::move(account), std::move(edited), slot, request_frame);
    });
    if (!started) {
        store_result(slot, make_error(started.error()));
        if (request_frame) request_frame();
    }
}

}  // namespace quorvane
