// The hosting client against a local HTTPS server, through the real curl: the paths, headers,
// paging and errors of the services that take a server address, and the token kept off every
// command line and out of every file but git's credential store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "remote/account_check.h"
#include "remote/hosting_api.h"
#include "remote/https_server.h"
#include "remote/listing.h"
#include "platform/files.h"
#include "remote/token_store.h"

namespace quorvane {
namespace {

using testing::HttpsServer;
using json = nlohmann::json;

// A macro, because GTEST_SKIP and ASSERT_TRUE return from the function they stand in; inside a
// helper they would leave only the helper. It declares the server in the caller's scope, so it
// needs a block of its own, and in a loop a skip ends the whole test. The caller supplies the last
// semicolon.
#define START_SERVER(server)                                                   \
    HttpsServer server;                                                        \
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();   \
    ASSERT_TRUE(server.ready()) << server.error()

Account server_account(const HttpsServer& server, ServiceKind service, AuthKind auth = AuthKind::Token,
                       const std::string& username = "", const std::string& context = "") {
    // The context is appended to the address as it stands, so it brings its own trailing slash, as
    // in "gitlab/". The token is not part of the account; the tests pass it separately.
    Account account;
    account.service = service;
    account.url = server.base_url() + context;
    account.auth = auth;
    account.username = username;
    return account;
}

// The API base of the service below the server address.
std::string api_prefix(ServiceKind service) {
    // Only the three services that take a server address occur in the listing cases, so the empty
    // default is not reached from there.
    switch (service) {
        case ServiceKind::GitHubEnterprise: return "api/v3/";
        case ServiceKind::GitLabServer: return "api/v4/";
        case ServiceKind::BitbucketServer: return "rest/api/1.0/";
        default: return "";
    }
}

std::string header(const HttpsServer::Request& request, const std::string& name) {
    // A missing header reads as an empty string. An expected value of "" therefore means that
    // nothing was sent, which the public account and the .curlrc test rely on.
    auto it = request.headers.find(name);
    return it == request.headers.end() ? std::string() : it->second;
}

struct CheckCase {
    const char* name;
    ServiceKind service;
    AuthKind auth;
    std::string username;
    std::string context;  // the server's own folder below the host, as the account's address has it
    std::string path;     // below the server address
    std::string body;
    std::string auth_header;
    std::string auth_value;
    // Empty where neither the reply nor the account names a user: the Bitbucket Server check reads
    // a page of repositories, which says nothing about who asked.
    std::string verified_user;
};

// The path differs by kind as well as by service. A public account has no credential to identify
// it, so its name goes into the path (users/ana). A GitLab token travels in a header of its own,
// while a password uses the Basic scheme for both GitLab and Bitbucket Server.
const std::vector<CheckCase> check_cases = {
    {"github_enterprise_token", ServiceKind::GitHubEnterprise, AuthKind::Token, "", "", "api/v3/user",
     R"({"login": "octo"})", "authorization", "Bearer tok", "octo"},
    {"github_enterprise_public", ServiceKind::GitHubEnterprise, AuthKind::Public, "ana", "", "api/v3/users/ana",
     R"({"login": "ana"})", "authorization", "", "ana"},
    {"gitlab_server_token", ServiceKind::GitLabServer, AuthKind::Token, "", "gitlab/", "api/v4/user",
     R"({"username": "gl-user"})", "private-token", "tok", "gl-user"},
    {"gitlab_server_password", ServiceKind::GitLabServer, AuthKind::Password, "ana", "", "api/v4/user",
     R"({"username": "ana"})", "authorization", "Basic YW5hOnRvaw==", "ana"},
    {"bitbucket_server_token", ServiceKind::BitbucketServer, AuthKind::Token, "", "", "rest/api/1.0/repos?limit=1",
     R"({"values": [], "isLastPage": true})", "authorization", "Bearer tok", ""},
    {"bitbucket_server_password", ServiceKind::BitbucketServer, AuthKind::Password, "ana", "bitbucket/",
     "rest/api/1.0/repos?limit=1", R"({"values": []})", "authorization", "Basic YW5hOnRvaw==", "ana"},
};

TEST(HttpsHostingTest, AccountCheckSendsTheCredentialAndLearnsTheUser) {
    for (const CheckCase& c : check_cases) {
        SCOPED_TRACE(c.name);
        START_SERVER(server);
        // The answer is registered under the server's own folder too, so a check that dropped
        // "gitlab/" from the account's address would not find it.
        server.respond(c.context + c.path, c.body);
        auto checked = check_account(server_account(server, c.service, c.auth, c.username, c.context), "tok");
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_EQ(checked->username, c.verified_user);
        auto requests = server.requests();
        // One request is the whole check. The assertion also guards the index 0 used below.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, c.context + c.path);
        EXPECT_EQ(header(requests[0], c.auth_header), c.auth_value);
        EXPECT_EQ(header(requests[0], "accept"), "application/json");
        EXPECT_EQ(header(requests[0], "user-agent"), "Quorvane");
    }
}

TEST(HttpsHostingTest, AccountCheckRefusedWithUnauthorized) {
    for (const CheckCase& c : check_cases) {
        SCOPED_TRACE(c.name);
        START_SERVER(server);
        server.respond(c.context + c.path, R"({"message": "Bad credentials"})", 401);
        auto checked = check_account(server_account(server, c.service, c.auth, c.username, c.context), "tok");
        ASSERT_FALSE(checked);
        // The text comes from the status and the service; the "message" in the body does not show
        // up in it.
        EXPECT_EQ(checked.error(), describe_http_status(401, c.service));
        // A refusal is final: the check does not ask again or try another path.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(HttpsHostingTest, UntrustedCertificateIsNoAnswer) {
    START_SERVER(server);
    const char* system_bundle = "/etc/ssl/certs/ca-certificates.crt";
    if (!std::filesystem::exists(system_bundle)) GTEST_SKIP() << "no system certificate bundle";
    // curl takes its trusted authorities from the file this variable names. With the system's
    // bundle in place, the local server's certificate has no known issuer. Set after the server
    // has started, it is also undone before the server goes away.
    testing::ScopedEnv other_bundle("CURL_CA_BUNDLE", system_bundle);
    // A good answer is ready, so only the certificate can make the check fail.
    server.respond("api/v3/user", R"({"login": "octo"})");
    auto checked = check_account(server_account(server, ServiceKind::GitHubEnterprise), "tok");
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().rfind("Sem resposta do servidor: ", 0), 0u) << checked.error();
    // The TLS handshake fails before any HTTP is sent, so neither the path nor the token has
    // reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpsHostingTest, UserCurlConfigurationIsIgnored) {
    START_SERVER(server);
    testing::TempDir home;
    // The header is a harmless marker: if curl read either file, the request would carry it and
    // the last check would see it.
    home.write(".curlrc", "header = \"X-From-Curlrc: yes\"\n");
    home.write(".config/.curlrc", "header = \"X-From-Curlrc: yes\"\n");
    // curl looks for its configuration through these variables, so all three lead to the prepared
    // folder; one left alone could lead to the real user's file.
    testing::ScopedEnv home_env("HOME", home.path().c_str());
    testing::ScopedEnv curl_home("CURL_HOME", home.path().c_str());
    testing::ScopedEnv config_env("XDG_CONFIG_HOME", (home / ".config").c_str());
    server.respond("api/v3/user", R"({"login": "octo"})");
    auto checked = check_account(server_account(server, ServiceKind::GitHubEnterprise), "tok");
    ASSERT_TRUE(checked) << checked.error();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(header(requests[0], "x-from-curlrc"), "");
}

// One repository item of the service, cloned over HTTPS from the server.
json repo_item(ServiceKind service, const std::string& base, const std::string& name) {
    // The clone address has the same form for every service, but each puts it under a different
    // key: clone_url, http_url_to_repo, or an entry named "http" in the list links.clone.
    const std::string clone = base + "scm/p/" + name + ".git";
    switch (service) {
        case ServiceKind::GitHubEnterprise:
            return {{"name", name}, {"full_name", "o/" + name}, {"clone_url", clone}, {"private", true}};
        case ServiceKind::GitLabServer:
            return {{"name", name}, {"path_with_namespace", "o/" + name}, {"http_url_to_repo", clone},
                    {"visibility", "public"}};
        default:
            return {{"name", name},
                    {"slug", name},
                    {"project", {{"key", "P"}}},
                    {"links", {{"clone", json::array({{{"name", "http"}, {"href", clone}}})}}}};
    }
}

struct ListingCase {
    const char* name;
    ServiceKind service;
    std::vector<std::string> page_paths;  // pages 1 to 3, below the API base
    std::string owners_path;
    json owners;
    // In the order the program returns them, which is sorted: the GitHub server sends "b-org"
    // first, yet "A-org" is expected first. GitLab's numeric id 7 comes back as the text "7".
    std::vector<std::string> owner_ids;
    std::string owner_page_path;  // page 1 of the first owner
};

// GitHub and GitLab number their pages, while Bitbucket Server takes the offset of the first item.
// With 100 items to a page, page 2 starts at (2 - 1) * 100 = 100 and page 3 at 200.
const std::vector<ListingCase> listing_cases = {
    {"github_enterprise",
     ServiceKind::GitHubEnterprise,
     {"user/repos?per_page=100&page=1&sort=full_name&affiliation=owner,collaborator",
      "user/repos?per_page=100&page=2&sort=full_name&affiliation=owner,collaborator",
      "user/repos?per_page=100&page=3&sort=full_name&affiliation=owner,collaborator"},
     "user/orgs?per_page=100",
     json::array({{{"login", "b-org"}}, {{"login", "A-org"}}}),
     {"A-org", "b-org"},
     "orgs/A-org/repos?per_page=100&page=1&sort=full_name"},
    {"gitlab_server",
     ServiceKind::GitLabServer,
     {"projects?owned=true&per_page=100&page=1&order_by=name&sort=asc",
      "projects?owned=true&per_page=100&page=2&order_by=name&sort=asc",
      "projects?owned=true&per_page=100&page=3&order_by=name&sort=asc"},
     "groups?min_access_level=10&per_page=100",
     json::array({{{"id", 7}, {"full_path", "grp"}}}),
     {"7"},
     "groups/7/projects?per_page=100&page=1&order_by=name&sort=asc"},
    {"bitbucket_server",
     ServiceKind::BitbucketServer,
     {"repos?limit=100&start=0", "repos?limit=100&start=100", "repos?limit=100&start=200"},
     "projects?limit=100",
     {{"values", json::array({{{"key", "P"}, {"name", "Proj"}}})}, {"isLastPage", true}},
     {"P"},
     "projects/P/repos?limit=100&start=0"},
};

// A first page that announces a further one: 100 items where the count decides, two items and
// "isLastPage" false on Bitbucket Server.
json first_page(ServiceKind service, const std::string& base) {
    json items = json::array();
    // 100 is the page size asked for, so a full page means there may be more. Two items on
    // Bitbucket Server show that its flag decides there and not the count.
    const int count = service == ServiceKind::BitbucketServer ? 2 : 100;
    // Real pages run to hundreds of kilobytes, more than a pipe holds at once.
    const std::string description(2000, 'd');
    // The names run from r1000 to r1099, all of the same length, so sorting them as text keeps
    // them in this order and r1000 stays first.
    for (int i = 0; i < count; ++i) {
        items.push_back(repo_item(service, base, "r" + std::to_string(1000 + i)));
        items.back()["description"] = description;
    }
    if (service == ServiceKind::BitbucketServer) return {{"values", items}, {"isLastPage", false}, {"start", 0}};
    return items;
}

json last_page(ServiceKind service, const std::string& base) {
    // Deliberately out of order, so the test can see the listing being sorted. Two items are also
    // far fewer than 100, which marks the last page where the count decides.
    json items = json::array({repo_item(service, base, "zeta"), repo_item(service, base, "Alpha")});
    if (service == ServiceKind::BitbucketServer) return {{"values", items}, {"isLastPage", true}, {"start", 100}};
    return items;
}

TEST(HttpsHostingTest, ListingPagesUntilTheLastAndReportsAnErrorPage) {
    for (const ListingCase& c : listing_cases) {
        SCOPED_TRACE(c.name);
        START_SERVER(server);
        const std::string prefix = api_prefix(c.service);
        const std::string base = server.base_url();
        // The servers also announce the next page in a Link header; the item count decides.
        server.respond(prefix + c.page_paths[0], first_page(c.service, base).dump(), 200,
                       {{"Link", "<" + base + prefix + c.page_paths[1] + ">; rel=\"next\""}});
        server.respond(prefix + c.page_paths[1], last_page(c.service, base).dump());
        // Page 2 is the last one; this answer is reached only because the test asks for page 3
        // outright.
        server.respond(prefix + c.page_paths[2], R"({"message": "boom"})", 500);
        server.respond(prefix + c.owners_path, c.owners.dump());
        server.respond(prefix + c.owner_page_path, last_page(c.service, base).dump());

        Account account = server_account(server, c.service);
        // A key left at its defaults lists the account's own repositories, and on GitHub also
        // those it collaborates on, as the expected paths show.
        ListingKey key;
        auto one = list_remote_repos(account, "tok", key, 1);
        ASSERT_TRUE(one) << one.error();
        EXPECT_TRUE(one->has_more);
        ASSERT_EQ(one->repos.size(), c.service == ServiceKind::BitbucketServer ? 2u : 100u);
        EXPECT_EQ(one->repos[0].name, "r1000");
        // The full length shows that a body larger than a pipe's buffer was read to its end.
        EXPECT_EQ(one->repos[0].description.size(), 2000u);

        auto two = list_remote_repos(account, "tok", key, 2);
        ASSERT_TRUE(two) << two.error();
        EXPECT_FALSE(two->has_more);
        ASSERT_EQ(two->repos.size(), 2u);
        // The server sent "zeta" first, so the page has been sorted by name.
        EXPECT_EQ(two->repos[0].name, "Alpha");
        EXPECT_EQ(two->repos[0].clone_url, base + "scm/p/Alpha.git");
        EXPECT_EQ(two->repos[1].name, "zeta");

        auto three = list_remote_repos(account, "tok", key, 3);
        ASSERT_FALSE(three);
        EXPECT_EQ(three.error(), describe_http_status(500, c.service));

        auto owners = list_repo_owners(account, "tok");
        ASSERT_TRUE(owners) << owners.error();
        std::vector<std::string> ids;
        for (const RepoOwner& owner : *owners) ids.push_back(owner.id);
        EXPECT_EQ(ids, c.owner_ids);
        // front() below needs at least one owner.
        ASSERT_FALSE(owners->empty());

        ListingKey narrowed;
        narrowed.owner = owners->front();
        // Organizations are asked for as well, but with an owner chosen the expected request is
        // still that owner's list alone.
        narrowed.include_orgs = true;
        auto owned = list_remote_repos(account, "tok", narrowed, 1);
        ASSERT_TRUE(owned) << owned.error();
        EXPECT_EQ(owned->repos.size(), 2u);

        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        // Five calls, five requests, in the order made. No page is fetched ahead, and the Link
        // header of the first page triggers nothing.
        EXPECT_EQ(paths, (std::vector<std::string>{prefix + c.page_paths[0], prefix + c.page_paths[1],
                                                   prefix + c.page_paths[2], prefix + c.owners_path,
                                                   prefix + c.owner_page_path}));
    }
}

// The argument vectors of this program's running child processes, with the children's names.
struct Child {
    std::string name;
    std::string cmdline;  // arguments separated by NULs
};

std::vector<Child> running_children() {
    std::vector<Child> out;
    std::error_code ec;
    // Processes come and go while the folder is read: no step may throw.
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::string pid = entry.path().filename().string();
        // Only folders named by digits alone are processes; /proc holds other entries too.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends meanwhile gives a read error (the stream would throw on it).
        const std::string stat = platform::read_file(entry.path() / "stat").value_or(std::string());
        // The name stands in parentheses and may itself hold spaces or parentheses, so it runs
        // from the first "(" to the last ")". From "42 (my (x) y) S 7" come the name "my (x) y",
        // the state S and the parent 7. If the file could not be read the text is empty, and the
        // entry is skipped.
        std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        // Only direct children count; a process started by a child has another parent and is
        // passed over.
        if (parent != static_cast<long>(getpid())) continue;
        // If the process has ended since its stat was read, this may be empty; the child is still
        // listed by name.
        const std::string cmdline = platform::read_file(entry.path() / "cmdline").value_or(std::string());
        out.push_back({stat.substr(open + 1, close - open - 1), cmdline});
    }
    return out;
}

TEST(HttpsHostingTest, TokenStaysOffCommandLinesAndOutOfFiles) {
    START_SERVER(server);
    testing::isolate_git_environment();
    testing::TempDir home;
    // git's "store" helper keeps credentials as plain text in .git-credentials in the home folder.
    // HOME therefore has to point at the test's folder before the first git call.
    home.write(".gitconfig", "[credential]\n\thelper = store\n");
    testing::ScopedEnv home_env("HOME", home.path().c_str());
    testing::ScopedEnv config_env("XDG_CONFIG_HOME", (home / ".config").c_str());
    testing::ScopedEnv global_env("GIT_CONFIG_GLOBAL", (home / ".gitconfig").c_str());

    // An unusual text, so that finding it in a command line or a file cannot be chance.
    const std::string token = "qv-secret-7f3a9c1e";
    Account account = server_account(server, ServiceKind::GitHubEnterprise);
    // The token has to be in the store before the thread starts, since the thread is given an
    // empty one.
    ASSERT_TRUE(credential_approve(account, token));
    // Held back long enough for the sampling below to see the running curl.
    server.respond("api/v3/user", R"({"login": "octo"})", 200, {}, 700);

    AccountCheckSlot slot = make_account_check_slot();
    // The stored token is found through git, as when an edited account is checked again.
    std::thread check(verify_account_thread, std::string(), account, std::optional<Account>(account), slot,
                      std::function<void()>());
    // Whatever the sampling below throws, the thread is joined first, so the test reports it.
    struct Joined {
        std::thread& thread;
        ~Joined() {
            // On the normal path the thread has already been joined below, and joining it twice
            // would throw. On an early exit it is still running, and destroying a running
            // std::thread ends the program. This object is declared after the thread, so it is
            // destroyed first.
            if (thread.joinable()) thread.join();
        }
    } joined{check};
    std::optional<Result<Account>> result;
    std::vector<std::string> seen;
    bool saw_curl = false;
    // An upper limit only: the loop normally ends as soon as the result is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < deadline) {
        for (const Child& child : running_children()) {
            // Proof that the sampling caught curl at work. Without it, an empty list of finds
            // could simply mean that nothing had been looked at.
            saw_curl |= child.name == "curl";
            if (child.cmdline.find(token) != std::string::npos) seen.push_back(child.name);
        }
        result = take_account_check_result(slot);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    check.join();
    // If the deadline passed first, the thread may have delivered its result during the join, so
    // the slot is read once more.
    if (!result) result = take_account_check_result(slot);

    ASSERT_TRUE(result);
    // Two layers: the optional says whether a result arrived, the Result inside it whether the
    // check succeeded.
    ASSERT_TRUE(*result) << result->error();
    EXPECT_EQ((*result)->username, "octo");
    EXPECT_TRUE(saw_curl);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(seen.empty()) << "token on the command line of " << seen.front();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The thread got no token from the test, so this one can only have come from git's store.
    EXPECT_EQ(header(requests[0], "authorization"), "Bearer " + token);

    const auto store = home / ".git-credentials";
    ASSERT_TRUE(std::filesystem::exists(store));
    // The token must be in the store itself; otherwise the search below could succeed just because
    // nothing had been saved.
    EXPECT_NE(home.read(".git-credentials").find(token), std::string::npos);
    // Every other regular file below the home folder is read whole as bytes, including files that
    // git or curl may have left there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file() || entry.path() == store) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find(token), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace quorvane
