/*
 * Holds the rules for accounts on Git hosting services: their names, base addresses, storage keys
 * and clone addresses. A server address typed by the user is first brought into one form ending in
 * "/", which the functions that append API and token page paths rely on. For cloning,
 * clone_url_for picks the SSH or HTTPS address and puts the user name into the latter, and
 * checked_clone_url accepts the result only if it is well formed and names the account's own
 * server. HTTPS addresses are read with libcurl, loaded at run time, and are refused when it can't
 * be loaded.
 */
#include "remote/account.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <curl/curl.h>

#include "base/text.h"
#include "platform/library.h"
#include "remote/token_store.h"

namespace quorvane {

// These names are part of the account key and are what parse_service_kind reads back, so changing
// one orphans the keys already stored with it.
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
    // Searches by the same names that service_kind_name writes, so the two can't drift apart. The
    // match is exact: "github" finds nothing.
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

// Text for the user only; unlike service_kind_name it enters no key and is not parsed, so it can
// be reworded freely.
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

// Self-hosted services give none, since their address comes from the account.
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

namespace {

// "%" and "|" as percent-escapes, so that a part can no longer hold the separator.
std::string escape_key_part(std::string_view part) {
    // "%" is escaped too, so that different parts stay different: "a|b" gives "a%7Cb", while a
    // literal "a%7Cb" gives "a%257Cb".
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (c == '%')
            out += "%25";
        else if (c == '|')
            out += "%7C";
        else
            out += c;
    }
    return out;
}

}  // namespace

AccountKey format_account_key(const Account& account) {
    AccountKey key;
    // One "|" in either part switches both to the escaped form: the user "a|b" on GitHub gives
    // "|GitHub|", the address, then "|a%7Cb". A "%" alone does not switch, and then stays as it
    // is.
    const bool plain = account.url.find('|') == std::string::npos && account.username.find('|') == std::string::npos;
    // Stored keys without "|" in their parts keep their plain form. The escaped form starts with
    // "|", which no plain key does (a service name is never empty), so the two never meet.
    if (!plain) key += '|';
    write_service_name(key, account.service);
    key += '|';
    key += plain ? account.url : escape_key_part(account.url);
    key += '|';
    key += plain ? account.username : escape_key_part(account.username);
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

// Only a name is known here, so the account gets GitHub's fixed address and no login.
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
        // "?" or "#" would turn the API path appended later into a query or fragment, and "@"
        // would make what precedes it a user part. The test for c < 0x80 comes before the cast to
        // char, which would otherwise shorten U+0140 to "@".
        if (is_unicode_whitespace(c) || is_control_character(c) || (c < 0x80 && std::string_view("@?#\"\\{}[]").find(static_cast<char>(c)) != std::string_view::npos))
            return make_error("Endereço de servidor inválido.");
        i += len;
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // `rest` can't have become empty, since it was checked not to begin with "/".
    return std::string(scheme) + std::string(rest) + "/";
}

// Chooses in this order: the SSH address if the account wants it and the repository has one, the
// unchanged address for an account without login, and otherwise the HTTPS address with the user
// name in it. No password or token is put into the address. An address that is not HTTPS is
// returned as it is, so callers needing a checked one use checked_clone_url.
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
    // With an API token the user is a fixed name instead of the account's own.
    std::string_view user = account.auth == AuthKind::ApiToken ? bitbucket_api_token_user : account.username;
    return std::string(scheme) + percent_encode_component(user) + "@" + std::string(host) + "/" + std::string(path);
}

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits and "._-", not beginning with "-": a user or host name that no program reads
// as an option.
bool is_plain_name(std::string_view text) {
    if (text.empty() || text.front() == '-') return false;
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !is_ascii_digit(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

// Any Unicode white space or control character.
bool has_blank_or_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const char32_t c = decode_code_point(text, i, length);
        if (is_unicode_whitespace(c) || is_control_character(c)) return true;
        i += length;
    }
    return false;
}

