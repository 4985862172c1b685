#include "remote/account.h"

#include <cstdint>

#include "base/text.h"

namespace quorvane {

namespace {

std::string percent_encode(std::string_view text, std::string_view kept) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        bool alnum = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        if (alnum || (b < 0x80 && kept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string_view service_kind_name(ServiceKind kind) {
    switch (kind) {
        case ServiceKind::GitHub: return "GitHub";
        case ServiceKind::GitHubEnterprise: return "GitHubEnterprise";
        case ServiceKind::GitLab: return "GitLab";
        case ServiceKind::GitLabServer: return "GitLabServer";
        case ServiceKind::Bitbucket: return "Bitbucket";
        case ServiceKind::BitbucketServer: return "BitbucketServer";
    }
    return "GitHub";
}

std::string_view auth_kind_name(AuthKind kind) {
    switch (kind) {
        case AuthKind::Token: return "Token";
        case AuthKind::Password: return "Password";
        case AuthKind::ApiToken: return "ApiToken";
        case AuthKind::Public: return "Public";
    }
    return "Public";
}

std::optional<ServiceKind> parse_service_kind(std::string_view name) {
    for (ServiceKind kind : all_service_kinds)
        if (service_kind_name(kind) == name) return kind;
    return std::nullopt;
}

std::optional<AuthKind> parse_auth_kind(std::string_view name) {
    for (AuthKind kind : all_auth_kinds)
        if (auth_kind_name(kind) == name) return kind;
    return std::nullopt;
}

void write_service_name(std::string& out, ServiceKind kind) { out += service_kind_name(kind); }

std::string_view service_display_name(ServiceKind kind) {
    switch (kind) {
        case ServiceKind::GitHub: return "GitHub";
        case ServiceKind::GitHubEnterprise: return "GitHub Enterprise";
        case ServiceKind::GitLab: return "GitLab";
        case ServiceKind::GitLabServer: return "GitLab (servidor próprio)";
        case ServiceKind::Bitbucket: return "Bitbucket";
        case ServiceKind::BitbucketServer: return "Bitbucket Server";
    }
    return "GitHub";
}

std::string_view auth_display_name(AuthKind kind) {
    switch (kind) {
        case AuthKind::Token: return "Token de acesso pessoal";
        case AuthKind::Password: return "Usuário e senha";
        case AuthKind::ApiToken: return "Token de API";
        case AuthKind::Public: return "Sem login (só públicos)";
    }
    return "Sem login (só públicos)";
}

bool is_self_hosted(ServiceKind kind) {
    return kind == ServiceKind::GitHubEnterprise || kind == ServiceKind::GitLabServer ||
           kind == ServiceKind::BitbucketServer;
}

std::optional<std::string_view> fixed_web_base(ServiceKind kind) {
    switch (kind) {
        case ServiceKind::GitHub: return github_web_base;
        case ServiceKind::GitLab: return gitlab_web_base;
        case ServiceKind::Bitbucket: return bitbucket_web_base;
        default: return std::nullopt;
    }
}

std::string api_base_url(ServiceKind service, std::string_view url) {
    switch (service) {
        case ServiceKind::GitHub: return std::string(github_api_base);
        case ServiceKind::GitHubEnterprise: return std::string(url) + "api/v3/";
        case ServiceKind::GitLab:
        case ServiceKind::GitLabServer: return std::string(url) + "api/v4/";
        case ServiceKind::Bitbucket: return std::string(bitbucket_api_base) + "2.0/";
        case ServiceKind::BitbucketServer: return std::string(url) + "rest/api/1.0/";
    }
    return std::string(url);
}

AccountKey format_account_key(const Account& account) {
    AccountKey key;
    write_service_name(key, account.service);
    key += '|';
    key += account.url;
    key += '|';
    key += account.username;
    return key;
}

std::string token_page_url(ServiceKind service, std::string_view url) {
    switch (service) {
        case ServiceKind::GitHub: return std::string(github_web_base) + "settings/tokens";
        case ServiceKind::GitHubEnterprise: return std::string(url) + "settings/tokens";
        case ServiceKind::GitLab:
            return std::string(gitlab_web_base) + "-/user_settings/personal_access_tokens";
        case ServiceKind::GitLabServer: return std::string(url) + "-/user_settings/personal_access_tokens";
        case ServiceKind::Bitbucket:
            return std::string(atlassian_account_base) + "manage-profile/security/api-tokens";
        case ServiceKind::BitbucketServer: return std::string(url) + "account";
    }
    return std::string(url);
}

Account account_from_legacy_github_user(std::string_view name) {
    return Account{ServiceKind::GitHub, std::string(github_web_base), false, AuthKind::Public, std::string(name)};
}

Result<std::string> validate_server_url(std::string_view text) {
    constexpr std::string_view scheme = "https://";
    std::string_view address = trim_whitespace(text);
    if (address.substr(0, scheme.size()) != scheme) return make_error("O endereço precisa começar com https://");
    std::string_view rest = address.substr(scheme.size());
    if (rest.empty() || rest.front() == '/') return make_error("Endereço de servidor inválido.");
    for (std::size_t i = 0; i < rest.size();) {
        std::size_t len = 0;
        char32_t c = decode_code_point(rest, i, len);
        if (is_unicode_whitespace(c) || is_control_character(c) || (c < 0x80 && std::string_view("@?#\"\\{}[]").find(static_cast<char>(c)) != std::string_view::npos))
            return make_error("Endereço de servidor inválido.");
        i += len;
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    return std::string(scheme) + std::string(rest) + "/";
}

std::string clone_url_for(const RemoteRepo& repo, const Account& account) {
    constexpr std::string_view scheme = "https://";
    if (account.ssh && !repo.ssh_url.empty()) return repo.ssh_url;
    if (account.auth == AuthKind::Public) return repo.clone_url;
    std::string_view url = repo.clone_url;
    if (url.substr(0, scheme.size()) != scheme) return repo.clone_url;
    std::string_view rest = url.substr(scheme.size());
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view user = account.auth == AuthKind::ApiToken ? bitbucket_api_token_user : account.username;
    return std::string(scheme) + percent_encode_component(user) + "@" + std::string(host) + "/" + std::string(path);
}

std::string percent_encode_path(std::string_view text) { return percent_encode(text, "-./_"); }

std::string percent_encode_component(std::string_view text) { return percent_encode(text, "-._~"); }

}  // namespace quorvane
