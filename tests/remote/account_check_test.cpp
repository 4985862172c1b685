/*
 * Covers the check of an account against its hosting service: which address is requested, which
 * secret goes with it, and what account or error text comes back. FakeCurl stands in for the
 * server and ScriptedHelper for the git credential helper; replies are set before a check and the
 * recorded traffic is compared after it. The tests move from the plain call check_account, through
 * verify_account_thread run on the test's own thread, to start_account_check, whose result has to
 * be waited for. The last two hand the result over in a slot and signal it by a frame request.
 */
#include "remote/account_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/credential_helper.h"
#include "remote/fake_curl.h"

using namespace quorvane;
using quorvane::testing::FakeCurl;
using quorvane::testing::FrameCounter;
using quorvane::testing::ScriptedHelper;

namespace {

// Services with a fixed web address get that one, and self-hosted ones get an example server, so a
// row of a table need not spell out the address. SSH is off throughout.
Account account_of(ServiceKind service, AuthKind auth, std::string username) {
    std::string url = fixed_web_base(service) ? std::string(*fixed_web_base(service)) : "https://git.example.com/";
    return {service, url, false, auth, std::move(username)};
}

std::string url_of(const Account& account, const std::string& path) {
    return api_base_url(account.service, account.url) + path;
}

}  // namespace

TEST(AccountCheck, OneRequestPerServiceAndKind) {
    struct Case {
        Account account;
        std::string path, body;
        int status;
        std::string expected_user;  // or the error text when `ok` is false
        bool ok;
    };
    const std::vector<Case> cases = {
        // A token account learns its user name from the server.
        {account_of(ServiceKind::GitHub, AuthKind::Token, ""), "user", R"({"login":"octo"})", 200, "octo", true},
        {account_of(ServiceKind::GitLabServer, AuthKind::Token, "old"), "user", R"({"username":"gl-user"})", 200,
         "gl-user", true},
        {account_of(ServiceKind::GitLab, AuthKind::Token, ""), "user", R"({"name":"No Username"})", 200,
         "O servidor não informou o nome do usuário.", false},
        {account_of(ServiceKind::GitHubEnterprise, AuthKind::Token, ""), "user", R"({"login":""})", 200,
         "O servidor não informou o nome do usuário.", false},
        // Other kinds keep the typed name whatever the server says.
        {account_of(ServiceKind::Bitbucket, AuthKind::ApiToken, "ana@example.com"), "user", R"({"username":"ana"})",
         200, "ana@example.com", true},
        {account_of(ServiceKind::GitHub, AuthKind::Password, "ana"), "user", R"({"login":"other"})", 200, "ana", true},
        // A Bitbucket Server account proves only that one repository page can be read.
        {account_of(ServiceKind::BitbucketServer, AuthKind::Token, "bob"), "repos?limit=1", R"({"values":[]})", 200,
         "bob", true},
        {account_of(ServiceKind::BitbucketServer, AuthKind::Token, "bob"), "repos?limit=1", "{}", 401,
         "O Bitbucket Server recusou o login. Confira o usuário e o token.", false},
        // A public account checks only that the user exists.
        {account_of(ServiceKind::GitHub, AuthKind::Public, "ana"), "users/ana", "[]", 200, "ana", true},
        {account_of(ServiceKind::GitLab, AuthKind::Public, "nobody"), "users/nobody", "{}", 404,
         "O GitLab não encontrou o que foi pedido.", false},
    };
    for (const Case& c : cases) {
        FakeCurl curl;
        curl.respond(url_of(c.account, c.path), c.body, c.status);
        auto result = check_account(c.account, "tok");
        // Exactly one request is made, also when the server refuses or its answer lacks a user
        // name; there is no retry or second lookup.
        EXPECT_EQ(curl.urls(), std::vector<std::string>{url_of(c.account, c.path)});
        // This has to stop the test on a mismatch, because the lines below read either the error
        // or the value, depending on `ok`.
        ASSERT_EQ(result.ok(), c.ok) << c.path << " " << c.body;
        if (!c.ok) {
            EXPECT_EQ(result.error(), c.expected_user);
            continue;
        }
        // Comparing whole accounts shows that the check changes at most the user name: the
        // GitLabServer row goes in as "old" and comes back as "gl-user", with its other fields as
        // they were.
        Account expected = c.account;
        expected.username = c.expected_user;
        EXPECT_EQ(*result, expected);
        // Public checks send no credential even when given a token.
        if (c.account.auth == AuthKind::Public) {
            EXPECT_EQ(curl.input(url_of(c.account, c.path)), "");
        }
    }
}