// A path without blanks or control characters that does not begin with "-".
bool is_plain_path(std::string_view path) {
    return !path.empty() && path.front() != '-' && !has_blank_or_control(path);
}

// The host name without its port, lower-cased.
std::string host_name_of(std::string_view authority) {
    // Cuts at the last colon: "Git.Host:8443" becomes "git.host".
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos)
        authority = authority.substr(0, colon);
    return to_lower(authority);
}

// "host" and "host:443" are the same HTTPS server.
std::string https_authority(std::string_view authority) {
    std::string out = to_lower(authority);
    // The colon is part of the comparison, so "host:8443" keeps its port while "Host:443" becomes
    // "host".
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ":443") == 0) out.resize(out.size() - 4);
    return out;
}

// The parts of an HTTPS address as curl, and so git, reads them: the host it contacts (lower
// case), the port (443 when none is given) and the path; none when curl refuses the address.
struct HttpsAddress {
    std::string host;
    std::string port;
    std::string path;
    bool query_or_fragment = false;
};

// libcurl's URL reader, loaded when an address is first read: the program starts without libcurl
// and the libraries it brings. None when the system has no libcurl.
struct UrlReader {
    // Keeps the library loaded for as long as the pointers below may be called.
    std::unique_ptr<platform::Library> library;
    CURLU* (*make)();
    void (*cleanup)(CURLU*);
    CURLUcode (*set)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*get)(CURLU*, CURLUPart, char**, unsigned int);
    void (*free)(void*);
};

const UrlReader* url_reader() {
    // Runs once, also when several threads arrive together. A failure is remembered as well, so a
    // missing library is not looked for again until the program restarts.
    static const std::optional<UrlReader> reader = []() -> std::optional<UrlReader> {
        auto library = platform::Library::load({"libcurl.so.4", "libcurl-x64.dll", "libcurl.dll"});
        if (!library) return std::nullopt;
        UrlReader r{nullptr,
                    library->function<CURLU*()>("curl_url"),
                    library->function<void(CURLU*)>("curl_url_cleanup"),
                    library->function<CURLUcode(CURLU*, CURLUPart, const char*, unsigned int)>("curl_url_set"),
                    library->function<CURLUcode(CURLU*, CURLUPart, char**, unsigned int)>("curl_url_get"),
                    library->function<void(void*)>("curl_free")};
        // One missing function rejects the whole library, so callers need no check of single
        // pointers.
        if (!r.make || !r.cleanup || !r.set || !r.get || !r.free) return std::nullopt;
        r.library = std::move(library);
        return r;
    }();
    return reader ? &*reader : nullptr;
}

