#include "remote/token_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/known_folders.h"
#include "remote/credential_helper.h"

using namespace quorvane;
using quorvane::testing::ScopedEnv;
using quorvane::testing::CredentialConfig;
using quorvane::testing::ScriptedHelper;
using quorvane::testing::TempDir;

namespace {

Account token_account() { return {ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"}; }

}  // namespace

TEST(TokenStore, CredentialRequestLines) {
    struct Case {
        Account account;
        std::optional<std::string> secret;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {token_account(), std::nullopt, "protocol=https\nhost=github.com\nusername=ana\n\n"},
        {token_account(), "s3cr3t", "protocol=https\nhost=github.com\nusername=ana\npassword=s3cr3t\n\n"},
        // A port stays, a sub-path goes.
        {{ServiceKind::GitLabServer, "https://gl.example.com:8443/gitlab/", false, AuthKind::Password, "bob"},
         std::nullopt, "protocol=https\nhost=gl.example.com:8443\nusername=bob\n\n"},
        // API tokens are stored under the fixed git user, not the e-mail address.
        {{ServiceKind::Bitbucket, "https://bitbucket.org/", false, AuthKind::ApiToken, "ana@example.com"}, "at",
         "protocol=https\nhost=bitbucket.org\nusername=x-bitbucket-api-token-auth\npassword=at\n\n"},
        // No value may add a line of its own.
        {token_account(), "s3\nhost=evil.example.com", std::nullopt},
        {token_account(), "s3\r", std::nullopt},
        {token_account(), "s3\x7f", std::nullopt},
        {{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana\npassword=x"}, std::nullopt,
         std::nullopt},
        {{ServiceKind::GitHubEnterprise, "https://gh\te.example.com/", false, AuthKind::Token, "ana"}, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(build_credential_request(c.account, c.secret), c.expected);
}

TEST(TokenStore, StoreKeepsReadsBackAndErases) {
    TempDir store;
    std::string file = (store / "credentials").string();
    CredentialConfig config("store --file " + file);
    Account api{ServiceKind::Bitbucket, "https://bitbucket.org/", false, AuthKind::ApiToken, "ana@example.com"};
    Account token = token_account();

    EXPECT_EQ(credential_fill(token), std::nullopt);
    EXPECT_TRUE(credential_approve(token, "ghp_one"));
    EXPECT_TRUE(credential_approve(api, "api-two"));
    EXPECT_EQ(credential_fill(token), "ghp_one");
    EXPECT_EQ(credential_fill(api), "api-two");
    std::string stored = store.read("credentials");
    EXPECT_NE(stored.find("x-bitbucket-api-token-auth"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("ana%40example.com"), std::string::npos) << stored;

    // Another user on the same host has no secret.
    Account other = token;
    other.username = "bob";
    EXPECT_EQ(credential_fill(other), std::nullopt);

    credential_reject(token);
    EXPECT_EQ(credential_fill(token), std::nullopt);
    EXPECT_EQ(credential_fill(api), "api-two");

    // A secret with a line feed is never sent: nothing is stored and the earlier one stays.
    EXPECT_FALSE(credential_approve(api, "new\nsecret"));
    EXPECT_EQ(credential_fill(api), "api-two");
}

TEST(TokenStore, WithoutAHelperApproveReportsThatNothingWasKept) {
    CredentialConfig config("");
    EXPECT_FALSE(credential_approve(token_account(), "ghp_one"));
    EXPECT_EQ(credential_fill(token_account()), std::nullopt);
    EXPECT_EQ(resolve_account_token(token_account(), std::nullopt).error(),
              "A senha desta conta não está no cofre. Edite a conta e informe o token de novo.");
}

TEST(TokenStore, RunsWithoutPromptsInTheTemporaryFolder) {
    ScopedEnv gcm("GCM_INTERACTIVE", "always");
    ScopedEnv askpass("GIT_ASKPASS", "/bin/false");
    ScopedEnv ssh_askpass("SSH_ASKPASS", "/bin/false");
    ScriptedHelper helper;
    helper.answer("protocol=https\nhost=github.com\nusername=ana\npassword=first\n");
    EXPECT_EQ(credential_fill(token_account()), "first");
    EXPECT_EQ(helper.read("input.get"), "protocol=https\nhost=github.com\nusername=ana\n");
    auto temp = platform::temporary_folder();
    ASSERT_TRUE(temp);
    EXPECT_EQ(helper.read("env"), "GCM_INTERACTIVE=never\nGIT_ASKPASS=set:\nSSH_ASKPASS=set:\nFOLDER=" +
                                      std::filesystem::canonical(*temp).string() + "\n");
}

TEST(TokenStore, HelperAnswers) {
    struct Case {
        std::string answer;
        std::optional<std::string> secret;
    };
    const std::vector<Case> cases = {
        {"username=ana\npassword=\n", std::nullopt},
        {"username=ana\r\npassword=crlf\r\n", "crlf"},
        {"password=a=b c\n", "a=b c"},
    };
    for (const Case& c : cases) {
        ScriptedHelper helper;
        helper.answer(c.answer);
        EXPECT_EQ(credential_fill(token_account()), c.secret) << c.answer;
    }
}

TEST(TokenStore, RejectWithoutAStoredSecretOnlyLooksItUp) {
    ScriptedHelper helper;
    credential_reject(token_account());
    EXPECT_EQ(helper.calls(), std::vector<std::string>{"get"});

    helper.answer("password=old\n");
    credential_reject(token_account());
    EXPECT_EQ(helper.calls(), (std::vector<std::string>{"get", "get", "erase"}));
    EXPECT_EQ(helper.read("input.erase"), "protocol=https\nhost=github.com\nusername=ana\npassword=old\n");
}

TEST(TokenStore, ResolvingTheTokenOfARequest) {
    ScriptedHelper helper;
    Account public_account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"};
    EXPECT_EQ(resolve_account_token(public_account, std::string("dropped")).value(), "");
    EXPECT_EQ(resolve_account_token(public_account, std::nullopt).value(), "");
    EXPECT_EQ(resolve_account_token(token_account(), std::string("cached")).value(), "cached");
    EXPECT_TRUE(helper.calls().empty());

    helper.answer("password=stored\n");
    EXPECT_EQ(resolve_account_token(token_account(), std::nullopt).value(), "stored");
    EXPECT_EQ(helper.calls(), std::vector<std::string>{"get"});
}
