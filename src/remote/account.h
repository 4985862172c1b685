#pragma once
// Hosting-service accounts: the record kept in the configuration (it never holds a secret), the
// fixed table of the six services, the identity text of an account, server addresses, clone
// addresses and the two percent-encodings of request paths.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorvane {

enum class ServiceKind { GitHub, GitHubEnterprise, GitLab, GitLabServer, Bitbucket, BitbucketServer };

enum class AuthKind { Token, Password, ApiToken, Public };

inline constexpr ServiceKind all_service_kinds[] = {
    ServiceKind::GitHub,    ServiceKind::GitHubEnterprise, ServiceKind::GitLab,
    ServiceKind::GitLabServer, ServiceKind::Bitbucket,     ServiceKind::BitbucketServer,
};
inline constexpr AuthKind all_auth_kinds[] = {AuthKind::Token, AuthKind::Password, AuthKind::ApiToken,
                                              AuthKind::Public};

// Fixed addresses of the public services; each ends in "/".
inline constexpr std::string_view github_web_base = "https://github.com/";
inline constexpr std::string_view github_api_base = "https://api.github.com/";
inline constexpr std::string_view gitlab_web_base = "https://gitlab.com/";
inline constexpr std::string_view bitbucket_web_base = "https://bitbucket.org/";
inline constexpr std::string_view bitbucket_api_base = "https://api.bitbucket.org/";
inline constexpr std::string_view atlassian_account_base = "https://id.atlassian.com/";

// The git user name of Bitbucket API tokens.
inline constexpr std::string_view bitbucket_api_token_user = "x-bitbucket-api-token-auth";

// One identity on one hosting service. Secrets live only in git's credential store.
struct Account {
    ServiceKind service = ServiceKind::GitHub;
    std::string url;  // web base or server address, "https://" and ending in "/"
    bool ssh = false;
    AuthKind auth = AuthKind::Public;
    std::string username;  // for ApiToken the e-mail address of the Atlassian account

    bool operator==(const Account&) const = default;
};

// The identity text "{service}|{url}|{username}"; equal texts are the same account.
using AccountKey = std::string;

// A repository as a hosting service lists it.
struct RemoteRepo {
    std::string name;
    std::string full_name;
    std::string description;
    std::string clone_url;  // always "https://..."
    std::string ssh_url;    // may be empty
    std::string web_url;
    bool is_private = false;  // the repository is not public

    bool operator==(const RemoteRepo&) const = default;
};

// Stored names, compared exactly when read.
std::string_view service_kind_name(ServiceKind kind);
std::string_view auth_kind_name(AuthKind kind);
std::optional<ServiceKind> parse_service_kind(std::string_view name);
std::optional<AuthKind> parse_auth_kind(std::string_view name);
void write_service_name(std::string& out, ServiceKind kind);

// Names shown to the user.
std::string_view service_display_name(ServiceKind kind);
std::string_view auth_display_name(AuthKind kind);

// True for the three services whose address the user types (Enterprise, self-hosted, Server).
bool is_self_hosted(ServiceKind kind);
// The fixed web base of a public service; none for the self-hosted ones.
std::optional<std::string_view> fixed_web_base(ServiceKind kind);
// Base address of the service's REST API for an account with this url; ends in "/".
std::string api_base_url(ServiceKind service, std::string_view url);

AccountKey format_account_key(const Account& account);
std::string token_page_url(ServiceKind service, std::string_view url);
Account account_from_legacy_github_user(std::string_view name);

// Trims, checks and normalises the address of a self-hosted server to one trailing "/".
Result<std::string> validate_server_url(std::string_view text);

// The address given to `git clone` for a listed repository; never holds a secret.
std::string clone_url_for(const RemoteRepo& repo, const Account& account);
// clone_url_for, refused unless it leads to the account's own server: HTTPS on the account's
// host (and port), SSH only as "user@host:path" or "ssh://[user@]host[:port]/path" with the
// account's host name. The addresses come from the server's answer, so they are not trusted.
Result<std::string> checked_clone_url(const RemoteRepo& repo, const Account& account);

// Keep ASCII letters, digits and "-._/" (path) or "-._~" (component); every other UTF-8 byte
// becomes "%XX" with upper-case hexadecimal digits.
std::string percent_encode_path(std::string_view text);
std::string percent_encode_component(std::string_view text);

}  // namespace quorvane