std::optional<HttpsAddress> parse_https_address(const std::string& text) {
    // c_str() would end at the first NUL for curl, which would then judge a shorter text than the
    // one returned to the caller.
    if (text.find('\0') != std::string::npos) return std::nullopt;
    const UrlReader* reader = url_reader();
    if (!reader) return std::nullopt;
    std::unique_ptr<CURLU, void (*)(CURLU*)> url(reader->make(), reader->cleanup);
    if (!url || reader->set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    // Copies one part out and gives curl's string back through curl_free. A part that is absent is
    // an error for curl and comes out as none here.
    const auto part = [&](CURLUPart which, unsigned flags = 0) -> std::optional<std::string> {
        char* value = nullptr;
        if (reader->get(url.get(), which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
        std::string out(value);
        reader->free(value);
        return out;
    };
    const auto scheme = part(CURLUPART_SCHEME);
    auto host = part(CURLUPART_HOST);
    // CURLU_DEFAULT_PORT fills in "443" when the address names no port, so that "host" and
    // "host:443" compare equal.
    auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = part(CURLUPART_PATH);
    if (!scheme || *scheme != "https" || !host || host->empty() || !port || !path) return std::nullopt;
    return HttpsAddress{to_lower(*host), std::move(*port), std::move(*path),
                        part(CURLUPART_QUERY).has_value() || part(CURLUPART_FRAGMENT).has_value()};
}

bool is_valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (!is_ascii_digit(c)) return false;
    return true;
}

}  // namespace

Result<std::string> checked_clone_url(const RemoteRepo& repo, const Account& account) {
    const std::string url = clone_url_for(repo, account);
    const std::string account_host = credential_host(account);
    const std::string foreign = "O endereço para clonar não é do servidor da conta: " + url;
    const std::string malformed = "O endereço para clonar não tem uma forma aceita: " + url;
    std::string_view rest = url;
    constexpr std::string_view https = "https://";
    constexpr std::string_view ssh = "ssh://";
    if (rest.substr(0, https.size()) == https) {
        // The host compared is the one git will contact, as its URL reader (curl) finds it.
        // Nowhere a blank or a control character, the user part before the host included.
        const auto address = parse_https_address(url);
        // The order of the tests matters: `address` is checked before it is used, and the path is
        // known not to be empty before substr(1) drops its leading "/". A path of just "/" leaves
        // nothing and is refused, as is "/-x", whose rest begins with "-".
        if (!address || address->query_or_fragment || address->path.empty() || !is_plain_path(address->path.substr(1)) ||
            has_blank_or_control(url))
            return make_error(malformed);
        // The account's host goes through the same reader, so both sides have the same letter case
        // and an explicit port.
        const auto own = parse_https_address("https://" + account_host + "/");
        if (!own || address->host != own->host || address->port != own->port) return make_error(foreign);
        // Read the simple way too (the authority ends at the first "/", "?" or "#"), the address
        // must name the same server: no reader sees another host in it.
        std::string_view authority = rest.substr(https.size());
        authority = authority.substr(0, authority.find_first_of("/?#"));
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        if (https_authority(authority) != https_authority(account_host)) return make_error(foreign);
        return url;
    }
    std::string_view user, host, path;
    if (rest.substr(0, ssh.size()) == ssh) {
        rest.remove_prefix(ssh.size());
        const std::size_t slash = rest.find('/');
        // Without a "/" there is no repository path.
        if (slash == std::string_view::npos) return make_error(malformed);
        std::string_view authority = rest.substr(0, slash);
        path = rest.substr(slash + 1);
        // The user is optional in this form. The split is at the first "@", so a second one stays
        // in the host and is_plain_name refuses it below.
        if (const std::size_t at = authority.find('@'); at != std::string_view::npos) {
            user = authority.substr(0, at);
            authority = authority.substr(at + 1);
            if (!is_plain_name(user)) return make_error(malformed);
        }
        host = authority;
        if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            if (!is_valid_port(authority.substr(colon + 1))) return make_error(malformed);
        }
    } else {
        // The short form "user@host:path"; anything else (a local path, another scheme) is refused.
        const std::size_t at = rest.find('@');
        const std::size_t colon = rest.find(':');
        if (at == std::string_view::npos || colon == std::string_view::npos || colon < at) return make_error(malformed);
        user = rest.substr(0, at);
        host = rest.substr(at + 1, colon - at - 1);
        path = rest.substr(colon + 1);
        if (!is_plain_name(user)) return make_error(malformed);
    }
    // Both SSH forms meet here. The host and path must not begin with "-", so a program given them
    // as separate arguments can't take them for options.
    if (!is_plain_name(host) || !is_plain_path(path)) return make_error(malformed);
    if (to_lower(host) != host_name_of(account_host)) return make_error(foreign);
    return url;
}

// The list of characters passed on includes "/", so the separators of a path survive.
std::string percent_encode_path(std::string_view text) { return percent_encode(text, "-./_"); }

// Here "/" is not in the list, for text that must stay a single part, such as the user name
// clone_url_for puts before the "@".
std::string percent_encode_component(std::string_view text) { return percent_encode(text, "-._~"); }

}  // namespace quorvane
