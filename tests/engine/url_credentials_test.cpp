#include "engine/url_credentials.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(UrlCredentials, MaskHidesTheUserInformation) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://ana:s3cret@example.com/team/repo.git", "https://***@example.com/team/repo.git"},
        {"https://ghp_token@github.com/team/repo.git", "https://***@github.com/team/repo.git"},
        {"https://ana:p@ss@example.com/repo", "https://***@example.com/repo"},  // the last "@" ends it
        {"https://example.com/repo@v1", "https://example.com/repo@v1"},         // "@" after the host
        {"https://example.com?user@x", "https://example.com?user@x"},
        {"git@example.com:team/repo.git", "git@example.com:team/repo.git"},  // no scheme, no secret
        {"/srv/git/repo.git", "/srv/git/repo.git"},
        {"https://@example.com/repo", "https://@example.com/repo"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_url_credentials(c.url), c.shown) << c.url;
}

TEST(UrlCredentials, UnmaskPutsTheStoredOneBackOnlyWhereItIsStillHidden) {
    const std::string stored = "https://ana:s3cret@example.com/team/repo.git";
    struct Case {
        const char* shown;
        const char* stored;
        const char* meant;
    };
    const Case cases[] = {
        {"https://***@example.com/team/repo.git", stored.c_str(), stored.c_str()},
        {"https://***@example.com/other.git", stored.c_str(), "https://ana:s3cret@example.com/other.git"},
        {"https://bia:novo@example.com/team/repo.git", stored.c_str(), "https://bia:novo@example.com/team/repo.git"},
        {"https://example.com/team/repo.git", stored.c_str(), "https://example.com/team/repo.git"},
        {"https://***@example.com/x", "https://example.com/x", "https://***@example.com/x"},  // nothing stored
        {"/srv/git/repo.git", stored.c_str(), "/srv/git/repo.git"},
    };
    for (const auto& c : cases) EXPECT_EQ(unmask_url_credentials(c.shown, c.stored), c.meant) << c.shown;
    EXPECT_EQ(unmask_url_credentials(mask_url_credentials(stored), stored), stored);
}

}  // namespace
}  // namespace quorvane
