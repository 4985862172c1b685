#pragma once
// Secrets of hosting accounts live only in git's own credential store, reached through
// `git credential fill|approve|reject`. Every run is short and blocks its caller; failures are
// silent and count as "nothing stored". Safe on any thread.
#include <optional>
#include <string>
#include <string_view>

#include "remote/account.h"
#include "base/result.h"

namespace quorvane {

// "protocol=https", "host=", "username=" and, with a secret, "password=" lines and an empty line;
// none when the host, the user or the secret holds a control character, so that no value can
// add a line of its own.
std::optional<std::string> build_credential_request(const Account& account,
                                                    const std::optional<std::string>& secret);

// The user under which the account's secret is stored: the fixed Bitbucket API-token user for
// ApiToken accounts, the account's user name otherwise.
std::string credential_user(const Account& account);
// The host (and port) of the account's url, without scheme and path.
std::string credential_host(const Account& account);

// Runs `git credential <action>` in the temporary folder with no prompt allowed; its output, or
// nothing on any failure.
std::optional<std::string> run_git_credential(std::string_view action, std::string_view input);

// The stored secret of the account, or nothing.
std::optional<std::string> credential_fill(const Account& account);
// Stores the secret; true only when reading it back gives the same bytes.
bool credential_approve(const Account& account, const std::string& secret);
// Erases the stored secret of the account, if there is one.
void credential_reject(const Account& account);

// The token a hosting request of this account uses: empty for public accounts, the given
// (cached) token, else the stored secret.
Result<std::string> resolve_account_token(const Account& account, const std::optional<std::string>& token);

}  // namespace quorvane
