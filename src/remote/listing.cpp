#include "remote/listing.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "remote/hosting_api.h"
#include "base/text.h"

namespace quorvane {

using json = nlohmann::json;

namespace {

// Lower-case mappings of the Unicode Character Database as runs: code points first..last (every
// `stride`-th one) map to the code point plus `delta`.
struct LowerRun {
    char32_t first;
    char32_t last;
    int delta;
    int stride;
};

constexpr LowerRun lower_runs[] = {
    {0x41, 0x5A, 32, 1}, {0xC0, 0xD6, 32, 1}, {0xD8, 0xDE, 32, 1}, {0x100, 0x12E, 1, 2},
    {0x132, 0x136, 1, 2}, {0x139, 0x147, 1, 2}, {0x14A, 0x176, 1, 2}, {0x178, 0x178, -121, 1},
    {0x179, 0x17D, 1, 2}, {0x181, 0x181, 210, 1}, {0x182, 0x184, 1, 2}, {0x186, 0x186, 206, 1},
    {0x187, 0x187, 1, 1}, {0x189, 0x18A, 205, 1}, {0x18B, 0x18B, 1, 1}, {0x18E, 0x18E, 79, 1},
    {0x18F, 0x18F, 202, 1}, {0x190, 0x190, 203, 1}, {0x191, 0x191, 1, 1}, {0x193, 0x193, 205, 1},
    {0x194, 0x194, 207, 1}, {0x196, 0x196, 211, 1}, {0x197, 0x197, 209, 1}, {0x198, 0x198, 1, 1},
    {0x19C, 0x19C, 211, 1}, {0x19D, 0x19D, 213, 1}, {0x19F, 0x19F, 214, 1}, {0x1A0, 0x1A4, 1, 2},
    {0x1A6, 0x1A6, 218, 1}, {0x1A7, 0x1A7, 1, 1}, {0x1A9, 0x1A9, 218, 1}, {0x1AC, 0x1AC, 1, 1},
    {0x1AE, 0x1AE, 218, 1}, {0x1AF, 0x1AF, 1, 1}, {0x1B1, 0x1B2, 217, 1}, {0x1B3, 0x1B5, 1, 2},
    {0x1B7, 0x1B7, 219, 1}, {0x1B8, 0x1B8, 1, 1}, {0x1BC, 0x1BC, 1, 1}, {0x1C4, 0x1C4, 2, 1},
    {0x1C5, 0x1C5, 1, 1}, {0x1C7, 0x1C7, 2, 1}, {0x1C8, 0x1C8, 1, 1}, {0x1CA, 0x1CA, 2, 1},
    {0x1CB, 0x1DB, 1, 2}, {0x1DE, 0x1EE, 1, 2}, {0x1F1, 0x1F1, 2, 1}, {0x1F2, 0x1F4, 1, 2},
    {0x1F6, 0x1F6, -97, 1}, {0x1F7, 0x1F7, -56, 1}, {0x1F8, 0x21E, 1, 2}, {0x220, 0x220, -130, 1},
    {0x222, 0x232, 1, 2}, {0x23A, 0x23A, 10795, 1}, {0x23B, 0x23B, 1, 1}, {0x23D, 0x23D, -163, 1},
    {0x23E, 0x23E, 10792, 1}, {0x241, 0x241, 1, 1}, {0x243, 0x243, -195, 1}, {0x244, 0x244, 69, 1},
    {0x245, 0x245, 71, 1}, {0x246, 0x24E, 1, 2}, {0x370, 0x372, 1, 2}, {0x376, 0x376, 1, 1},
    {0x37F, 0x37F, 116, 1}, {0x386, 0x386, 38, 1}, {0x388, 0x38A, 37, 1}, {0x38C, 0x38C, 64, 1},
    {0x38E, 0x38F, 63, 1}, {0x391, 0x3A1, 32, 1}, {0x3A3, 0x3AB, 32, 1}, {0x3CF, 0x3CF, 8, 1},
    {0x3D8, 0x3EE, 1, 2}, {0x3F4, 0x3F4, -60, 1}, {0x3F7, 0x3F7, 1, 1}, {0x3F9, 0x3F9, -7, 1},
    {0x3FA, 0x3FA, 1, 1}, {0x3FD, 0x3FF, -130, 1}, {0x400, 0x40F, 80, 1}, {0x410, 0x42F, 32, 1},
    {0x460, 0x480, 1, 2}, {0x48A, 0x4BE, 1, 2}, {0x4C0, 0x4C0, 15, 1}, {0x4C1, 0x4CD, 1, 2},
    {0x4D0, 0x52E, 1, 2}, {0x531, 0x556, 48, 1}, {0x10A0, 0x10C5, 7264, 1}, {0x10C7, 0x10C7, 7264, 1},
    {0x10CD, 0x10CD, 7264, 1}, {0x13A0, 0x13EF, 38864, 1}, {0x13F0, 0x13F5, 8, 1},
    {0x1C90, 0x1CBA, -3008, 1}, {0x1CBD, 0x1CBF, -3008, 1}, {0x1E00, 0x1E94, 1, 2},
    {0x1E9E, 0x1E9E, -7615, 1}, {0x1EA0, 0x1EFE, 1, 2}, {0x1F08, 0x1F0F, -8, 1}, {0x1F18, 0x1F1D, -8, 1},
    {0x1F28, 0x1F2F, -8, 1}, {0x1F38, 0x1F3F, -8, 1}, {0x1F48, 0x1F4D, -8, 1}, {0x1F59, 0x1F5F, -8, 2},
    {0x1F68, 0x1F6F, -8, 1}, {0x1F88, 0x1F8F, -8, 1}, {0x1F98, 0x1F9F, -8, 1}, {0x1FA8, 0x1FAF, -8, 1},
    {0x1FB8, 0x1FB9, -8, 1}, {0x1FBA, 0x1FBB, -74, 1}, {0x1FBC, 0x1FBC, -9, 1}, {0x1FC8, 0x1FCB, -86, 1},
    {0x1FCC, 0x1FCC, -9, 1}, {0x1FD8, 0x1FD9, -8, 1}, {0x1FDA, 0x1FDB, -100, 1}, {0x1FE8, 0x1FE9, -8, 1},
    {0x1FEA, 0x1FEB, -112, 1}, {0x1FEC, 0x1FEC, -7, 1}, {0x1FF8, 0x1FF9, -128, 1}, {0x1FFA, 0x1FFB, -126, 1},
    {0x1FFC, 0x1FFC, -9, 1}, {0x2126, 0x2126, -7517, 1}, {0x212A, 0x212A, -8383, 1},
    {0x212B, 0x212B, -8262, 1}, {0x2132, 0x2132, 28, 1}, {0x2160, 0x216F, 16, 1}, {0x2183, 0x2183, 1, 1},
    {0x24B6, 0x24CF, 26, 1}, {0x2C00, 0x2C2F, 48, 1}, {0x2C60, 0x2C60, 1, 1}, {0x2C62, 0x2C62, -10743, 1},
    {0x2C63, 0x2C63, -3814, 1}, {0x2C64, 0x2C64, -10727, 1}, {0x2C67, 0x2C6B, 1, 2},
    {0x2C6D, 0x2C6D, -10780, 1}, {0x2C6E, 0x2C6E, -10749, 1}, {0x2C6F, 0x2C6F, -10783, 1},
    {0x2C70, 0x2C70, -10782, 1}, {0x2C72, 0x2C72, 1, 1}, {0x2C75, 0x2C75, 1, 1}, {0x2C7E, 0x2C7F, -10815, 1},
    {0x2C80, 0x2CE2, 1, 2}, {0x2CEB, 0x2CED, 1, 2}, {0x2CF2, 0x2CF2, 1, 1}, {0xA640, 0xA66C, 1, 2},
    {0xA680, 0xA69A, 1, 2}, {0xA722, 0xA72E, 1, 2}, {0xA732, 0xA76E, 1, 2}, {0xA779, 0xA77B, 1, 2},
    {0xA77D, 0xA77D, -35332, 1}, {0xA77E, 0xA786, 1, 2}, {0xA78B, 0xA78B, 1, 1}, {0xA78D, 0xA78D, -42280, 1},
    {0xA790, 0xA792, 1, 2}, {0xA796, 0xA7A8, 1, 2}, {0xA7AA, 0xA7AA, -42308, 1}, {0xA7AB, 0xA7AB, -42319, 1},
    {0xA7AC, 0xA7AC, -42315, 1}, {0xA7AD, 0xA7AD, -42305, 1}, {0xA7AE, 0xA7AE, -42308, 1},
    {0xA7B0, 0xA7B0, -42258, 1}, {0xA7B1, 0xA7B1, -42282, 1}, {0xA7B2, 0xA7B2, -42261, 1},
    {0xA7B3, 0xA7B3, 928, 1}, {0xA7B4, 0xA7C2, 1, 2}, {0xA7C4, 0xA7C4, -48, 1}, {0xA7C5, 0xA7C5, -42307, 1},
    {0xA7C6, 0xA7C6, -35384, 1}, {0xA7C7, 0xA7C9, 1, 2}, {0xA7D0, 0xA7D0, 1, 1}, {0xA7D6, 0xA7D8, 1, 2},
    {0xA7F5, 0xA7F5, 1, 1}, {0xFF21, 0xFF3A, 32, 1}, {0x10400, 0x10427, 40, 1}, {0x104B0, 0x104D3, 40, 1},
    {0x10570, 0x1057A, 39, 1}, {0x1057C, 0x1058A, 39, 1}, {0x1058C, 0x10592, 39, 1},
    {0x10594, 0x10595, 39, 1}, {0x10C80, 0x10CB2, 64, 1}, {0x118A0, 0x118BF, 32, 1},
    {0x16E40, 0x16E5F, 32, 1}, {0x1E900, 0x1E921, 34, 1},
};

// The one code point whose full lower-case form is two code points.
constexpr char32_t capital_i_with_dot = 0x130;

char32_t lower_code_point(char32_t c) {
    auto it = std::upper_bound(std::begin(lower_runs), std::end(lower_runs), c,
                               [](char32_t value, const LowerRun& run) { return value < run.first; });
    if (it == std::begin(lower_runs)) return c;
    const LowerRun& run = *std::prev(it);
    if (c > run.last || (c - run.first) % static_cast<char32_t>(run.stride) != 0) return c;
    return static_cast<char32_t>(static_cast<int>(c) + run.delta);
}

// RFC 6901 lookup without exceptions; none when the pointer does not resolve.
const json* resolve_pointer(const json& root, std::string_view pointer) {
    const json* node = &root;
    while (!pointer.empty()) {
        if (pointer.front() != '/') return nullptr;
        pointer.remove_prefix(1);
        std::size_t end = pointer.find('/');
        std::string_view raw = pointer.substr(0, end);
        pointer = end == std::string_view::npos ? std::string_view() : pointer.substr(end);
        std::string token;
        for (std::size_t i = 0; i < raw.size(); ++i) {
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

std::string text_at(const json& item, std::string_view pointer) {
    const json* value = resolve_pointer(item, pointer);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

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
    for (T& item : items) keyed.emplace_back(lowercase_unicode(item.name), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items.clear();
    for (auto& [key, item] : keyed) items.push_back(std::move(item));
}

bool is_github(ServiceKind service) {
    return service == ServiceKind::GitHub || service == ServiceKind::GitHubEnterprise;
}

bool owner_used(const ListingKey& key) { return key.owner && key.include_orgs; }

bool response_has_more(ServiceKind service, const json& document, std::size_t item_count) {
    if (service == ServiceKind::Bitbucket) {
        if (!document.is_object()) return false;
        auto it = document.find("next");
        return it != document.end() && it->is_string();
    }
    if (service == ServiceKind::BitbucketServer) {
        auto last = bool_member(document, "isLastPage");
        return last && !*last;
    }
    return item_count >= repo_page_size;
}

}  // namespace

std::string lowercase_unicode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        char32_t c = decode_code_point(text, i, length);
        i += length;
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        } else if (c == capital_i_with_dot) {
            out += "i\xCC\x87";
        } else {
            append_utf8(out, lower_code_point(c));
        }
    }
    return out;
}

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
    mix(key.owner ? 1 : 0);
    if (key.owner) {
        mix(text(key.owner->id));
        mix(text(key.owner->name));
    }
    return h;
}

bool is_valid_public_user_name(std::string_view name) {
    if (name.empty() || name.size() > 39 || name.front() == '-') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::string workspace_page_path(std::string_view workspace_id, std::uint32_t page) {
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
        case ServiceKind::Bitbucket: return with_owner ? workspace_page_path(key.owner->id, page) : std::string();
        case ServiceKind::BitbucketServer: {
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
        if (!document) return make_error(document.error());
        const json* items = response_items(*document);
        if (!items) return make_error(unexpected_response_error());
        result.has_more |= response_has_more(account.service, *document, items->size());
        std::vector<RemoteRepo> repos;
        for (const json& item : *items)
            if (auto repo = map_remote_repo(account.service, item)) repos.push_back(std::move(*repo));
        sort_by_lower_name(repos);
        std::move(repos.begin(), repos.end(), std::back_inserter(result.repos));
    }
    return result;
}

Result<std::vector<RepoOwner>> list_repo_owners(const Account& account, const std::string& token) {
    if (account.auth == AuthKind::Public) return std::vector<RepoOwner>{};
    auto document = hosting_api_get(account, token, owner_list_path(account.service));
    if (!document) return make_error(document.error());
    std::vector<RepoOwner> owners;
    if (const json* items = response_items(*document))
        for (const json& item : *items)
            if (auto owner = map_repo_owner(account.service, item)) owners.push_back(std::move(*owner));
    sort_by_lower_name(owners);
    return owners;
}

std::string find_clone_link(const json& item, const std::vector<std::string>& names) {
    const json* links = resolve_pointer(item, "/links/clone");
    if (!links || !links->is_array()) return {};
    for (const json& entry : *links) {
        std::string name = text_at(entry, "/name");
        if (std::find(names.begin(), names.end(), name) != names.end()) return text_at(entry, "/href");
    }
    return {};
}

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
            repo.clone_url = find_clone_link(item, {"https", "http"});
            repo.ssh_url = find_clone_link(item, {"ssh"});
            repo.web_url = text_at(item, "/links/self/0/href");
            repo.is_private = !bool_member(item, "public").value_or(false);
            break;
    }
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
            if (owner.id.empty()) owner.id = text_at(item, "/slug");
            owner.name = owner.id;
            break;
        case ServiceKind::BitbucketServer:
            owner.id = text_at(item, "/key");
            owner.name = text_at(item, "/name");
            break;
    }
    if (owner.id.empty()) return std::nullopt;
    return owner;
}

}  // namespace quorvane
