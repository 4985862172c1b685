#include "engine/url_credentials.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(UrlCredentials, EveryAddressLosesItsUserPartWhateverItHolds) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"https://ana:s3cret@example.com/team/repo.git", "https://***@example.com/team/repo.git"},
        {"https://ghp_token@github.com/team/repo.git", "https://***@github.com/team/repo.git"},
        {"https://ana:p@ss@example.com/repo", "https://***@example.com/repo"},  // the last "@" ends it
        {"https://user:pa:ss@example.com:8443/x", "https://***@example.com:8443/x"},
        // Quotes, "/", "?" and "#" in a password belong to the user part.
        {"https://alice:S3cret'Pw@host/a.git", "https://***@host/a.git"},
        {"https://alice:S3cret\"Pw@host/a.git", "https://***@host/a.git"},
        {"fatal: unable to access 'https://alice:S3cret'Pw@host/a.git/': 403",
         "fatal: unable to access 'https://***@host/a.git/': 403"},
        {"https://alice:S3c/ret@host/a", "https://***@host/a"},
        {"https://alice:S3c?ret#x@host/a", "https://***@host/a"},
        // An "@" in the path of an address without a user part hides more than it needs to.
        {"https://example.com/repo@v1", "https://***@v1"},
        {"'https://host'@x", "'https://***@x"},
        // White space and control characters end an address.
        {"fetch https://me:s3cr3t@host/a.git and http://tok@other/b", "fetch https://***@host/a.git and http://***@other/b"},
        {"https://host a@b", "https://host a@b"},
        {"https://host\xC2\xA0u@x", "https://host\xC2\xA0u@x"},
        {"https://u:p@h/x\x1b[0m@y", "https://***@h/x\x1b[0m@y"},
        {"x://u@h/p\nx://v@k", "x://***@h/p\nx://***@k"},
        {"https://ü:p@hôst/x", "https://***@hôst/x"},
        {"a://b://c@d", "a://***@d"},
        {"git@example.com:team/repo.git", "git@example.com:team/repo.git"},  // no scheme, no secret
        {"/srv/git/repo.git", "/srv/git/repo.git"},
        {"https://@example.com/repo", "https://@example.com/repo"},
        {"x://", "x://"},
        {"no url here", "no url here"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(redact_credentials(c.in), c.out) << c.in;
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
        {"https://***@host/a", "https://alice:S3c'r\"et@host/a", "https://alice:S3c'r\"et@host/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(unmask_url_credentials(c.shown, c.stored), c.meant) << c.shown;
    for (const char* address : {stored.c_str(), "https://alice:S3cret'Pw@host/a", "https://a:b@h/repo@v1"})
        EXPECT_EQ(unmask_url_credentials(redact_credentials(address), address), address);
}

}  // namespace
}  // namespace quorvane
