/*
 * Checks how repository and owner listings are requested and read for each hosting service. The
 * first tests feed single JSON items to the mapping functions and compare request paths as text.
 * The later ones run whole listings through a scripted curl, from the URL to the sorted result,
 * including paging, errors and the Bitbucket case that needs several requests. Most tests are
 * tables of cases, so a new service rule usually means a new row. Expected error texts are the
 * Portuguese ones shown to the user.
 */
#include "remote/listing.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "remote/fake_curl.h"

using namespace quorvane;
using json = nlohmann::json;
using quorvane::testing::FakeCurl;

namespace {

// Services with a fixed web address get that one; the self-hosted ones have none and get an
// example server. The default is a token account, so a test names only what it needs to differ.
Account account_of(ServiceKind service, AuthKind auth = AuthKind::Token, std::string username = "ana") {
    std::string url = fixed_web_base(service) ? std::string(*fixed_web_base(service)) : "https://git.example.com/";
    return {service, url, false, auth, std::move(username)};
}

// Takes the account key from the account itself, so key and account cannot disagree in a test.
ListingKey key_of(const Account& account, std::optional<RepoOwner> owner = std::nullopt, bool orgs = false) {
    return {format_account_key(account), std::move(owner), orgs};
}

// Keeps the order of the page, so comparing the names checks the sorting as well as the content.
std::vector<std::string> names_of(const std::vector<RemoteRepo>& repos) {
    std::vector<std::string> names;
    for (const RemoteRepo& r : repos) names.push_back(r.name);
    return names;
}

// The https clone_url is what gets an item listed at all; an item without one is left out of the
// page.
json github_item(const std::string& name) {
    return {{"name", name},
            {"full_name", "ana/" + name},
            {"clone_url", "https://github.com/ana/" + name + ".git"},
            {"html_url", "https://github.com/ana/" + name}};
}

// The additional pair of braces around the clone entry makes it an array with one object. A bare
// object there would not be read as a list of links.
json bitbucket_item(const std::string& name) {
    return {{"name", name}, {"links", {{"clone", {{{"name", "https"}, {"href", "https://bitbucket.org/w/" + name}}}}}}};
}

}  // namespace

