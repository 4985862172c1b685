/*
 * Starts hosting requests on worker threads and gathers their answers into a cache keyed by
 * listing and by account. A job carries copies of the account, the cached token and, for a page,
 * the key and page number, so the worker body works without touching the cache. Its result travels
 * back through a channel, and the take functions move it into the cache on some later call. An
 * entry is made when a request is first started, and its presence is what keeps later calls from
 * starting the same request again.
 */
#include "remote/listing_cache.h"

#include <thread>

#include "platform/workers.h"
#include "remote/token_store.h"

namespace quorvane {

namespace {

// Finding nothing is no error: the job then starts without a token, and its worker looks in the
// credential store.
std::optional<std::string> cached_token(const RemoteListingCache& cache, const AccountKey& key) {
    auto it = cache.tokens.find(key);
    if (it == cache.tokens.end()) return std::nullopt;
    return it->second;
}

std::string thread_start_error(const std::string& why) { return "Não foi possível iniciar a consulta: " + why; }

}  // namespace

void repo_page_request_thread(Account account, std::optional<std::string> token, ListingKey key,
                              std::uint32_t page, Sender<RepoPageMessage> sender, FrameRequest request_frame) {
    // Resolving can run a git process and wait for it, so it belongs on this thread; a failure is
    // sent on as the page's error.
    auto resolved = resolve_account_token(account, token);
    RepoPageMessage message = resolved ? list_remote_repos(account, *resolved, key, page)
                                       : RepoPageMessage(make_error(resolved.error()));
    (void)sender.send(std::move(message));
    // Asked for after the send, so that the new frame can already find the answer in the channel.
    if (request_frame) request_frame();
}

void owners_request_thread(Account account, std::optional<std::string> token, Sender<OwnersMessage> sender,
                           FrameRequest request_frame) {
    auto resolved = resolve_account_token(account, token);
    OwnersMessage message =
        resolved ? list_repo_owners(account, *resolved) : OwnersMessage(make_error(resolved.error()));
    (void)sender.send(std::move(message));
    if (request_frame) request_frame();
}

void start_repo_page_job(const FrameRequest& request_frame, RepoListing& listing, const Account& account,
                         const std::optional<std::string>& token, const ListingKey& key) {
    // Clears the error of an earlier try. `listing.page` advances only when a page arrives, so a
    // failed page 3 is asked for again as page 3.
    listing.error.reset();
    auto [sender, receiver] = make_channel<RepoPageMessage>();
    auto started = platform::start_worker(
        [account, token, key, page = listing.page, sender = std::move(sender), request_frame]() mutable {
            repo_page_request_thread(account, token, key, page, std::move(sender), request_frame);
        });
    if (!started) {
        listing.job.reset();
        listing.error = thread_start_error(started.error());
        return;
    }
    // Replacing the receiver cuts off any earlier job: its answer can no longer reach this
    // listing.
    listing.job = std::move(receiver);
}

const RepoListing& open_repo_listing(RemoteListingCache& cache, const FrameRequest& request_frame,
                                     const Account& account, const ListingKey& key) {
    auto it = cache.listings.find(key);
    if (it == cache.listings.end()) {
        // The entry goes in before the job starts. If the thread cannot start, the entry stays
        // with its error, and repeated calls do not try a new thread each time.
        it = cache.listings.emplace(key, RepoListing{}).first;
        start_repo_page_job(request_frame, it->second, account, cached_token(cache, key.account_key), key);
    }
    take_page_answer(it->second);
    return it->second;
}

void take_page_answer(RepoListing& listing) {
    if (listing.job) {
        // The message is looked for before the disconnect, because a worker that has finished has
        // sent its answer and dropped its sender as well.
        if (auto message = listing.job->try_receive()) {
            listing.job.reset();
            if (message->ok()) {
                RepoPage& page = message->value();
                // Pages add up: 100 repositories from page 1 and 40 from page 2 leave 140 here,
                // with `page` at 3.
                listing.repos.insert(listing.repos.end(), std::make_move_iterator(page.repos.begin()),
                                     std::make_move_iterator(page.repos.end()));
                listing.has_more = page.has_more;
                ++listing.page;
            } else {
                listing.error = message->error();
            }
        } else if (listing.job->disconnected()) {
            // The worker ended without an answer; dropping the job lets the listing stop counting
            // as loading.
            listing.job.reset();
        }
    }
}

void take_listing_answers(RemoteListingCache& cache) {
    for (auto& [key, listing] : cache.listings) take_page_answer(listing);
    for (auto& [key, owners] : cache.owner_lists) take_owners_answer(owners);
}

void take_owners_answer(OwnerList& owners) {
    // The assignment destroys the pending alternative with its receiver, so `pending` must not be
    // used after it. The answer was moved into a local first.
    if (auto* pending = std::get_if<OwnerListPending>(&owners))
        if (auto message = pending->job.try_receive()) owners = std::move(*message);
}

void request_repo_page(RemoteListingCache& cache, const FrameRequest& request_frame, const Account& account,
                       const ListingKey& key) {
    if (cache.listings.count(key))
        load_next_repo_page(cache, request_frame, account, key);
    else
        (void)open_repo_listing(cache, request_frame, account, key);
}

void load_next_repo_page(RemoteListingCache& cache, const FrameRequest& request_frame, const Account& account,
                         const ListingKey& key) {
    auto it = cache.listings.find(key);
    // A running job blocks a second one, which would fetch the same page and append it twice.
    if (it == cache.listings.end() || it->second.job || !it->second.has_more) return;
    start_repo_page_job(request_frame, it->second, account, cached_token(cache, key.account_key), key);
}

void cancel_repo_listing(RemoteListingCache& cache, const ListingKey& key) {
    auto it = cache.listings.find(key);
    // The worker runs on to its end, but its answer has nowhere to go.
    if (it != cache.listings.end()) it->second.job.reset();
}

void clear_account_listings(RemoteListingCache& cache, const AccountKey& account_key) {
    // Matches on the account alone, whatever the owner filter or organisations switch; running
    // jobs lose their receivers with the entries.
    std::erase_if(cache.listings, [&](const auto& entry) { return entry.first.account_key == account_key; });
    cache.owner_lists.erase(account_key);
}

void forget_account_listings(RemoteListingCache& cache, const AccountKey& account_key) {
    clear_account_listings(cache, account_key);
    cache.tokens.erase(account_key);
}

void cache_account_token(RemoteListingCache& cache, const Account& account, const std::string& token) {
    cache.tokens[format_account_key(account)] = token;
}

std::optional<OwnersMessage> start_owners_job(RemoteListingCache& cache, const FrameRequest& request_frame,
                                              const Account& account) {
    AccountKey key = format_account_key(account);
    // An entry of either kind, even a stored error, stops a new request until
    // clear_account_listings removes it.
    auto it = cache.owner_lists.find(key);
    if (it == cache.owner_lists.end()) {
        auto [sender, receiver] = make_channel<OwnersMessage>();
        auto started = platform::start_worker([account, token = cached_token(cache, key), sender = std::move(sender),
                                               request_frame]() mutable {
            owners_request_thread(account, token, std::move(sender), request_frame);
        });
        if (started)
            it = cache.owner_lists.emplace(key, OwnerListPending{std::move(receiver)}).first;
        else
            it = cache.owner_lists.emplace(key, OwnersMessage(make_error(thread_start_error(started.error())))).first;
    }
    take_owners_answer(it->second);
    if (std::holds_alternative<OwnerListPending>(it->second)) return std::nullopt;
    // Returns a copy, so the list stays cached for the next call.
    return std::get<OwnersMessage>(it->second);
}

}  // namespace quorvane
