/*
 * Pins down the pure text rules around an account: the stored names of its enums, the key it is
 * filed under, the addresses derived from its service, and the encoding of text placed in an
 * address. Most checks are tables of input and exact expected output, with no network or process
 * involved. The clone tests come in two layers: clone_url_for picks and rewrites an address
 * without judging its host, and checked_clone_url returns that same address or an error that
 * quotes it. A change to the first therefore shows in the results of both.
 */
#include "remote/account.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace quorvane;

TEST(Account, StoredNamesReadBackAndNothingElse) {
    // Walks the full lists of kinds, so a kind added to a list without a matching name and parser
    // entry fails here.
    for (ServiceKind kind : all_service_kinds) EXPECT_EQ(parse_service_kind(service_kind_name(kind)), kind);
    for (AuthKind kind : all_auth_kinds) EXPECT_EQ(parse_auth_kind(auth_kind_name(kind)), kind);
    // Parsing is exact: letter case counts and blanks are not trimmed, so "GitHub " with its
    // trailing blank gives no kind instead of GitHub.
    for (const char* name : {"github", "GITHUB", "GitHub ", "", "Gitea"}) EXPECT_EQ(parse_service_kind(name), std::nullopt);
    for (const char* name : {"token", "OAuth", ""}) EXPECT_EQ(parse_auth_kind(name), std::nullopt);
}