TEST(Listing, MapsTheRepositoriesOfEachService) {
    struct Case {
        ServiceKind service;
        json item;
        // Empty when the item must be left out of the listing.
        std::optional<RemoteRepo> expected;
    };
    // Defaults differ by service. GitHub counts a repository as private only on a true "private",
    // while GitLab counts everything but "public" as private, also a missing visibility. Bitbucket
    // Server builds the full name from project key and slug, so with both missing "/" remains. Its
    // link named "http" is accepted as long as the address itself is https.
    const std::vector<Case> cases = {
        {ServiceKind::GitHub,
         json::parse(R"({"name":"app","full_name":"ana/app","description":"An app","clone_url":"https://github.com/ana/app.git",
                        "ssh_url":"git@github.com:ana/app.git","html_url":"https://github.com/ana/app","private":true})"),
         RemoteRepo{"app", "ana/app", "An app", "https://github.com/ana/app.git", "git@github.com:ana/app.git",
                    "https://github.com/ana/app", true}},
        // A description of null and a "private" that is not a bool read as empty and false.
        {ServiceKind::GitHubEnterprise,
         json::parse(R"({"name":"x","description":null,"clone_url":"https://ghe/x.git","private":"yes"})"),
         RemoteRepo{"x", "", "", "https://ghe/x.git", "", "", false}},
        {ServiceKind::GitLab,
         json::parse(R"({"name":"lib","path_with_namespace":"g/sub/lib","http_url_to_repo":"https://gitlab.com/g/sub/lib.git",
                        "ssh_url_to_repo":"git@gitlab.com:g/sub/lib.git","web_url":"https://gitlab.com/g/sub/lib","visibility":"public"})"),
         RemoteRepo{"lib", "g/sub/lib", "", "https://gitlab.com/g/sub/lib.git", "git@gitlab.com:g/sub/lib.git",
                    "https://gitlab.com/g/sub/lib", false}},
        {ServiceKind::GitLabServer, json::parse(R"({"name":"i","http_url_to_repo":"https://gl/i.git","visibility":"internal"})"),
         RemoteRepo{"i", "", "", "https://gl/i.git", "", "", true}},
        {ServiceKind::GitLabServer, json::parse(R"({"name":"m","http_url_to_repo":"https://gl/m.git"})"),
         RemoteRepo{"m", "", "", "https://gl/m.git", "", "", true}},
        {ServiceKind::Bitbucket,
         json::parse(R"({"name":"web","full_name":"team/web","is_private":true,"links":{"html":{"href":"https://bitbucket.org/team/web"},
                        "clone":[{"name":"ssh","href":"git@bitbucket.org:team/web.git"},{"name":"https","href":"https://ana@bitbucket.org/team/web.git"}]}})"),
         RemoteRepo{"web", "team/web", "", "https://ana@bitbucket.org/team/web.git", "git@bitbucket.org:team/web.git",
                    "https://bitbucket.org/team/web", true}},
        {ServiceKind::BitbucketServer,
         json::parse(R"({"name":"Core","slug":"core","project":{"key":"PRJ"},"public":true,
                        "links":{"self":[{"href":"https://bbs/projects/PRJ/repos/core/browse"}],
                        "clone":[{"name":"http","href":"https://bbs/scm/prj/core.git"},{"name":"ssh","href":"ssh://git@bbs:7999/prj/core.git"}]}})"),
         RemoteRepo{"Core", "PRJ/core", "", "https://bbs/scm/prj/core.git", "ssh://git@bbs:7999/prj/core.git",
                    "https://bbs/projects/PRJ/repos/core/browse", false}},
        // Without a bool "public" a Bitbucket Server repository counts as private.
        {ServiceKind::BitbucketServer, json::parse(R"({"name":"p","links":{"clone":[{"name":"https","href":"https://bbs/p.git"}]}})"),
         RemoteRepo{"p", "/", "", "https://bbs/p.git", "", "", true}},
        // Only repositories with an https clone address are listed.
        {ServiceKind::BitbucketServer,
         json::parse(R"({"name":"plain","links":{"clone":[{"name":"http","href":"http://bbs/plain.git"}]}})"), std::nullopt},
        {ServiceKind::Bitbucket, json::parse(R"({"name":"s","links":{"clone":[{"name":"ssh","href":"git@b:s.git"}]}})"),
         std::nullopt},
        {ServiceKind::GitHub, json::parse(R"({"name":"n","ssh_url":"git@github.com:a/n.git"})"), std::nullopt},
        {ServiceKind::GitHub, json::parse(R"({"name":"n","clone_url":"git://github.com/a/n.git"})"), std::nullopt},
        {ServiceKind::GitLab, json::parse(R"("not an object")"), std::nullopt},
    };
    // The item is printed on failure, since the table rows have no names.
    for (const Case& c : cases) EXPECT_EQ(map_remote_repo(c.service, c.item), c.expected) << c.item.dump();
}

// The order of the item's links decides, not the order of the names asked for.
TEST(Listing, FindsTheFirstMatchingCloneLink) {
    json item = json::parse(R"({"links":{"clone":[{"name":"ssh","href":"s"},{"name":"http","href":"h1"},
                                                  {"name":"https","href":"h2"},{"name":"https","href":"h3"}]}})");
    // "http" is asked for last but stands before both https links in the item, so h1 wins over h2.
    EXPECT_EQ(find_clone_link(item, {"https", "http"}), "h1");
    // Of two links with the same name the earlier one is taken.
    EXPECT_EQ(find_clone_link(item, {"https"}), "h2");
    EXPECT_EQ(find_clone_link(item, {"ftp"}), "");
    // An address that is not a string gives the same empty text as no match.
    EXPECT_EQ(find_clone_link(json::parse(R"({"links":{"clone":[{"name":"https","href":5}]}})"), {"https"}), "");
    // So does a clone entry that is an object instead of an array.
    EXPECT_EQ(find_clone_link(json::parse(R"({"links":{"clone":{"name":"https","href":"h"}}})"), {"https"}), "");
}

