/*
 * Supplies the starting values of a Config, the numbers that tell one edit of its lists from
 * another, and the move of legacy user names into accounts.
 */
#include "model/config.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/known_folders.h"

namespace quorvane {

std::uint64_t ListEditMark::next_list_edit_mark() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough: the numbers only have to differ, even when several threads draw
    // them at once.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Config default_config() {
    Config config;
    if (auto profile = platform::user_profile_folder()) config.projects_dir = path_lossy_text(*profile);
    return config;
}

void migrate_legacy_github_users(Config& config) {
    std::vector<std::string> names = std::move(config.github_users);
    config.github_users.clear();
    for (const std::string& name : names) {
        Account account = account_from_legacy_github_user(name);
        AccountKey key = format_account_key(account);
        // Accounts appended by this loop are searched too, so a name listed twice gives one
        // account.
        bool listed = std::any_of(config.accounts.begin(), config.accounts.end(),
                                  [&](const Account& a) { return format_account_key(a) == key; });
        if (!listed) config.accounts.push_back(std::move(account));
    }
}

}  // namespace quorvane
