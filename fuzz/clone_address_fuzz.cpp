// The clone address check: an HTTPS address it accepts leads to the account's own host also
// when read the simple way (the authority ends at the first "/", "?" or "#", the host follows its
// last "@", "%XX" decoded); an SSH address it accepts names the account's host and no option.
#include <string>
#include <vector>

#include "base/text.h"
#include "remote/account.h"
#include "fuzz.h"

using namespace quorvane;

namespace {

std::vector<std::string> fields(std::string_view text, std::size_t count) {
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        const std::size_t nul = text.find('\0');
        if (nul == std::string_view::npos) break;
        out.emplace_back(text.substr(0, nul));
        text.remove_prefix(nul + 1);
    }
    out.emplace_back(text);
    out.resize(count);
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit(text[i + 1]);
            const int low = hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// "host", "host:" and "host:443" are one HTTPS server.
std::string https_host(std::string_view authority) {
    std::string out = to_lower(percent_decoded(authority));
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ":443") == 0) out.resize(out.size() - 4);
    if (!out.empty() && out.back() == ':') out.pop_back();
    return out;
}

std::string simple_https_host(std::string_view url) {
    url.remove_prefix(std::string_view("https://").size());
    std::string_view authority = url.substr(0, url.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return https_host(authority);
}

bool has_blank_or_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t c = decode_code_point(text, i, length);
        if (is_unicode_whitespace(c) || is_control_character(c)) return true;
        i += length;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const auto parts = fields(fuzz::as_text(data + 1, size - 1), 3);
    // Accounts hold only addresses that the account editor accepted.
    const auto server = validate_server_url("https://" + parts[0]);
    if (!server) return 0;
    Account account{ServiceKind::GitLabServer, *server, (flags & 1) != 0,
                    (flags & 2) ? AuthKind::Public : AuthKind::Token, (flags & 4) ? "ana@example.com" : "ana"};
    RemoteRepo repo;
    repo.clone_url = parts[1];
    repo.ssh_url = parts[2];
    const auto checked = checked_clone_url(repo, account);
    if (!checked) return 0;
    const std::string& url = *checked;
    fuzz::require(url == clone_url_for(repo, account), "the checked address is the one cloned");
    fuzz::require(!has_blank_or_control(url), "no blank or control character in an accepted address");
    fuzz::require(!url.empty() && url.front() != '-', "no option as an address");
    std::string_view authority = *server;
    authority.remove_prefix(std::string_view("https://").size());
    const std::string own = https_host(authority.substr(0, authority.find('/')));
    if (url.starts_with("https://")) {
        fuzz::require(simple_https_host(url) == own, "an accepted HTTPS address leads to the account's host");
        return 0;
    }
    // SSH: "ssh://[user@]host[:port]/path" or "user@host:path" with the account's host name.
    std::string_view rest = url;
    std::string_view host;
    if (rest.starts_with("ssh://")) {
        rest.remove_prefix(6);
        host = rest.substr(0, rest.find('/'));
        if (const std::size_t at = host.find('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
        host = host.substr(0, host.find(':'));
    } else {
        const std::size_t at = rest.find('@');
        fuzz::require(at != std::string_view::npos, "the short SSH form has a user");
        host = rest.substr(at + 1, rest.find(':', at) - at - 1);
    }
    // The host name ends at the authority's first ":" (a port), past a bracketed address; a "%3a"
    // inside it is part of the name, not a port.
    const std::string_view raw = authority.substr(0, authority.find('/'));
    const std::string_view raw_host = raw.starts_with('[') ? raw.substr(0, raw.find(']') + 1) : raw.substr(0, raw.find(':'));
    const std::string own_name = to_lower(percent_decoded(raw_host));
    fuzz::require(to_lower(host) == own_name, "an accepted SSH address names the account's host");
    return 0;
}