TEST(Listing, MapsOwners) {
    struct Case {
        ServiceKind service;
        std::string item;
        // Empty when the item has no usable id and must be dropped from the owner list.
        std::optional<RepoOwner> expected;
    };
    // GitHub uses the login as both id and name. GitLab needs a whole number of zero or more and
    // turns it into text, so 0 is valid while "42", -1 and 4.5 are refused; a missing full_path
    // only leaves the name empty. Bitbucket prefers the workspace's slug and falls back to the
    // outer one when it is empty. Bitbucket Server keeps the key as id and shows the project name.
    const std::vector<Case> cases = {
        {ServiceKind::GitHub, R"({"login":"acme","id":7})", RepoOwner{"acme", "acme"}},
        {ServiceKind::GitHub, R"({"id":7})", std::nullopt},
        {ServiceKind::GitLab, R"({"id":42,"full_path":"acme/tools"})", RepoOwner{"42", "acme/tools"}},
        {ServiceKind::GitLabServer, R"({"id":0})", RepoOwner{"0", ""}},
        {ServiceKind::GitLab, R"({"id":"42","full_path":"a"})", std::nullopt},
        {ServiceKind::GitLab, R"({"id":-1,"full_path":"a"})", std::nullopt},
        {ServiceKind::GitLab, R"({"id":4.5,"full_path":"a"})", std::nullopt},
        {ServiceKind::Bitbucket, R"({"workspace":{"slug":"team"},"slug":"other"})", RepoOwner{"team", "team"}},
        {ServiceKind::Bitbucket, R"({"workspace":{"slug":""},"slug":"solo"})", RepoOwner{"solo", "solo"}},
        {ServiceKind::Bitbucket, R"({"name":"x"})", std::nullopt},
        {ServiceKind::BitbucketServer, R"({"key":"PRJ","name":"Project"})", RepoOwner{"PRJ", "Project"}},
    };
    for (const Case& c : cases) EXPECT_EQ(map_repo_owner(c.service, json::parse(c.item)), c.expected) << c.item;
}

