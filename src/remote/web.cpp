#include "remote/web.h"

#include <string_view>

#include "base/text.h"
#include "remote/account.h"

namespace quorvane {

std::optional<std::string> make_web_url_from_remote(const std::string& url) {
    std::string_view text = trim_ascii_whitespace(url);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // Trailing slashes are gone by now, so team/app.git/ also ends as team/app.
    if (text.size() >= 4 && text.substr(text.size() - 4) == ".git") text.remove_suffix(4);

    std::string host_and_path;
    if (text.starts_with("https://")) {
        host_and_path = text.substr(8);
    } else if (text.starts_with("http://")) {
        host_and_path = text.substr(7);
    } else if (text.starts_with("ssh://")) {
        std::string_view rest = text.substr(6);
        if (auto at = rest.find('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
        auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view host = rest.substr(0, slash);
        std::string_view path = rest.substr(slash + 1);
        // The port belongs to the ssh server, not to the web site: git@host:2222/team/app becomes
        // host/team/app.
        if (auto colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
        host_and_path = std::string(host) + "/" + std::string(path);
    } else {
        auto colon = text.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        // The scp-like form needs an "@" before its first colon: git@host:team/app becomes
        // host/team/app. A drive path such as C:\work has a colon but no "@" ahead of it, and
        // gives none.
        auto at = text.substr(0, colon).find('@');
        if (at == std::string_view::npos) return std::nullopt;
        host_and_path = std::string(text.substr(at + 1, colon - at - 1)) + "/" + std::string(text.substr(colon + 1));
    }

    std::string_view whole = host_and_path;
    auto slash = whole.find('/');
    std::string_view host = whole.substr(0, slash);
    // An http or https URL may carry a user name and password before the host; they must not end
    // up in a page address. The search runs from the end, so the host begins after the last "@".
    if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    std::string result = "https://" + std::string(host);
    if (slash != std::string_view::npos) result += std::string(whole.substr(slash));
    return result;
}

std::optional<std::string> make_pull_request_url(const std::string& web_url, const std::string& branch) {
    std::string_view url = web_url;
    if (!url.starts_with("https://")) return std::nullopt;
    std::string_view host = url.substr(8);
    host = host.substr(0, host.find('/'));
    std::string encoded = percent_encode_path(branch);
    // Whole host names are compared, so a subdomain or a host with a port falls through to none.
    if (host == "github.com") return web_url + "/compare/" + encoded + "?expand=1";
    if (host == "gitlab.com") return web_url + "/-/merge_requests/new?merge_request%5Bsource_branch%5D=" + encoded;
    if (host == "bitbucket.org") return web_url + "/pull-requests/new?source=" + encoded;
    return std::nullopt;
}

namespace {

const Remote* origin_or_first(std::span<const Remote> remotes) {
    // The whole list is searched for "origin" before the first entry is taken. The pointer refers
    // into the caller's span and lives no longer than its elements.
    for (const auto& remote : remotes)
        if (remote.name == "origin") return &remote;
    return remotes.empty() ? nullptr : &remotes.front();
}

}  // namespace

std::optional<std::string> remote_web_url(const std::optional<std::string>& name, std::span<const Remote> remotes) {
    const Remote* chosen = nullptr;
    // A name that matches no remote gives none; it does not fall back to "origin".
    if (name) {
        for (const auto& remote : remotes) {
            if (remote.name == *name) {
                chosen = &remote;
                break;
            }
        }
    } else {
        chosen = origin_or_first(remotes);
    }
    return chosen ? make_web_url_from_remote(chosen->url) : std::nullopt;
}

std::optional<std::string> pull_request_url(const std::string& branch, std::span<const Remote> remotes) {
    const Remote* chosen = origin_or_first(remotes);
    if (!chosen) return std::nullopt;
    auto web = make_web_url_from_remote(chosen->url);
    return web ? make_pull_request_url(*web, branch) : std::nullopt;
}

}  // namespace quorvane
