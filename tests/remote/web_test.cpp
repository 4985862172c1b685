#include "remote/web.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

struct WebCase {
    const char* url;
    std::optional<std::string> expected;
};

TEST(WebUrl, RemoteFormsGiveHttpsAddresses) {
    const WebCase cases[] = {
        {"https://user:secret@github.com/team/project.git/", "https://github.com/team/project"},
        {"  https://github.com/team/project.git  ", "https://github.com/team/project"},
        {"http://example.org/team/project", "https://example.org/team/project"},
        {"https://git.example.org:8443/team/project.git", "https://git.example.org:8443/team/project"},
        {"https://example.org", "https://example.org"},
        {"ssh://git@example.org:2222/team/project.git", "https://example.org/team/project"},
        {"ssh://example.org/team/project", "https://example.org/team/project"},
        {"ssh://git@example.org", std::nullopt},
        {"git@github.com:team/project.git", "https://github.com/team/project"},
        {"git@gitlab.com:group/sub/project", "https://gitlab.com/group/sub/project"},
        {"C:\\repos\\project", std::nullopt},
        {"../relative/project", std::nullopt},
        {"/srv/git/project.git", std::nullopt},
        {"file:///srv/git/project.git", std::nullopt},
        {"", std::nullopt},
        // Only one ".git" suffix goes, and the slash before it stays.
        {"https://example.org/p.git.git", "https://example.org/p.git"},
        {"https://example.org/team/.git", "https://example.org/team/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(make_web_url_from_remote(c.url), c.expected) << c.url;
    }
}

struct PullRequestCase {
    const char* web_url;
    const char* branch;
    std::optional<std::string> expected;
};

TEST(WebUrl, PullRequestPagesOfThePublicHosts) {
    const PullRequestCase cases[] = {
        {"https://github.com/team/project", "feature/login ä",
         "https://github.com/team/project/compare/feature/login%20%C3%A4?expand=1"},
        {"https://gitlab.com/group/project", "fix-1.2_a",
         "https://gitlab.com/group/project/-/merge_requests/new?merge_request%5Bsource_branch%5D=fix-1.2_a"},
        {"https://bitbucket.org/team/project", "a&b?c#d",
         "https://bitbucket.org/team/project/pull-requests/new?source=a%26b%3Fc%23d"},
        {"https://github.com:8443/team/project", "main", std::nullopt},
        {"https://GitHub.com/team/project", "main", std::nullopt},
        {"https://git.example.org/team/project", "main", std::nullopt},
        {"http://github.com/team/project", "main", std::nullopt},
        {"https://github.com", "", "https://github.com/compare/?expand=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(make_pull_request_url(c.web_url, c.branch), c.expected) << c.web_url << " " << c.branch;
    }
}

TEST(WebUrl, TheRemoteWhosePageOpens) {
    const std::vector<Remote> remotes = {{"upstream", "git@github.com:up/app.git"},
                                         {"origin", "https://github.com/me/app.git"}};
    EXPECT_EQ(remote_web_url(std::nullopt, remotes), "https://github.com/me/app");
    EXPECT_EQ(remote_web_url("upstream", remotes), "https://github.com/up/app");
    EXPECT_EQ(remote_web_url("missing", remotes), std::nullopt);
    EXPECT_EQ(remote_web_url(std::nullopt, std::vector<Remote>{}), std::nullopt);
    EXPECT_EQ(remote_web_url(std::nullopt, std::vector<Remote>{{"only", "/srv/git/app.git"}}), std::nullopt);

    EXPECT_TRUE(pull_request_url("topic", remotes).has_value());
    EXPECT_EQ(pull_request_url("topic", std::vector<Remote>{{"origin", "https://git.example.com/a/b.git"}}),
              std::nullopt);
    EXPECT_EQ(pull_request_url("topic", std::vector<Remote>{}), std::nullopt);
}

}  // namespace
}  // namespace quorvane
