/*
 * Runs hosting_api_get against the scripted curl of FakeCurl: a test stores an answer under the
 * request's address, makes the call, then compares the JSON or the error text, and where it
 * matters the arguments and the standard input the script recorded. FakeCurl changes PATH in its
 * constructor, so it has to exist before the call, and so does the stored answer. One test points
 * PATH at an empty folder instead, and the last one uses the real curl to see plain HTTP refused.
 * Messages are compared in the program's own Portuguese wording.
 */
#include "remote/hosting_api.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "remote/fake_curl.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

using namespace quorvane;
using quorvane::testing::FakeCurl;

namespace {

// The user name is filled in although a token account does not send it; the expected input below
// holds the token alone.
Account github_token() { return {ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"}; }

// FakeCurl files its answers by address, so this must match what hosting_api_get builds for "user"
// character by character. Under another address the script finds no answer and prints nothing.
const std::string github_user_url = "https://api.github.com/user";

}  // namespace

TEST(HostingApi, RunsCurlWithFixedArgumentsAndTheCredentialOnItsInput) {
    FakeCurl curl;
    curl.respond(github_user_url, R"({"login":"ana"})");
    auto result = hosting_api_get(github_token(), "s3cr3t", "user");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ((*result)["login"], "ana");
    // The whole vector is compared, so order counts. curl honours "-q" only as the first argument,
    // "--config -" makes it read further options from standard input, and the address comes last,
    // where the script looks for it.
    const std::vector<std::string> expected = {
        "-q",            "--silent",     "--show-error", "--max-time", "30",       "--proto",
        "=https",        "--header",     "Accept: application/json", "--header", "User-Agent: Quorvane",
        "--write-out",   "\n%{http_code}", "--config", "-",        github_user_url};
    EXPECT_EQ(curl.args(github_user_url), expected);
    EXPECT_EQ(curl.input(github_user_url), "header = \"Authorization: Bearer s3cr3t\"\n");
}

TEST(HostingApi, CredentialLinePerServiceAndKind) {
    struct Case {
        Account account;
        std::string token, url, input;
    };
    // Each address is the account's own plus the API base of the service, or a separate API host
    // for github.com and bitbucket.org. A folder in the account's address stays in front:
    // ".../sub/" becomes ".../sub/api/v4/user".
    const std::vector<Case> cases = {
        {{ServiceKind::GitLab, "https://gitlab.com/", false, AuthKind::Token, ""}, "glpat-SECRET", "https://gitlab.com/api/v4/user",
         "header = \"PRIVATE-TOKEN: glpat-SECRET\"\n"},
        {{ServiceKind::GitLabServer, "https://gl.example.com:8443/sub/", false, AuthKind::Password, "ana"}, "pw-SECRET",
         "https://gl.example.com:8443/sub/api/v4/user", "user = \"ana:pw-SECRET\"\n"},
        {{ServiceKind::GitHubEnterprise, "https://ghe.example.com/", false, AuthKind::Token, ""}, "tok-SECRET",
         "https://ghe.example.com/api/v3/user", "header = \"Authorization: Bearer tok-SECRET\"\n"},
        // The e-mail address, not the fixed git user of API tokens, authenticates the request.
        {{ServiceKind::Bitbucket, "https://bitbucket.org/", false, AuthKind::ApiToken, "ana@example.com"}, "at-SECRET",
         "https://api.bitbucket.org/2.0/user", "user = \"ana@example.com:at-SECRET\"\n"},
        {{ServiceKind::BitbucketServer, "https://bbs.example.com/", false, AuthKind::Token, ""}, "tok-SECRET",
         "https://bbs.example.com/rest/api/1.0/user", "header = \"Authorization: Bearer tok-SECRET\"\n"},
        // Quotes and backslashes are escaped so that curl reads the value back intact.
        {{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Password, "a\"b\\"}, "p\\\"q",
         "https://api.github.com/user", "user = \"a\\\"b\\\\:p\\\\\\\"q\"\n"},
        // A public account sends no credential: standard input is closed at once.
        {{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"}, "", "https://api.github.com/user",
         ""},
    };
    for (const Case& c : cases) {
        // A new FakeCurl for each case keeps the recorded input apart, since two GitHub cases ask
        // for the same address.
        FakeCurl curl;
        curl.respond(c.url, "{}");
        auto result = hosting_api_get(c.account, c.token, "user");
        EXPECT_TRUE(result.ok()) << c.url << ": " << result.error();
        EXPECT_EQ(curl.input(c.url), c.input) << c.url;
        // An empty token would be found at position 0 of every argument, so the search below makes
        // sense only for a real one.
        if (c.token.empty()) continue;
        for (const std::string& arg : curl.args(c.url))
            EXPECT_EQ(arg.find(c.token), std::string::npos) << "token on the command line";
    }
}

TEST(HostingApi, ControlCharactersAreRefusedBeforeCurlStarts) {
    FakeCurl curl;
    Account account = github_token();
    // The first token would add a header line of its own to curl's configuration. The one with a
    // NUL needs the explicit length 3, or the string would end after "a". The last is U+0085 in
    // UTF-8, a control character outside ASCII.
    for (const std::string& token : std::vector<std::string>{"a\nheader = \"X: y\"", "a\tb", "a\rb", std::string("a\0b", 3), "a\x7f", "a\xc2\x85"}) {
        auto result = hosting_api_get(account, token, "user");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "Usuário ou token com caracteres inválidos.");
    }
    // A password account sends its user name, so the name is checked as well. The token is
    // harmless here, which leaves the name as the only cause of the refusal.
    account.auth = AuthKind::Password;
    account.username = "ana\nuser = \"x:y\"";
    auto result = hosting_api_get(account, "fine", "user");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Usuário ou token com caracteres inválidos.");
    // The script appends to its address list on every run, so an empty list shows that curl was
    // not started.
    EXPECT_TRUE(curl.urls().empty());
}

// curl's "user" line splits at the first ":"; the kinds that send the name refuse one holding it.
TEST(HostingApi, UserNameWithAColonIsRefusedWhereItIsSent) {
    FakeCurl curl;
    for (AuthKind auth : {AuthKind::Password, AuthKind::ApiToken}) {
        // Sent as "ana:x:secret", this would reach the server as user "ana" with password
        // "x:secret".
        const Account account{ServiceKind::Bitbucket, "https://bitbucket.org/", false, auth, "ana:x"};
        auto result = hosting_api_get(account, "secret", "user");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "O nome de usuário não pode conter \":\".");
    }
    EXPECT_TRUE(curl.urls().empty());
    // A token account sends no user name: nothing to refuse.
    const Account token{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana:x"};
    // This call does get as far as curl, so it needs an answer.
    curl.respond(github_user_url, "{}");
    EXPECT_TRUE(hosting_api_get(token, "secret", "user").ok());
}

TEST(HostingApi, ResponsesAndTheirErrors) {
    struct Case {
        ServiceKind service;
        std::string out, err;
        int exit_code;
        bool ok;
        std::string expected;  // the error text, or the document as JSON text
    };
    // The output is the body, a line feed and the status, as --write-out adds it: "[1,\n2]\n200"
    // splits into the body "[1,\n2]" and the status 200. With a non-zero exit code curl's own
    // error text is reported, without its final line feed.
    const std::vector<Case> cases = {
        {ServiceKind::GitHub, "[1,\n2]\n200", "", 0, true, "[1,2]"},
        {ServiceKind::GitHub, "  {\"a\": 1}  \n201", "", 0, true, R"({"a":1})"},
        // The status is what follows the very last line feed, even when the body ends in a number.
        {ServiceKind::GitHub, "404\n200", "", 0, true, "404"},
        {ServiceKind::GitHub, "\n200", "", 0, false, "O servidor respondeu algo inesperado."},
        {ServiceKind::GitHub, "<html>hi</html>\n200", "", 0, false, "O servidor respondeu algo inesperado."},
        {ServiceKind::GitHub, "{} trailing\n200", "", 0, false, "O servidor respondeu algo inesperado."},
        {ServiceKind::GitHub, "{}\n401", "", 0, false, "O GitHub recusou o login. Confira o usuário e o token."},
        {ServiceKind::GitLabServer, "{}\n403", "", 0, false,
         "O GitLab (servidor próprio) negou o acesso (permissão do token ou limite de consultas)."},
        {ServiceKind::Bitbucket, "{}\n404", "", 0, false, "O Bitbucket não encontrou o que foi pedido."},
        {ServiceKind::BitbucketServer, "oops\n500", "", 0, false, "O Bitbucket Server respondeu com o erro 500."},
        // No readable status counts as 0.
        {ServiceKind::GitHub, "", "", 0, false, "O GitHub respondeu com o erro 0."},
        {ServiceKind::GitHub, "{}\n70000", "", 0, false, "O GitHub respondeu com o erro 0."},
        {ServiceKind::GitHub, "{}\n-200", "", 0, false, "O GitHub respondeu com o erro 0."},
        {ServiceKind::GitHub, "", "curl: (6) Could not resolve host: api.github.com\n", 6, false,
         "Sem resposta do servidor: curl: (6) Could not resolve host: api.github.com"},
        {ServiceKind::GitHub, "[]\n000", "curl: (28) Operation timed out\n", 28, false,
         "Sem resposta do servidor: curl: (28) Operation timed out"},
    };
    for (const Case& c : cases) {
        // respond_raw writes the error and exit files only when there is something to put in them.
        // A shared folder would let one case's failure leak into the next case with the same
        // address.
        FakeCurl curl;
        Account account = github_token();
        account.service = c.service;
        account.url = "https://h.example.com/";
        // The base is asked from api_base_url, so one loop serves every service whatever address
        // it derives.
        std::string url = api_base_url(c.service, account.url) + "x";
        curl.respond_raw(url, c.out, c.err, c.exit_code);
        auto result = hosting_api_get(account, "t", "x");
        ASSERT_EQ(result.ok(), c.ok) << c.out << (result.ok() ? "" : " -> " + result.error());
        // dump() writes compact JSON, so the expected text has none of the spaces or line feeds of
        // the body.
        if (c.ok)
            EXPECT_EQ(result->dump(), c.expected);
        else
            EXPECT_EQ(result.error(), c.expected);
    }
}

TEST(HostingApi, CurlMissingFromTheSearchPath) {
    quorvane::testing::TempDir empty;
    // The only folder on the search path is empty, so no curl can be found, not even an installed
    // one.
    quorvane::testing::ScopedEnv path("PATH", empty.path().c_str());
    auto result = hosting_api_get(github_token(), "t", "user");
    ASSERT_FALSE(result.ok());
    // rfind with position 0 tests for a prefix; what follows it is left open.
    EXPECT_EQ(result.error().rfind("Não foi possível usar o curl: ", 0), 0u) << result.error();
}

TEST(HostingApi, AddressThatWouldReadAsAnOptionIsRefused) {
    FakeCurl curl;
    // The address starts with "--", so curl would take it for an option. The account is public and
    // has no token, which keeps credentials out of the matter.
    Account account{ServiceKind::GitLabServer, "--output=/tmp/x/", false, AuthKind::Public, "ana"};
    auto result = hosting_api_get(account, "", "user");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Endereço de servidor inválido.");
    EXPECT_TRUE(curl.urls().empty());
}

TEST(HostingApi, RealCurlRefusesPlainHttp) {
    // curl refuses the scheme before it connects anywhere.
    platform::ProcessSpec version;
    version.program = "curl";
    version.arguments = {"--version"};
    auto probe = platform::run_process(version);
    // Without a working curl the call below would fail for another reason, so the test is skipped.
    if (!probe || probe->exit_code != 0) GTEST_SKIP() << "curl is not installed";
    Account account{ServiceKind::GitHubEnterprise, "http://127.0.0.1:9/", false, AuthKind::Public, "ana"};
    auto result = hosting_api_get(account, "", "user");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("Sem resposta do servidor: ", 0), 0u) << result.error();
    // The prefix alone would fit other curl failures too; the message must also name the scheme.
    EXPECT_NE(result.error().find("http"), std::string::npos) << result.error();
}
