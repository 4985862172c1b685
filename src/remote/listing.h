#pragma once
// Listing the repositories an account can clone, page by page, and the owners (organisations,
// groups, workspaces, projects) that narrow the list; the mapping of each service's JSON onto
// the common records. Both listings block on hosting requests and run on worker threads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "remote/account.h"
#include "base/result.h"

namespace quorvane {

// An organisation, group, workspace or project: `id` goes into request paths, `name` is shown.
struct RepoOwner {
    std::string id;
    std::string name;

    bool operator==(const RepoOwner&) const = default;
};

// One page of a listing.
struct RepoPage {
    std::vector<RemoteRepo> repos;
    bool has_more = false;
};

// What one listing shows; the owner is used only with `include_orgs` set.
struct ListingKey {
    AccountKey account_key;
    std::optional<RepoOwner> owner;
    bool include_orgs = false;
};

bool listing_key_eq(const ListingKey& a, const ListingKey& b);
inline bool operator==(const ListingKey& a, const ListingKey& b) { return listing_key_eq(a, b); }

struct ListingKeyHash {
    std::size_t operator()(const ListingKey& key) const;
};

inline constexpr unsigned repo_page_size = 100;

// Page numbers start at 1.
Result<RepoPage> list_remote_repos(const Account& account, const std::string& token, const ListingKey& key,
                                   std::uint32_t page);
Result<std::vector<RepoOwner>> list_repo_owners(const Account& account, const std::string& token);

// The request paths of one page; a Bitbucket page without an owner has one per workspace and is
// built by list_remote_repos from the owner list.
std::string repo_page_path(const Account& account, const ListingKey& key, std::uint32_t page);
std::string workspace_page_path(std::string_view workspace_id, std::uint32_t page);
std::string owner_list_path(ServiceKind service);

// One listing response read into a page, its repositories sorted by name; fails when the
// response holds no list of items.
Result<RepoPage> read_repo_page(ServiceKind service, const nlohmann::json& document);
// The owners of an owner-list response, sorted by name; none when it holds no list of items.
std::vector<RepoOwner> read_owner_list(ServiceKind service, const nlohmann::json& document);

std::optional<RemoteRepo> map_remote_repo(ServiceKind service, const nlohmann::json& item);
std::optional<RepoOwner> map_repo_owner(ServiceKind service, const nlohmann::json& item);
// The "href" of the first entry of "/links/clone" whose "name" is one of `names`; else empty.
std::string find_clone_link(const nlohmann::json& item, const std::vector<std::string>& names);

// 1 to 39 ASCII letters, digits and "-", not beginning with "-".
bool is_valid_public_user_name(std::string_view name);

}  // namespace quorvane
