/*
 * Exercises the cache of repository listings and owner lists with a scripted curl and credential
 * helper. The calls do not block: one call starts a job, the test waits until the workers have
 * asked for enough frames, and a later call shows the result. The recorded URLs then prove how
 * many requests were really made, which is how the tests tell a cached answer from a new one.
 * Frame and URL counts run on through a whole test, so each step expects the total so far.
 */
#include "remote/listing_cache.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "remote/credential_helper.h"
#include "remote/fake_curl.h"

using namespace quorvane;
using json = nlohmann::json;
using quorvane::testing::FakeCurl;
using quorvane::testing::FrameCounter;
using quorvane::testing::ScriptedHelper;

namespace {

// Expected from both the listing and the owner job when no token is cached and the credential
// helper has no password.
const std::string no_store_error = "A senha desta conta não está no cofre. Edite a conta e informe o token de novo.";

// Numbers start at 1000 so that each name has four digits and sorting by name keeps the order:
// "a1000" to "a1099" for a count of 100. That count is a full GitHub page, which makes the listing
// expect another one.
json repos_named(const std::string& prefix, int count) {
    json items = json::array();
    for (int i = 0; i < count; ++i) {
        std::string name = prefix + std::to_string(1000 + i);
        items.push_back({{"name", name}, {"clone_url", "https://github.com/ana/" + name + ".git"}});
    }
    return items;
}

// One GitHub token account with a stand-in curl and credential helper, and the cache under test.
class ListingCacheTest : public ::testing::Test {
protected:
    Account account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"};
    // The plain choice: no owner and organisations off. Tests that need another choice build their
    // own key with the same account_key.
    ListingKey key{format_account_key(account), std::nullopt, false};
    FakeCurl curl;
    ScriptedHelper helper;
    FrameCounter frames;
    RemoteListingCache cache;

    // Built with the library's own path functions, so these tests stay valid when a query
    // parameter changes; the exact paths are checked in the listing tests.
    std::string page_url(std::uint32_t page, const ListingKey& k) const {
        return api_base_url(account.service, account.url) + repo_page_path(account, k, page);
    }
    std::string page_url(std::uint32_t page) const { return page_url(page, key); }
    std::string owners_url() const { return api_base_url(account.service, account.url) + owner_list_path(account.service); }

    // Opens the listing, waits for `frames_expected` worker frames, and opens it again.
    const RepoListing& settle(int frames_expected, const ListingKey& k) {
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void. The number is the total since the test began, so a second job is awaited with 2,
        // not 1.
        EXPECT_TRUE(frames.wait_for(frames_expected));
        return open_repo_listing(cache, frames.request(), account, k);
    }
    const RepoListing& settle(int frames_expected) { return settle(frames_expected, key); }
};

}  // namespace

// Follows a listing over two pages. The first holds 100 items and so promises more, the second
// holds one and ends the listing.
TEST_F(ListingCacheTest, PagesArriveInOrderAndLaterFramesOnlyLook) {
    cache_account_token(cache, account, "tok");
    curl.respond(page_url(1), repos_named("a", 100).dump());
    curl.respond(page_url(2), repos_named("b", 1).dump());

    const RepoListing& first = open_repo_listing(cache, frames.request(), account, key);
    // The call returns before the answer is there, and the entry it hands back is marked as
    // loading.
    EXPECT_TRUE(first.loading());
    const RepoListing& listing = settle(1);
    EXPECT_FALSE(listing.loading());
    EXPECT_EQ(listing.repos.size(), 100u);
    EXPECT_TRUE(listing.has_more);
    // page is the number to ask for next, not the last one received.
    EXPECT_EQ(listing.page, 2u);
    open_repo_listing(cache, frames.request(), account, key);
    // The extra open above found the entry and started no second request.
    EXPECT_EQ(curl.urls().size(), 1u);

    load_next_repo_page(cache, frames.request(), account, key);
    // The reference from the first settle still shows the current state, so the checks below go on
    // using it.
    EXPECT_TRUE(listing.loading());
    load_next_repo_page(cache, frames.request(), account, key);  // one job per listing
    settle(2);
    EXPECT_EQ(listing.repos.size(), 101u);
    EXPECT_EQ(listing.repos.back().name, "b1000");
    EXPECT_FALSE(listing.has_more);
    // The number moves on after the last page too; has_more is what stops further loading, as the
    // next call shows.
    EXPECT_EQ(listing.page, 3u);
    load_next_repo_page(cache, frames.request(), account, key);
    EXPECT_FALSE(listing.loading());

    EXPECT_EQ(curl.urls(), (std::vector<std::string>{page_url(1), page_url(2)}));
    // The token reaches curl as a config line in its input, so this is the whole text expected
    // there.
    EXPECT_EQ(curl.input(page_url(1)), "header = \"Authorization: Bearer tok\"\n");
    EXPECT_TRUE(helper.calls().empty()) << "a cached token needs no credential store";
}