TEST(AccountCheck, PublicUserNameIsCheckedFirst) {
    FakeCurl curl;
    // An empty name, an underscore, a leading hyphen and a slash are each refused. The name
    // becomes part of the request path, as in users/ana, so it is checked before anything is sent.
    for (const char* name : {"", "a_b", "-ab", "a/b"}) {
        auto result = check_account(account_of(ServiceKind::Bitbucket, AuthKind::Public, name), "");
        EXPECT_EQ(result.error(), "Nome de usuário inválido.") << name;
    }
    EXPECT_TRUE(curl.urls().empty());
}

// The order of choice is the typed token, then the stored secret of the account being edited, then
// an error that asks for one. A public account skips this choice and needs no secret.
TEST(AccountCheck, ThreadChoosesTheToken) {
    struct Case {
        std::string name;
        std::string typed;
        Account account;
        std::optional<Account> edited;
        std::string stored;         // what the credential helper answers, if anything
        std::string curl_input;     // empty: no request is made
        std::string helper_user;    // the user the store is asked for; empty: it is not asked
        std::string error;          // empty: the check succeeds
    };
    Account pw = account_of(ServiceKind::GitHub, AuthKind::Password, "new");
    // `pw` is the account as now typed and `saved` as it was before the edit. The store is asked
    // for "old", where the secret was filed, while the request logs in as "new".
    Account saved = pw;
    saved.username = "old";
    Account pub = account_of(ServiceKind::GitHub, AuthKind::Public, "ana");
    const std::vector<Case> cases = {
        {"typed", "typed-tok", pw, saved, "stored-tok", "user = \"new:typed-tok\"\n", "", ""},
        // The stored secret of the account as saved, also after only the user name changed.
        {"stored", "", pw, saved, "stored-tok", "user = \"new:stored-tok\"\n", "old", ""},
        {"nothing stored", "", pw, saved, "", "", "old", "Informe o token ou a senha."},
        {"new account", "", pw, std::nullopt, "stored-tok", "", "", "Informe o token ou a senha."},
        {"public", "", pub, std::nullopt, "", "", "", ""},
    };
    for (const Case& c : cases) {
        FakeCurl curl;
        ScriptedHelper helper;
        if (!c.stored.empty()) helper.answer("password=" + c.stored + "\n");
        std::string path = c.account.auth == AuthKind::Public ? "users/ana" : "user";
        // An empty object is enough here: password accounts keep the typed name and public ones
        // need only the success status, so neither kind reads a user name from the body.
        curl.respond(url_of(c.account, path), "{}");
        FrameCounter frames;
        AccountCheckSlot slot = make_account_check_slot();
        // Called directly instead of on a new thread, so the slot is filled and the frame counted
        // by the time it returns.
        verify_account_thread(c.typed, c.account, c.edited, slot, frames.request());
        EXPECT_EQ(frames.count(), 1) << c.name;
        auto result = take_account_check_result(slot);
        ASSERT_TRUE(result) << c.name;
        // Taking the result empties the slot, so one outcome cannot be handled twice.
        EXPECT_FALSE(take_account_check_result(slot)) << c.name;
        if (c.error.empty())
            EXPECT_TRUE(result->ok()) << c.name << ": " << result->error();
        else
            EXPECT_EQ(result->error(), c.error) << c.name;
        // Public accounts make a request although their expected input is empty, so `curl_input`
        // alone cannot tell whether one was sent.
        bool requested = c.account.auth == AuthKind::Public || !c.curl_input.empty();
        EXPECT_EQ(curl.urls().size(), requested ? 1u : 0u) << c.name;
        if (!c.curl_input.empty()) {
            EXPECT_EQ(curl.input(url_of(c.account, path)), c.curl_input) << c.name;
        }
        if (c.helper_user.empty()) {
            EXPECT_TRUE(helper.calls().empty()) << c.name;
        } else {
            // The line break after the name makes the match exact: a longer name that merely
            // starts with "old" would not pass.
            EXPECT_NE(helper.read("input.get").find("username=" + c.helper_user + "\n"), std::string::npos) << c.name;
        }
    }
}

TEST(AccountCheck, StartedCheckReportsThroughItsSlot) {
    FakeCurl curl;
    Account account = account_of(ServiceKind::GitHub, AuthKind::Token, "");
    curl.respond(url_of(account, "user"), R"({"login":"octo"})");
    FrameCounter frames;
    AccountCheckSlot slot = make_account_check_slot();
    start_account_check("tok", account, std::nullopt, slot, frames.request());
    // The check runs in the background, so the slot is read only after the frame request. This
    // relies on the result being stored before the frame is asked for.
    ASSERT_TRUE(frames.wait_for(1));
    auto result = take_account_check_result(slot);
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ((*result)->username, "octo");
}
