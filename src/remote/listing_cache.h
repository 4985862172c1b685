#pragma once
// What the hosting services already answered and what is still being fetched, kept for the whole
// run (never written to disk): the accounts' tokens of this run, one listing per account, owner
// filter and organisations switch, and each account's owner list. Page and owner jobs run on
// threads of their own; each sends one result and then asks for a new frame. Everything here is
// called on the window's thread and never waits: the interface reads the cache, the program's
// dispatcher starts its jobs and takes their answers.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "remote/account.h"
#include "remote/listing.h"
#include "base/result.h"

namespace quorvane {

using RepoPageMessage = Result<RepoPage>;
using OwnersMessage = Result<std::vector<RepoOwner>>;

// Asks the GUI toolkit for a new frame; called by workers after they send.
using FrameRequest = std::function<void()>;

struct RepoListing {
    std::optional<Receiver<RepoPageMessage>> job;  // the running page job
    std::vector<RemoteRepo> repos;                 // pages appended in arrival order
    std::optional<std::string> error;              // of the last page job
    std::uint32_t page = 1;                        // the next page to request
    bool has_more = false;

    bool loading() const { return job.has_value(); }
};

struct OwnerListPending {
    Receiver<OwnersMessage> job;
};
using OwnerList = std::variant<OwnerListPending, OwnersMessage>;

struct RemoteListingCache {
    std::map<AccountKey, std::string> tokens;
    std::unordered_map<ListingKey, RepoListing, ListingKeyHash> listings;
    std::map<AccountKey, OwnerList> owner_lists;
};

// Creates and starts the listing when it is missing, takes a finished result, and returns it.
const RepoListing& open_repo_listing(RemoteListingCache& cache, const FrameRequest& request_frame,
                                     const Account& account, const ListingKey& key);
// The listing's first page when it is missing, else its next page (load_next_repo_page).
void request_repo_page(RemoteListingCache& cache, const FrameRequest& request_frame, const Account& account,
                       const ListingKey& key);
// Starts the next page of an idle listing that has one.
void load_next_repo_page(RemoteListingCache& cache, const FrameRequest& request_frame, const Account& account,
                         const ListingKey& key);
// Stops waiting for the running page job; what was received stays.
void cancel_repo_listing(RemoteListingCache& cache, const ListingKey& key);
// Drops the listings and the owner list of one account, keeping its token.
void clear_account_listings(RemoteListingCache& cache, const AccountKey& account_key);
// Drops the token, the listings and the owner list of one account.
void forget_account_listings(RemoteListingCache& cache, const AccountKey& account_key);
void cache_account_token(RemoteListingCache& cache, const Account& account, const std::string& token);

// Takes the answers that arrived: pages appended, owner lists ready.
void take_listing_answers(RemoteListingCache& cache);
void take_page_answer(RepoListing& listing);
void take_owners_answer(OwnerList& owners);

// Starts the account's owner request once; its result once it is ready, none while pending.
std::optional<OwnersMessage> start_owners_job(RemoteListingCache& cache, const FrameRequest& request_frame,
                                              const Account& account);
// Starts a page job for the listing's `page`, replacing any earlier job.
void start_repo_page_job(const FrameRequest& request_frame, RepoListing& listing, const Account& account,
                         const std::optional<std::string>& token, const ListingKey& key);

// The worker bodies.
void repo_page_request_thread(Account account, std::optional<std::string> token, ListingKey key,
                              std::uint32_t page, Sender<RepoPageMessage> sender, FrameRequest request_frame);
void owners_request_thread(Account account, std::optional<std::string> token, Sender<OwnersMessage> sender,
                           FrameRequest request_frame);

}  // namespace quorvane
