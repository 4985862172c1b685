/*
 * Lists an account's repositories page by page, and its owners in one request, turning each
 * service's own JSON into RemoteRepo and RepoOwner. list_remote_repos chooses the request paths,
 * fetches them through hosting_api_get and passes each document to read_repo_page, which finds the
 * item array, maps the entries and sorts them. list_repo_owners follows the same route for owners,
 * and its result also supplies the workspaces that a Bitbucket listing without an owner has to
 * walk. No state is kept between calls.
 */
#include "remote/listing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <iterator>

#include "remote/hosting_api.h"
#include "base/text.h"

namespace quorvane {

using json = nlohmann::json;

namespace {

// RFC 6901 lookup without exceptions; none when the pointer does not resolve.
const json* resolve_pointer(const json& root, std::string_view pointer) {
    const json* node = &root;
    while (!pointer.empty()) {
        if (pointer.front() != '/') return nullptr;
        pointer.remove_prefix(1);
        std::size_t end = pointer.find('/');
        std::string_view raw = pointer.substr(0, end);
        // The rest keeps its leading "/", which the check at the top of the loop demands.
        // "/links/self/0/href" is walked as links, self, 0, href.
        pointer = end == std::string_view::npos ? std::string_view() : pointer.substr(end);
        std::string token;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Both escapes are decoded in a single pass from left to right, so "~01" becomes "~1"
            // and is not decoded again to "/".
            if (raw[i] == '~' && i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
                token += raw[i + 1] == '0' ? '~' : '/';
                ++i;
            } else {
                token += raw[i];
            }
        }
        if (node->is_object()) {
            auto it = node->find(token);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            // An index is plain digits without a leading zero. The limit of 18 digits keeps
            // std::stoull below its overflow point, so it cannot throw.
            if (token.empty() || (token.size() > 1 && token[0] == '0') ||
                !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                token.size() > 18)
                return nullptr;
            std::size_t index = std::stoull(token);
            if (index >= node->size()) return nullptr;
            node = &(*node)[index];
        } else {
            return nullptr;
        }
    }
    return node;
}

// A missing member, a null and a value of another type all become the empty string.
std::string text_at(const json& item, std::string_view pointer) {
    const json* value = resolve_pointer(item, pointer);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// None means missing or not a boolean, which lets each caller choose its own default.
std::optional<bool> bool_member(const json& item, const char* key) {
    if (!item.is_object()) return std::nullopt;
    auto it = item.find(key);
    if (it == item.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// The items of a listing response: the document itself, or its "values" array.
const json* response_items(const json& document) {
    if (document.is_array()) return &document;
    if (document.is_object()) {
        auto it = document.find("values");
        if (it != document.end() && it->is_array()) return &*it;
    }
    return nullptr;
}

template <class T>
void sort_by_lower_name(std::vector<T>& items) {
    std::vector<std::pair<std::string, T>> keyed;
    keyed.reserve(items.size());
    // std::move is only a cast here: the lowered key is computed before the pair's constructor
    // takes the item, so the name is still intact.
    for (T& item : items) keyed.emplace_back(to_lower(item.name), std::move(item));
    // Stable, so names that differ only in case keep the server's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items.clear();
    for (auto& [key, item] : keyed) items.push_back(std::move(item));
}

bool is_github(ServiceKind service) {
    return service == ServiceKind::GitHub || service == ServiceKind::GitHubEnterprise;
}

// An owner in the key counts only while organisations are included; otherwise it is ignored.
bool owner_used(const ListingKey& key) { return key.owner && key.include_orgs; }

bool response_has_more(ServiceKind service, const json& document, std::size_t item_count) {
    if (service == ServiceKind::Bitbucket) {
        if (!document.is_object()) return false;
        auto it = document.find("next");
        return it != document.end() && it->is_string();
    }
    if (service == ServiceKind::BitbucketServer) {
        auto last = bool_member(document, "isLastPage");
        // A missing flag counts as the last page, so paging stops.
        return last && !*last;
    }
    // For GitHub and GitLab a full page is taken to mean that more follow. When the last page
    // happens to be exactly full, one further request returns an empty page.
    return item_count >= repo_page_size;
}

}  // namespace

bool listing_key_eq(const ListingKey& a, const ListingKey& b) {
    if (a.include_orgs != b.include_orgs || a.account_key != b.account_key) return false;
    if (a.owner.has_value() != b.owner.has_value()) return false;
    return !a.owner || *a.owner == *b.owner;
}

std::size_t ListingKeyHash::operator()(const ListingKey& key) const {
    std::hash<std::string> text;
    std::size_t h = text(key.account_key);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(key.include_orgs ? 1 : 0);
    // Whether there is an owner is mixed in by itself, so a key without one differs in its input
    // from a key whose owner has empty texts.
    mix(key.owner ? 1 : 0);
    if (key.owner) {
        mix(text(key.owner->id));
        mix(text(key.owner->name));
    }
    return h;
}

bool is_valid_public_user_name(std::string_view name) {
    // Callers put the name into a request path as it stands, so only characters that need no
    // encoding pass. "a-b" is accepted; "-ab" and the empty name are not.
    if (name.empty() || name.size() > 39 || name.front() == '-') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::string workspace_page_path(std::string_view workspace_id, std::uint32_t page) {
    // The component encoding turns "/" into "%2F", so the id stays a single path segment.
    return "repositories/" + percent_encode_component(workspace_id) + "?role=member&pagelen=" +
           std::to_string(repo_page_size) + "&page=" + std::to_string(page) + "&sort=name";
}

std::string repo_page_path(const Account& account, const ListingKey& key, std::uint32_t page) {
    const std::string size = std::to_string(repo_page_size);
    const std::string p = std::to_string(page);
    const bool with_owner = owner_used(key);
    const std::string id = with_owner ? percent_encode_component(key.owner->id) : std::string();
    switch (account.service) {
        case ServiceKind::GitHub:
        case ServiceKind::GitHubEnterprise:
            // Public accounts come first, so an owner in the key has no effect on them. The name
            // is not encoded here; list_remote_repos has already checked it.
            if (account.auth == AuthKind::Public)
                return "users/" + account.username + "/repos?per_page=" + size + "&page=" + p + "&sort=full_name";
            if (with_owner) return "orgs/" + id + "/repos?per_page=" + size + "&page=" + p + "&sort=full_name";
            return "user/repos?per_page=" + size + "&page=" + p + "&sort=full_name&affiliation=owner,collaborator" +
                   (key.include_orgs ? ",organization_member" : "");
        case ServiceKind::GitLab:
        case ServiceKind::GitLabServer:
            if (with_owner)
                return "groups/" + id + "/projects?per_page=" + size + "&page=" + p + "&order_by=name&sort=asc";
            return std::string("projects?") + (key.include_orgs ? "membership=true" : "owned=true") +
                   "&per_page=" + size + "&page=" + p + "&order_by=name&sort=asc";
        // Without an owner there is no single path for Bitbucket. list_remote_repos avoids this
        // case by building one path per workspace.
        case ServiceKind::Bitbucket: return with_owner ? workspace_page_path(key.owner->id, page) : std::string();
        case ServiceKind::BitbucketServer: {
            // This service pages by offset: page 1 starts at 0 and page 3 at twice repo_page_size.
            // Page 0 is treated as page 1 rather than wrapping around, and the cast makes the
            // product 64 bits wide.
            std::uint64_t start = page > 0 ? static_cast<std::uint64_t>(page - 1) * repo_page_size : 0;
            if (with_owner) return "projects/" + id + "/repos?limit=" + size + "&start=" + std::to_string(start);
            return "repos?limit=" + size + "&start=" + std::to_string(start);
        }
    }
    return {};
}

std::string owner_list_path(ServiceKind service) {
    switch (service) {
        case ServiceKind::GitHub:
        case ServiceKind::GitHubEnterprise: return "user/orgs?per_page=100";
        case ServiceKind::GitLab:
        case ServiceKind::GitLabServer: return "groups?min_access_level=10&per_page=100";
        case ServiceKind::Bitbucket: return "user/workspaces?pagelen=100";
        case ServiceKind::BitbucketServer: return "projects?limit=100";
    }
    return {};
}

Result<RepoPage> list_remote_repos(const Account& account, const std::string& token, const ListingKey& key,
                                   std::uint32_t page) {
    if (is_github(account.service) && account.auth == AuthKind::Public &&
        !is_valid_public_user_name(account.username))
        return make_error("Nome de usuário inválido.");

    std::vector<std::string> paths;
    // The requested page is fetched from every workspace. With workspaces of two pages and one
    // page, page 1 reports more because the first does, and page 2 asks both again. The owners are
    // looked up anew for each page. A public account has none, so its result is empty and no
    // request is sent.
    if (account.service == ServiceKind::Bitbucket && !owner_used(key)) {
        auto owners = list_repo_owners(account, token);
        if (!owners) return make_error(owners.error());
        for (const RepoOwner& owner : *owners) paths.push_back(workspace_page_path(owner.id, page));
    } else {
        paths.push_back(repo_page_path(account, key, page));
    }

    RepoPage result;
    for (const std::string& path : paths) {
        auto document = hosting_api_get(account, token, path);
        // One failed path discards what the earlier ones gave; a partial page is never returned.
        if (!document) return make_error(document.error());
        auto one = read_repo_page(account.service, *document);
        if (!one) return make_error(one.error());
        result.has_more |= one->has_more;
        // Each block arrives sorted by name and is appended in owner order, so the names are
        // sorted within a workspace but not across them.
        std::move(one->repos.begin(), one->repos.end(), std::back_inserter(result.repos));
    }
    return result;
}

Result<RepoPage> read_repo_page(ServiceKind service, const json& document) {
    const json* items = response_items(document);
    if (!items) return make_error(unexpected_response_error());
    RepoPage page;
    // Counts the raw items, before mapping drops any. Counting the mapped ones would make a full
    // page look short and end the paging early.
    page.has_more = response_has_more(service, document, items->size());
    for (const json& item : *items)
        if (auto repo = map_remote_repo(service, item)) page.repos.push_back(std::move(*repo));
    sort_by_lower_name(page.repos);
    return page;
}

std::vector<RepoOwner> read_owner_list(ServiceKind service, const json& document) {
    std::vector<RepoOwner> owners;
    // A document without an item array gives an empty list here, where read_repo_page reports an
    // error.
    if (const json* items = response_items(document))
        for (const json& item : *items)
            if (auto owner = map_repo_owner(service, item)) owners.push_back(std::move(*owner));
    sort_by_lower_name(owners);
    return owners;
}

Result<std::vector<RepoOwner>> list_repo_owners(const Account& account, const std::string& token) {
    // A public account has no credential to list owners with, so no request is made.
    if (account.auth == AuthKind::Public) return std::vector<RepoOwner>{};
    auto document = hosting_api_get(account, token, owner_list_path(account.service));
    if (!document) return make_error(document.error());
    return read_owner_list(account.service, *document);
}

std::string find_clone_link(const json& item, const std::vector<std::string>& names) {
    const json* links = resolve_pointer(item, "/links/clone");
    if (!links || !links->is_array()) return {};
    for (const json& entry : *links) {
        std::string name = text_at(entry, "/name");
        // The first matching entry in the server's order wins; the order of names does not matter.
        if (std::find(names.begin(), names.end(), name) != names.end()) return text_at(entry, "/href");
    }
    return {};
}

// Missing texts stay empty and do not reject an entry; only the clone address decides whether it
// is kept.
std::optional<RemoteRepo> map_remote_repo(ServiceKind service, const json& item) {
    RemoteRepo repo;
    repo.name = text_at(item, "/name");
    repo.description = text_at(item, "/description");
    switch (service) {
        case ServiceKind::GitHub:
        case ServiceKind::GitHubEnterprise:
            repo.full_name = text_at(item, "/full_name");
            repo.clone_url = text_at(item, "/clone_url");
            repo.ssh_url = text_at(item, "/ssh_url");
            repo.web_url = text_at(item, "/html_url");
            repo.is_private = bool_member(item, "private").value_or(false);
            break;
        case ServiceKind::GitLab:
        case ServiceKind::GitLabServer: {
            repo.full_name = text_at(item, "/path_with_namespace");
            repo.clone_url = text_at(item, "/http_url_to_repo");
            repo.ssh_url = text_at(item, "/ssh_url_to_repo");
            repo.web_url = text_at(item, "/web_url");
            const json* visibility = resolve_pointer(item, "/visibility");
            // Anything but "public" counts as private, including "internal" and a missing value.
            repo.is_private = !(visibility && visibility->is_string() && visibility->get<std::string>() == "public");
            break;
        }
        case ServiceKind::Bitbucket:
            repo.full_name = text_at(item, "/full_name");
            repo.clone_url = find_clone_link(item, {"https"});
            repo.ssh_url = find_clone_link(item, {"ssh"});
            repo.web_url = text_at(item, "/links/html/href");
            repo.is_private = bool_member(item, "is_private").value_or(false);
            break;
        case ServiceKind::BitbucketServer:
            repo.full_name = text_at(item, "/project/key") + "/" + text_at(item, "/slug");
            // The link's name may be "http" while its address is HTTPS, so both names are accepted
            // and the test after the switch judges the address itself.
            repo.clone_url = find_clone_link(item, {"https", "http"});
            repo.ssh_url = find_clone_link(item, {"ssh"});
            repo.web_url = text_at(item, "/links/self/0/href");
            // The flag has the opposite sense here, so a repository without it counts as private.
            repo.is_private = !bool_member(item, "public").value_or(false);
            break;
    }
    // Matches only at the very start. This keeps the promise that clone_url is HTTPS, and also
    // drops entries that have no clone address or are not objects.
    if (repo.clone_url.rfind("https://", 0) != 0) return std::nullopt;
    return repo;
}

std::optional<RepoOwner> map_repo_owner(ServiceKind service, const json& item) {
    RepoOwner owner;
    switch (service) {
        case ServiceKind::GitHub:
        case ServiceKind::GitHubEnterprise:
            owner.id = text_at(item, "/login");
            owner.name = owner.id;
            break;
        case ServiceKind::GitLab:
        case ServiceKind::GitLabServer: {
            if (!item.is_object()) return std::nullopt;
            auto it = item.find("id");
            if (it == item.end()) return std::nullopt;
            // The parser stores non-negative integers as unsigned; the signed branch takes values
            // held as signed and refuses negative ones. The id 42 becomes "42" and leads to
            // "groups/42/projects". Texts and fractions are refused.
            if (it->is_number_unsigned()) owner.id = std::to_string(it->get<std::uint64_t>());
            else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
                owner.id = std::to_string(it->get<std::int64_t>());
            else
                return std::nullopt;
            owner.name = text_at(item, "/full_path");
            break;
        }
        case ServiceKind::Bitbucket:
            owner.id = text_at(item, "/workspace/slug");
            // The slug may be nested under "workspace" or stand on the item itself; the nested one
            // is preferred.
            if (owner.id.empty()) owner.id = text_at(item, "/slug");
            owner.name = owner.id;
            break;
        case ServiceKind::BitbucketServer:
            owner.id = text_at(item, "/key");
            owner.name = text_at(item, "/name");
            break;
    }
    // The id is needed to build the owner's request path, so an entry without one is dropped. An
    // empty name is allowed.
    if (owner.id.empty()) return std::nullopt;
    return owner;
}

}  // namespace quorvane