// A failed later page must not cost the user the repositories already loaded, nor skip a page on
// the next attempt.
TEST_F(ListingCacheTest, ErrorOnALaterPageKeepsEarlierPagesAndAsksForTheSamePageAgain) {
    cache_account_token(cache, account, "tok");
    curl.respond(page_url(1), repos_named("a", 100).dump());
    curl.respond(page_url(2), "{}", 500);
    open_repo_listing(cache, frames.request(), account, key);
    settle(1);
    load_next_repo_page(cache, frames.request(), account, key);
    const RepoListing& listing = settle(2);
    EXPECT_EQ(listing.error, "O GitHub respondeu com o erro 500.");
    EXPECT_EQ(listing.repos.size(), 100u);
    // The failure leaves page at 2 and has_more on, which is what makes the next load repeat the
    // same request.
    EXPECT_EQ(listing.page, 2u);
    EXPECT_TRUE(listing.has_more);

    curl.respond(page_url(2), repos_named("b", 3).dump());
    load_next_repo_page(cache, frames.request(), account, key);
    EXPECT_FALSE(listing.error) << "a new job clears the error";
    settle(3);
    // 100 from the first page and 3 from the repeated second one; nothing was added by the failed
    // attempt.
    EXPECT_EQ(listing.repos.size(), 103u);
    EXPECT_EQ(curl.urls(), (std::vector<std::string>{page_url(1), page_url(2), page_url(2)}));
}

// An entry that has failed or been cancelled still counts as opened. Otherwise opening it on each
// frame would send the same request again and again.
TEST_F(ListingCacheTest, FailedOrCancelledFirstPageStaysIdleUntilCleared) {
    cache_account_token(cache, account, "tok");
    curl.respond(page_url(1), "{}", 404);
    open_repo_listing(cache, frames.request(), account, key);
    const RepoListing& failed = settle(1);
    EXPECT_EQ(failed.error, "O GitHub não encontrou o que foi pedido.");
    EXPECT_TRUE(failed.repos.empty());
    EXPECT_FALSE(failed.has_more);
    // has_more is false after a failed first page, so asking for the next page starts nothing
    // either.
    load_next_repo_page(cache, frames.request(), account, key);
    EXPECT_FALSE(failed.loading());

    // Cancel: the worker finishes on its own and its page is dropped.
    clear_account_listings(cache, key.account_key);
    curl.respond(page_url(1), repos_named("a", 100).dump());
    // Holding curl back makes sure the cancel comes before the answer; without it the worker could
    // finish first and the listing would be filled.
    curl.hold();
    EXPECT_TRUE(open_repo_listing(cache, frames.request(), account, key).loading());
    cancel_repo_listing(cache, key);
    curl.release();
    // The cancelled worker still asks for its frame, so the total is 2. The open inside settle
    // finds the idle entry and leaves it alone.
    const RepoListing& cancelled = settle(2);
    EXPECT_FALSE(cancelled.loading());
    EXPECT_TRUE(cancelled.repos.empty());
    EXPECT_FALSE(cancelled.error);
    EXPECT_EQ(cancelled.page, 1u);
    // One request for the failure and one for the cancelled job, which had gone out although its
    // page was dropped.
    EXPECT_EQ(curl.urls().size(), 2u);

    // Only a refresh starts it again, at page 1.
    clear_account_listings(cache, key.account_key);
    open_repo_listing(cache, frames.request(), account, key);
    EXPECT_EQ(settle(3).repos.size(), 100u);
    // The failed, the cancelled and the refreshed job each asked for page 1.
    EXPECT_EQ(curl.urls(), (std::vector<std::string>{page_url(1), page_url(1), page_url(1)}));
    EXPECT_EQ(cache.tokens.count(key.account_key), 1u) << "a refresh keeps the token";
}

// The three keys share an account and differ only in the switch and the owner. Each answer has its
// own size, 2, 3 or 4, so a result stored under the wrong key would show.
TEST_F(ListingCacheTest, EachOwnerChoiceKeepsItsOwnListing) {
    cache_account_token(cache, account, "tok");
    ListingKey orgs{key.account_key, std::nullopt, true};
    ListingKey acme{key.account_key, RepoOwner{"acme", "acme"}, true};
    curl.respond(page_url(1), repos_named("own", 2).dump());
    curl.respond(page_url(1, orgs), repos_named("org", 3).dump());
    curl.respond(page_url(1, acme), repos_named("acme", 4).dump());
    open_repo_listing(cache, frames.request(), account, key);
    open_repo_listing(cache, frames.request(), account, orgs);
    open_repo_listing(cache, frames.request(), account, acme);
    // The jobs may finish in any order, so all three are awaited before one is read.
    ASSERT_TRUE(frames.wait_for(3));
    EXPECT_EQ(open_repo_listing(cache, frames.request(), account, acme).repos.size(), 4u);
    EXPECT_EQ(open_repo_listing(cache, frames.request(), account, orgs).repos.size(), 3u);
    EXPECT_EQ(open_repo_listing(cache, frames.request(), account, key).repos.size(), 2u);
    EXPECT_EQ(curl.urls().size(), 3u);
}