TEST(Account, KeyJoinsServiceUrlAndUser) {
    // The backslash and percent sign in the user name show that a key is plain text as long as no
    // part holds "|": nothing is escaped, so keys already stored keep matching.
    Account a{ServiceKind::GitLabServer, "https://gl.example.com/", true, AuthKind::Token, "ana\\b%"};
    EXPECT_EQ(format_account_key(a), "GitLabServer|https://gl.example.com/|ana\\b%");  // as stored keys are
    Account other_server = a;
    other_server.url = "https://gl2.example.com/";
    // The login kind and the SSH preference are not part of the key, so changing either one leaves
    // the account under the same key.
    Account other_auth = a;
    other_auth.auth = AuthKind::Password;
    other_auth.ssh = false;
    EXPECT_NE(format_account_key(other_server), format_account_key(a));
    EXPECT_EQ(format_account_key(other_auth), format_account_key(a));
    EXPECT_EQ(account_from_legacy_github_user("ana"),
              (Account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"}));
}

// "|" in a part would let two different accounts share one key (and one cached token).
TEST(Account, KeysOfPartsHoldingTheSeparatorNeverCollide) {
    const std::vector<Account> accounts = {
        {ServiceKind::GitLabServer, "https://gl.example.com/|x", false, AuthKind::Password, "ana"},
        {ServiceKind::GitLabServer, "https://gl.example.com/", false, AuthKind::Password, "x|ana"},
        {ServiceKind::GitLabServer, "https://gl.example.com/|x|ana", false, AuthKind::Password, ""},
        {ServiceKind::GitLabServer, "https://gl.example.com/", false, AuthKind::Password, "x%7Cana"},
        {ServiceKind::GitLabServer, "https://gl.example.com/%7Cx", false, AuthKind::Password, "ana"},
        {ServiceKind::GitLabServer, "https://gl.example.com/%7Cx", false, AuthKind::Password, "ana|"},
    };
    // Starting `j` after `i` compares each pair once and no account with itself: 15 pairs for six
    // accounts.
    for (std::size_t i = 0; i < accounts.size(); ++i)
        for (std::size_t j = i + 1; j < accounts.size(); ++j)
            EXPECT_NE(format_account_key(accounts[i]), format_account_key(accounts[j])) << i << " " << j;
    EXPECT_EQ(format_account_key(accounts[1]), "|GitLabServer|https://gl.example.com/|x%7Cana");
}

TEST(Account, ServiceAddresses) {
    struct Case {
        ServiceKind service;
        std::string url, api, token_page;
    };
    const std::vector<Case> cases = {
        {ServiceKind::GitHub, "https://github.com/", "https://api.github.com/", "https://github.com/settings/tokens"},
        {ServiceKind::GitHubEnterprise, "https://ghe.example.com/", "https://ghe.example.com/api/v3/",
         "https://ghe.example.com/settings/tokens"},
        {ServiceKind::GitLab, "https://gitlab.com/", "https://gitlab.com/api/v4/",
         "https://gitlab.com/-/user_settings/personal_access_tokens"},
        {ServiceKind::GitLabServer, "https://gl.example.com/sub/", "https://gl.example.com/sub/api/v4/",
         "https://gl.example.com/sub/-/user_settings/personal_access_tokens"},
        {ServiceKind::Bitbucket, "https://bitbucket.org/", "https://api.bitbucket.org/2.0/",
         "https://id.atlassian.com/manage-profile/security/api-tokens"},
        {ServiceKind::BitbucketServer, "https://bb.example.com/", "https://bb.example.com/rest/api/1.0/",
         "https://bb.example.com/account"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(service_kind_name(test.service));
        EXPECT_EQ(api_base_url(test.service, test.url), test.api);
        EXPECT_EQ(token_page_url(test.service, test.url), test.token_page);
        if (auto base = fixed_web_base(test.service)) {
            EXPECT_EQ(*base, test.url);
        }
        // Being self-hosted and having a fixed web address exclude each other, so a new service
        // has to be entered consistently for both functions.
        EXPECT_EQ(is_self_hosted(test.service), !fixed_web_base(test.service).has_value());
    }
    EXPECT_EQ(service_display_name(ServiceKind::GitLabServer), "GitLab (servidor próprio)");
    EXPECT_EQ(auth_display_name(AuthKind::Public), "Sem login (só públicos)");
}

TEST(Account, ServerAddressValidation) {
    // The scheme is judged before the rest, so an empty text gets this message and not the one
    // about an invalid address.
    const char* scheme = "O endereço precisa começar com https://";
    const char* invalid = "Endereço de servidor inválido.";
    // Surrounding blanks are cut, including the ideographic space U+3000 written here as the bytes
    // E3 80 80. The result ends in exactly one slash, whether the input had none or three, while
    // port and path stay as typed.
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"  https://git.example.com  ", "https://git.example.com/"},
        {"https://git.example.com///", "https://git.example.com/"},
        {"\xE3\x80\x80https://git.example.com:8443/sub\t", "https://git.example.com:8443/sub/"},
        {"https://git.example.com/sub/path/", "https://git.example.com/sub/path/"},
    };
    for (const auto& [text, url] : accepted) {
        auto got = validate_server_url(text);
        ASSERT_TRUE(got.ok()) << text << ": " << got.error();
        EXPECT_EQ(*got, url);
    }
    // The scheme must be in lower case. User information, a query and a fragment are refused too,
    // since API paths are appended to the address. C2 A0 is a no-break space and C2 85 a control
    // character, both encoded in UTF-8. Their literals are split before "b" because a hex escape
    // would otherwise take that letter as another digit.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"http://git.example.com", scheme},      {"HTTPS://git.example.com", scheme},
        {"git.example.com", scheme},             {"", scheme},
        {"https://", invalid},                   {"https:///git", invalid},
        {"https://git example.com", invalid},    {"https://ana@git.example.com", invalid},
        {"https://git.example.com?x", invalid},  {"https://git.example.com#x", invalid},
        {"https://git.example.com/\x7f", invalid}, {"https://a\xC2\xA0" "b", invalid},
        {"https://a\xC2\x85" "b", invalid},      {"https://a{b}", invalid},
        {"https://a[b]\"\\", invalid},
    };
    for (const auto& [text, error] : refused) {
        auto got = validate_server_url(text);
        // The error may be read only when there is no value, so a text that is wrongly accepted
        // ends the test here.
        ASSERT_FALSE(got.ok()) << text;
        EXPECT_EQ(got.error(), error) << text;
    }
}