TEST(Listing, RequestPathsOfAPage) {
    // The slash and the space show that the id is escaped as a single path segment: "acme/sub
    // group" becomes "acme%2Fsub%20group". Unescaped, the slash would add a level to the path.
    const RepoOwner acme{"acme/sub group", "Acme"};
    struct Case {
        Account account;
        std::optional<RepoOwner> owner;
        bool orgs;
        std::uint32_t page;
        std::string path;
    };
    // A public GitHub account reads from users/ and its own name, even when the key has an owner.
    // Bitbucket Server counts items instead of pages, so the start is (page - 1) * 100: page 1
    // gives 0 and page 3 gives 200.
    const std::vector<Case> cases = {
        {account_of(ServiceKind::GitHub), std::nullopt, false, 1,
         "user/repos?per_page=100&page=1&sort=full_name&affiliation=owner,collaborator"},
        {account_of(ServiceKind::GitHub), std::nullopt, true, 2,
         "user/repos?per_page=100&page=2&sort=full_name&affiliation=owner,collaborator,organization_member"},
        // An owner counts only with the organisations switch on.
        {account_of(ServiceKind::GitHub), acme, false, 1,
         "user/repos?per_page=100&page=1&sort=full_name&affiliation=owner,collaborator"},
        {account_of(ServiceKind::GitHubEnterprise), acme, true, 3, "orgs/acme%2Fsub%20group/repos?per_page=100&page=3&sort=full_name"},
        {account_of(ServiceKind::GitHub, AuthKind::Public, "ana-b"), acme, true, 1,
         "users/ana-b/repos?per_page=100&page=1&sort=full_name"},
        {account_of(ServiceKind::GitLab), std::nullopt, false, 1, "projects?owned=true&per_page=100&page=1&order_by=name&sort=asc"},
        {account_of(ServiceKind::GitLabServer), std::nullopt, true, 1,
         "projects?membership=true&per_page=100&page=1&order_by=name&sort=asc"},
        {account_of(ServiceKind::GitLab), RepoOwner{"42", "g"}, true, 2,
         "groups/42/projects?per_page=100&page=2&order_by=name&sort=asc"},
        {account_of(ServiceKind::Bitbucket), RepoOwner{"team", "team"}, true, 1,
         "repositories/team?role=member&pagelen=100&page=1&sort=name"},
        {account_of(ServiceKind::BitbucketServer), std::nullopt, false, 1, "repos?limit=100&start=0"},
        {account_of(ServiceKind::BitbucketServer), std::nullopt, true, 3, "repos?limit=100&start=200"},
        {account_of(ServiceKind::BitbucketServer), RepoOwner{"PRJ", "P"}, true, 2, "projects/PRJ/repos?limit=100&start=100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repo_page_path(c.account, key_of(c.account, c.owner, c.orgs), c.page), c.path);
}

// Runs whole pages to check two things the mapping tests cannot: whether a further page is
// announced, and the order of the names.
TEST(Listing, FurtherPagesAndOrder) {
    struct Case {
        Account account;
        std::string path;
        json document;
        bool has_more;
        std::vector<std::string> names;
    };
    json hundred = json::array();
    // Names run from r100 to r199, all of the same length, so the sorted order is also the order
    // in which they were added.
    for (int i = 0; i < 100; ++i) hundred.push_back(github_item("r" + std::to_string(100 + i)));
    std::vector<std::string> hundred_names;
    for (int i = 0; i < 100; ++i) hundred_names.push_back("r" + std::to_string(100 + i));
    // The further page follows from the items the service sent, also those not listed.
    hundred[0] = json{{"name", "no-clone-address"}};
    // The replaced item has no clone address and will not be listed, so its name, r100, goes from
    // the expectation.
    hundred_names.erase(hundred_names.begin());
    // Removes the unlisted item from the answer itself. Both documents then list the same 99
    // names, and only the number of items sent, 100 or 99, decides whether more is expected.
    json ninety_nine = hundred;
    ninety_nine.erase(ninety_nine.begin());
    const std::vector<std::string>& ninety_nine_names = hundred_names;
    // Two pairs differ only in case, so each must keep the order in which it was sent: Alpha
    // before alpha, but beta before Beta. "Édito" lower-cases to "édito" and still sorts after
    // "zeta", because letters are compared by code and not by a language's alphabet.
    json unsorted = json::array({github_item("beta"), github_item("Alpha"), github_item("Beta"), github_item("alpha"),
                                 github_item("Édito"), github_item("zeta"), github_item("edit")});

    const Account github = account_of(ServiceKind::GitHub);
    const std::string github_path = repo_page_path(github, key_of(github), 1);
    const Account bbs = account_of(ServiceKind::BitbucketServer);
    const std::string bbs_path = repo_page_path(bbs, key_of(bbs), 1);
    const Account bitbucket = account_of(ServiceKind::Bitbucket);
    // An owner with the organisations switch on leads straight to one workspace. Without it the
    // listing would ask for the workspaces first, and this single answer would not be enough.
    const std::string bitbucket_path = repo_page_path(bitbucket, key_of(bitbucket, RepoOwner{"w", "w"}, true), 1);
    // Each service announces a further page in its own way. GitHub has it when the page is full,
    // Bitbucket Server when "isLastPage" is the bool false, and Bitbucket when "next" holds an
    // address. A value of another type, such as "no" or null, ends the listing. An empty page can
    // still have a successor, as the first Bitbucket Server row shows.
    const std::vector<Case> cases = {
        {github, github_path, hundred, true, hundred_names},
        {github, github_path, ninety_nine, false, ninety_nine_names},
        {github, github_path, json::array(), false, {}},
        // Case-insensitive, stable among equal keys, full Unicode lower-casing.
        {github, github_path, unsorted, false, {"Alpha", "alpha", "beta", "Beta", "edit", "zeta", "Édito"}},
        {bbs, bbs_path, {{"values", json::array()}, {"isLastPage", false}}, true, {}},
        {bbs, bbs_path, {{"values", json::array()}, {"isLastPage", true}}, false, {}},
        {bbs, bbs_path, {{"values", json::array()}, {"isLastPage", "no"}}, false, {}},
        {bitbucket, bitbucket_path, {{"values", {bitbucket_item("b"), bitbucket_item("a")}}, {"next", "https://x"}}, true,
         {"a", "b"}},
        {bitbucket, bitbucket_path, {{"values", {bitbucket_item("b")}}, {"next", nullptr}}, false, {"b"}},
    };
    for (const Case& c : cases) {
        // A new fake for each row, so no answer from an earlier row can serve a later one.
        FakeCurl curl;
        // The row stores only the path, so the key is rebuilt to match it. A key that did not lead
        // to the same path would ask for a URL without a scripted answer.
        ListingKey key = c.path == bitbucket_path ? key_of(c.account, RepoOwner{"w", "w"}, true) : key_of(c.account);
        curl.respond(api_base_url(c.account.service, c.account.url) + c.path, c.document.dump());
        auto page = list_remote_repos(c.account, "t", key, 1);
        ASSERT_TRUE(page.ok()) << page.error();
        // The document is cut to 80 characters because a full page would flood the message.
        EXPECT_EQ(page->has_more, c.has_more) << c.document.dump().substr(0, 80);
        EXPECT_EQ(names_of(page->repos), c.names);
    }
}

// Separates two kinds of failure: a successful status with a body that is no list, and a status
// that is an error by itself.
TEST(Listing, ResponsesThatEndAPage) {
    const Account github = account_of(ServiceKind::GitHub);
    const std::string url = api_base_url(github.service, github.url) + repo_page_path(github, key_of(github), 1);
    struct Case {
        std::string body;
        int status;
        std::string error;
    };
    // GitHub must send an array, so an object or a string is refused even with status 200. With
    // 401 the status decides the message, and it names the service.
    const std::vector<Case> cases = {
        {R"({"message":"hi"})", 200, "O servidor respondeu algo inesperado."},
        {R"({"values":{}})", 200, "O servidor respondeu algo inesperado."},
        {"\"text\"", 200, "O servidor respondeu algo inesperado."},
        {"{}", 401, "O GitHub recusou o login. Confira o usuário e o token."},
    };
    for (const Case& c : cases) {
        FakeCurl curl;
        curl.respond(url, c.body, c.status);
        auto page = list_remote_repos(github, "t", key_of(github), 1);
        // Stops here on an unexpected success, since reading the error of a good result would make
        // no sense.
        ASSERT_FALSE(page.ok()) << c.body;
        EXPECT_EQ(page.error(), c.error);
    }
}

// With no owner in effect, Bitbucket needs one request for the workspaces and then one for each of
// them. The page number applies to every workspace, so page 2 joins the second pages of all.
TEST(Listing, BitbucketWithoutAWorkspaceListsEveryWorkspaceInTurn) {
    FakeCurl curl;
    Account bitbucket = account_of(ServiceKind::Bitbucket, AuthKind::ApiToken, "ana@example.com");
    std::string base = api_base_url(bitbucket.service, bitbucket.url);
    curl.respond(base + "user/workspaces?pagelen=100",
                 R"({"values":[{"workspace":{"slug":"zed"}},{"workspace":{"slug":"Alpha"}}]})");
    curl.respond(base + workspace_page_path("Alpha", 2), json{{"values", {bitbucket_item("y"), bitbucket_item("x")}}}.dump());
    // Only this workspace has a "next", while Alpha has none.
    curl.respond(base + workspace_page_path("zed", 2),
                 json{{"values", {bitbucket_item("b")}}, {"next", "https://more"}}.dump());
    // The owner has no effect because the organisations switch is off. If it were used, the
    // requests would go to a workspace called "ignored".
    auto page = list_remote_repos(bitbucket, "t", key_of(bitbucket, RepoOwner{"ignored", "ignored"}, false), 2);
    ASSERT_TRUE(page.ok()) << page.error();
    // One sorted block per workspace, in the order of the owner list.
    EXPECT_EQ(names_of(page->repos), (std::vector<std::string>{"x", "y", "b"}));
    // One workspace with more to give is enough for the joined page to have a successor.
    EXPECT_TRUE(page->has_more);
    // The workspaces arrive as zed, Alpha but are asked for in sorted order, which also sets the
    // order of the blocks above.
    EXPECT_EQ(curl.urls(), (std::vector<std::string>{base + "user/workspaces?pagelen=100",
                                                     base + "repositories/Alpha?role=member&pagelen=100&page=2&sort=name",
                                                     base + "repositories/zed?role=member&pagelen=100&page=2&sort=name"}));

    // A failing workspace ends the whole page.
    curl.respond(base + workspace_page_path("zed", 2), "{}", 403);
    // Alpha still answers well here, yet its repositories are not returned: the caller gets the
    // error instead of a partial page.
    EXPECT_EQ(list_remote_repos(bitbucket, "t", key_of(bitbucket), 2).error(),
              "O Bitbucket negou o acesso (permissão do token ou limite de consultas).");

    // No workspace at all: an empty page without a further one.
    curl.respond(base + "user/workspaces?pagelen=100", R"({"values":[]})");
    auto empty = list_remote_repos(bitbucket, "t", key_of(bitbucket), 1);
    ASSERT_TRUE(empty.ok());
    // The workspace request succeeded, so having none is a valid result and not an error.
    EXPECT_TRUE(empty->repos.empty());
    EXPECT_FALSE(empty->has_more);
}

// The name of a public account becomes part of the request path, so a bad one has to be refused
// before a URL is built from it.
TEST(Listing, PublicGitHubNamesAreCheckedBeforeAnyRequest) {
    FakeCurl curl;
    // One row per rule: longer than 39 characters, a character other than letters, digits and
    // hyphens, a leading hyphen, empty, and a path that would climb out of its segment.
    for (std::string name : {std::string(40, 'a'), std::string("an_a"), std::string("-ana"), std::string(""),
                             std::string("ana/../x")}) {
        Account account = account_of(ServiceKind::GitHub, AuthKind::Public, name);
        EXPECT_EQ(list_remote_repos(account, "", key_of(account), 1).error(), "Nome de usuário inválido.") << name;
    }
    // The error alone could also come from a refused request; the empty record shows that curl was
    // never started.
    EXPECT_TRUE(curl.urls().empty());
    // The longest accepted name, 38 letters and a hyphen, which makes 39. A hyphen at the end is
    // allowed, unlike one at the start.
    Account ok = account_of(ServiceKind::GitHub, AuthKind::Public, std::string(38, 'a') + "-");
    curl.respond(api_base_url(ok.service, ok.url) + repo_page_path(ok, key_of(ok), 1), "[]");
    EXPECT_TRUE(list_remote_repos(ok, "", key_of(ok), 1).ok());
}

// Covers the list as a whole: unusable items are dropped, the rest is sorted by name, and only a
// failed request is an error.
TEST(Listing, OwnerLists) {
    FakeCurl curl;
    Account gitlab = account_of(ServiceKind::GitLab);
    std::string url = api_base_url(gitlab.service, gitlab.url) + "groups?min_access_level=10&per_page=100";
    curl.respond(url, R"([{"id":2,"full_path":"beta"},{"id":"x"},{"id":1,"full_path":"Alpha"},{"id":3}])");
    auto owners = list_repo_owners(gitlab, "t");
    ASSERT_TRUE(owners.ok()) << owners.error();
    // The item with the id "x" is gone because GitLab ids must be numbers. Id 3 has no full_path,
    // so its name is empty and sorts before the others.
    EXPECT_EQ(*owners, (std::vector<RepoOwner>{{"3", ""}, {"1", "Alpha"}, {"2", "beta"}}));

    // Any other successful shape is an empty list, not an error.
    curl.respond(url, R"({"message":"odd"})");
    EXPECT_TRUE(list_repo_owners(gitlab, "t")->empty());
    curl.respond(url, "{}", 500);
    // The same address with status 500 does fail, so an empty list never hides a server error.
    EXPECT_EQ(list_repo_owners(gitlab, "t").error(), "O GitLab respondeu com o erro 500.");

    // Public accounts have no owners and make no request.
    std::size_t before = curl.urls().size();
    // The record still holds the GitLab requests from above, so the count is compared with the one
    // taken just before, not with zero.
    EXPECT_TRUE(list_repo_owners(account_of(ServiceKind::GitHub, AuthKind::Public), "")->empty());
    EXPECT_EQ(curl.urls().size(), before);
}

// The keys are built from one another by a single change each, so every comparison below tests one
// part of the key.
TEST(Listing, KeysCompareByAccountSwitchAndOwner) {
    ListingKey base{"GitHub|https://github.com/|ana", std::nullopt, true};
    ListingKey with_owner = base;
    with_owner.owner = RepoOwner{"acme", "Acme"};
    ListingKey renamed = with_owner;
    // The owner's id stays the same and only its name changes, which is enough to make it another
    // key.
    renamed.owner->name = "ACME";
    ListingKey no_orgs = base;
    no_orgs.include_orgs = false;
    // Compared with a copy, so equality has to come from the values and not from being the same
    // object.
    EXPECT_TRUE(listing_key_eq(base, ListingKey(base)));
    EXPECT_TRUE(listing_key_eq(with_owner, ListingKey(with_owner)));
    // Equal keys must have equal hashes, or a lookup in a hash table could miss an existing entry.
    // Nothing is asked of the hashes of different keys, since those may collide.
    EXPECT_EQ(ListingKeyHash{}(with_owner), ListingKeyHash{}(ListingKey(with_owner)));
    EXPECT_FALSE(listing_key_eq(base, with_owner));
    EXPECT_FALSE(listing_key_eq(with_owner, renamed));
    // The switch counts even with no owner set, because it changes which repositories the service
    // is asked for.
    EXPECT_FALSE(listing_key_eq(base, no_orgs));
}