// Covers both kinds of job, since each has to look up the token on its own when the cache has
// none.
TEST_F(ListingCacheTest, WithoutACachedTokenEveryJobAsksTheCredentialStore) {
    helper.answer("password=stored\n");
    curl.respond(page_url(1), "[]");
    curl.respond(owners_url(), R"([{"login":"acme"}])");
    open_repo_listing(cache, frames.request(), account, key);
    // An empty result means the list is still on its way; it is not an error and not an empty
    // list.
    EXPECT_FALSE(start_owners_job(cache, frames.request(), account));
    ASSERT_TRUE(frames.wait_for(2));
    EXPECT_TRUE(open_repo_listing(cache, frames.request(), account, key).repos.empty());
    auto owners = start_owners_job(cache, frames.request(), account);
    // Two layers: the optional tells whether the job is done, the result inside it whether it
    // succeeded.
    ASSERT_TRUE(owners && owners->ok());
    EXPECT_EQ(**owners, (std::vector<RepoOwner>{{"acme", "acme"}}));
    // One lookup per job. The token found by one is not kept in the cache for the other.
    EXPECT_EQ(helper.calls(), (std::vector<std::string>{"get", "get"}));
    EXPECT_EQ(curl.input(page_url(1)), "header = \"Authorization: Bearer stored\"\n");
    EXPECT_EQ(curl.input(owners_url()), "header = \"Authorization: Bearer stored\"\n");

    // Nothing stored: the jobs fail before any request.
    ScriptedHelper empty_store;
    // Drops the listing and the owner list, so that both calls below start new jobs.
    clear_account_listings(cache, key.account_key);
    open_repo_listing(cache, frames.request(), account, key);
    start_owners_job(cache, frames.request(), account);
    // Two frames from the first round and two from the failing jobs.
    ASSERT_TRUE(frames.wait_for(4));
    EXPECT_EQ(open_repo_listing(cache, frames.request(), account, key).error, no_store_error);
    EXPECT_EQ(start_owners_job(cache, frames.request(), account)->error(), no_store_error);
    // Still the two requests of the first round.
    EXPECT_EQ(curl.urls().size(), 2u);
}

// The owner job follows the same rule as a listing: a failure is remembered and handed out on each
// call until the account is cleared.
TEST_F(ListingCacheTest, OwnerListIsRequestedOnceAndAFailureStaysUntilCleared) {
    cache_account_token(cache, account, "tok");
    curl.respond(owners_url(), "{}", 403);
    EXPECT_FALSE(start_owners_job(cache, frames.request(), account));
    ASSERT_TRUE(frames.wait_for(1));
    const std::string denied = "O GitHub negou o acesso (permissão do token ou limite de consultas).";
    EXPECT_EQ(start_owners_job(cache, frames.request(), account)->error(), denied);
    EXPECT_EQ(start_owners_job(cache, frames.request(), account)->error(), denied);
    // Neither of the two later calls sent another request.
    EXPECT_EQ(curl.urls().size(), 1u);

    curl.respond(owners_url(), R"([{"login":"b"},{"login":"A"}])");
    clear_account_listings(cache, key.account_key);
    EXPECT_FALSE(start_owners_job(cache, frames.request(), account));
    ASSERT_TRUE(frames.wait_for(2));
    // Sent as b, A and returned sorted by name.
    EXPECT_EQ(start_owners_job(cache, frames.request(), account)->value(),
              (std::vector<RepoOwner>{{"A", "A"}, {"b", "b"}}));
    EXPECT_EQ(curl.urls().size(), 2u);
}

// Forgetting goes further than clearing, which keeps the token. A second account is there to show
// that nothing outside the given account key is touched.
TEST_F(ListingCacheTest, ForgettingAnAccountDropsItsTokenAndEntriesOnly) {
    Account other{ServiceKind::GitLab, "https://gitlab.com/", false, AuthKind::Token, "bob"};
    ListingKey other_key{format_account_key(other), std::nullopt, false};
    cache_account_token(cache, account, "first");
    cache_account_token(cache, account, "second");
    cache_account_token(cache, other, "other");
    // Caching a token again replaces the earlier one.
    EXPECT_EQ(cache.tokens.at(key.account_key), "second");
    curl.respond(page_url(1), "[]");
    curl.respond(api_base_url(other.service, other.url) + repo_page_path(other, other_key, 1), "[]");
    open_repo_listing(cache, frames.request(), account, key);
    open_repo_listing(cache, frames.request(), other, other_key);
    // Both jobs are done before the account is forgotten, so no result can arrive during the
    // checks below.
    ASSERT_TRUE(frames.wait_for(2));

    forget_account_listings(cache, key.account_key);
    EXPECT_EQ(cache.tokens.count(key.account_key), 0u);
    EXPECT_EQ(cache.listings.count(key), 0u);
    EXPECT_EQ(cache.tokens.at(other_key.account_key), "other");
    EXPECT_EQ(cache.listings.count(other_key), 1u);
}