TEST(Account, CloneAddresses) {
    RemoteRepo repo;
    // The address already names a user, so the table can show that user being replaced for an
    // account with a login and kept for a public one.
    repo.clone_url = "https://old@bitbucket.org/team/app.git";
    repo.ssh_url = "git@bitbucket.org:team/app.git";
    struct Case {
        const char* name;
        AuthKind auth;
        bool ssh;
        std::string username, ssh_url, clone_url, expected;
    };
    // The user name is percent-encoded, so an "@" inside it cannot end the user part early:
    // "ána@x" becomes %C3%A1na%40x, where C3 A1 are the UTF-8 bytes of "á". An API token account
    // puts a fixed name there instead of its e-mail address. SSH is used only when the repository
    // lists such an address; otherwise the https one is rewritten as usual.
    const std::vector<Case> cases = {
        {"ssh preferred", AuthKind::Token, true, "ana", repo.ssh_url, repo.clone_url, repo.ssh_url},
        {"ssh preferred but none listed", AuthKind::Token, true, "ana", "", "https://h.example/a/b.git",
         "https://ana@h.example/a/b.git"},
        {"public: unchanged", AuthKind::Public, false, "ana", "", repo.clone_url, repo.clone_url},
        {"user information replaced", AuthKind::Password, false, "ana", "", repo.clone_url,
         "https://ana@bitbucket.org/team/app.git"},
        {"api token user", AuthKind::ApiToken, false, "ana@example.com", "", repo.clone_url,
         "https://x-bitbucket-api-token-auth@bitbucket.org/team/app.git"},
        {"e-mail and accents encoded", AuthKind::Password, false, "ána@x", "", "https://h.example/r",
         "https://%C3%A1na%40x@h.example/r"},
        {"no path", AuthKind::Token, false, "ana", "", "https://h.example", "https://ana@h.example/"},
        {"not https: unchanged", AuthKind::Token, false, "ana", "", "http://h.example/r", "http://h.example/r"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RemoteRepo r = repo;
        r.ssh_url = test.ssh_url;
        r.clone_url = test.clone_url;
        // The account is on Bitbucket in each row although some addresses lead to other hosts:
        // clone_url_for does not compare the two, which is left to checked_clone_url.
        Account account{ServiceKind::Bitbucket, "https://bitbucket.org/", test.ssh, test.auth, test.username};
        EXPECT_EQ(clone_url_for(r, account), test.expected);
    }
}

// The addresses come from the server's answer: only those that lead back to the account's own
// server, in a form that git reads as an address and not as an option, are handed on.
TEST(Account, CheckedCloneAddresses) {
    const std::string foreign = "O endereço para clonar não é do servidor da conta: ";
    const std::string malformed = "O endereço para clonar não tem uma forma aceita: ";
    struct Case {
        const char* name;
        std::string account_url;
        bool ssh;
        std::string clone_url, ssh_url, expected_error;  // empty error: accepted
        // Rows that leave this out use a token, for which an https address gets its user part
        // replaced before the check. Rows about the user part itself therefore name Public, so
        // that the address reaches the check as written.
        AuthKind auth = AuthKind::Token;  // public accounts clone the server's address unchanged
    };
    // For https the host and port must both match: letter case is ignored, and a missing port
    // equals 443, but 9999 does not match 8443. The host is compared as a whole, so
    // gl.example.com.evil.example is foreign although it starts with the right name. An SSH
    // address may use a port of its own, as 7999 does here, because only its host has to agree.
    // Form comes first for SSH: an option in place of the user is malformed even when the host is
    // right.
    const std::vector<Case> cases = {
        {"https on the host", "https://gl.example.com/", false, "https://gl.example.com/g/app.git", "", ""},
        {"host in other letter case", "https://gl.example.com/", false, "https://GL.example.com/g/app.git", "", ""},
        {"server under a sub-path", "https://ex.com:8443/gitlab/", false, "https://ex.com:8443/gitlab/g/a.git", "", ""},
        {"explicit default port", "https://gl.example.com/", false, "https://gl.example.com:443/g/a.git", "", ""},
        {"https elsewhere", "https://gl.example.com/", false, "https://evil.example/g/app.git", "", foreign},
        {"https other port", "https://ex.com:8443/", false, "https://ex.com:9999/g/a.git", "", foreign},
        {"host as user information", "https://gl.example.com/", false, "https://gl.example.com@evil.example/a", "",
         foreign},
        {"https with a blank", "https://gl.example.com/", false, "https://gl.example.com/a b", "", malformed},
        // The host git contacts ends at "?" or "#" although an "@" follows; a backslash is part of
        // the user for git as for curl, so the host is the one after the "@".
        {"query before the user part", "https://gl.example.com/", false, "https://evil.example?@gl.example.com/a.git",
         "", malformed, AuthKind::Public},
        {"fragment before the user part", "https://gl.example.com/", false,
         "https://evil.example#@gl.example.com/a.git", "", malformed, AuthKind::Public},
        {"backslash in the user part", "https://gl.example.com/", false,
         "https://evil.example\\@gl.example.com/a.git", "", "", AuthKind::Public},
        {"query after the path", "https://gl.example.com/", false, "https://gl.example.com/a.git?x=1", "", malformed,
         AuthKind::Public},
        {"public with a user part", "https://gl.example.com/", false, "https://ana@gl.example.com/a.git", "", "",
         AuthKind::Public},
        {"a control character in the user part", "https://gl.example.com/", false,
         "https://an\xc2\x88" "a@gl.example.com/a.git", "", malformed, AuthKind::Public},
        {"a blank in the user part", "https://gl.example.com/", false, "https://an a@gl.example.com/a.git", "",
         malformed, AuthKind::Public},
        {"a line separator in the path", "https://gl.example.com/", false, "https://gl.example.com/a\xe2\x80\xa8" ".git",
         "", malformed, AuthKind::Public},
        {"an extra slash that curl skips", "https://gl.example.com/", false, "https:///gl.example.com/a.git", "",
         foreign, AuthKind::Public},
        {"public elsewhere", "https://gl.example.com/", false, "https://gl.example.com.evil.example/a.git", "",
         foreign, AuthKind::Public},
        {"https without path", "https://gl.example.com/", false, "https://gl.example.com", "", malformed},
        {"scp form", "https://gl.example.com/", true, "https://gl.example.com/g/a.git", "git@gl.example.com:g/a.git", ""},
        {"ssh scheme with port", "https://bbs.example.com/", true, "https://bbs.example.com/scm/p/a.git",
         "ssh://git@bbs.example.com:7999/p/a.git", ""},
        {"ssh scheme without user", "https://bbs.example.com/", true, "https://bbs.example.com/a.git",
         "ssh://bbs.example.com/p/a.git", ""},
        {"scp form elsewhere", "https://gl.example.com/", true, "https://gl.example.com/a.git", "git@evil.example:g/a.git",
         foreign},
        {"ssh scheme elsewhere", "https://gl.example.com/", true, "https://gl.example.com/a.git",
         "ssh://git@evil.example/g/a.git", foreign},
        {"option as user", "https://gl.example.com/", true, "https://gl.example.com/a.git",
         "-oProxyCommand=touch@gl.example.com:g/a.git", malformed},
        {"option as host", "https://gl.example.com/", true, "https://gl.example.com/a.git",
         "ssh://-oProxyCommand=x/g/a.git", malformed},
        {"option as path", "https://gl.example.com/", true, "https://gl.example.com/a.git", "git@gl.example.com:-u",
         malformed},
        {"another scheme", "https://gl.example.com/", true, "https://gl.example.com/a.git", "ext::sh -c touch% /tmp/x",
         malformed},
        {"file scheme", "https://gl.example.com/", true, "https://gl.example.com/a.git", "file:///tmp/x", malformed},
        {"local path", "https://gl.example.com/", true, "https://gl.example.com/a.git", "/tmp/x", malformed},
        {"bad port", "https://gl.example.com/", true, "https://gl.example.com/a.git", "ssh://git@gl.example.com:x/a",
         malformed},
        {"ssh preferred but none: https checked", "https://gl.example.com/", true, "https://evil.example/a.git", "",
         foreign},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RemoteRepo repo;
        repo.clone_url = test.clone_url;
        repo.ssh_url = test.ssh_url;
        // The service and the user name stay the same for each row, so a different outcome comes
        // from the addresses, the login kind or the SSH preference.
        const Account account{ServiceKind::GitLabServer, test.account_url, test.ssh, test.auth, "ana"};
        const auto checked = checked_clone_url(repo, account);
        if (test.expected_error.empty()) {
            ASSERT_TRUE(checked.ok()) << checked.error();
            // The check hands on the address unchanged, so what was examined is what git will be
            // given.
            EXPECT_EQ(*checked, clone_url_for(repo, account));
        } else {
            ASSERT_FALSE(checked.ok());
            EXPECT_EQ(checked.error(), test.expected_error + clone_url_for(repo, account));
        }
    }
}

TEST(Account, PercentEncoding) {
    // The path form keeps "/" as a separator but encodes "~", and the component form does the
    // reverse. Other bytes outside letters, digits, "-", "." and "_" are encoded one by one in
    // upper-case hex, so "ç" gives %C3%A7, and a blank becomes %20 and not "+". The last row
    // passes its length explicitly, since the zero byte would otherwise end the string, and shows
    // that bytes which are not valid UTF-8 are encoded as well.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        // text, path form, component form
        {"", "", ""},
        {"group/sub/name", "group/sub/name", "group%2Fsub%2Fname"},
        {"a-b.c_d~e", "a-b.c_d%7Ee", "a-b.c_d~e"},
        {"feature/ção", "feature/%C3%A7%C3%A3o", "feature%2F%C3%A7%C3%A3o"},
        {"a b+c%d@e", "a%20b%2Bc%25d%40e", "a%20b%2Bc%25d%40e"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF", "%00%7F%FF"},
    };
    for (const auto& [text, path, component] : cases) {
        EXPECT_EQ(percent_encode_path(text), path);
        EXPECT_EQ(percent_encode_component(text), component);
    }
}
