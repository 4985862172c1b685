#include "engine/url.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Url, MaskedAndRestored) {
    EXPECT_EQ(mask_url_credentials("https://ana:s3cret@git.example.com/team/app.git"),
              "https://***@git.example.com/team/app.git");
    EXPECT_EQ(mask_url_credentials("git@example.com:team/app.git"), "git@example.com:team/app.git");

    const std::string stored = "https://ana:s3cret@git.example.com/team/app.git";
    struct Case {
        const char* name;
        std::string edited;
        std::optional<std::string> kept;  // the address to store; none: the stored one stays
        bool refused = false;
    };
    const Case cases[] = {
        {"left as shown", "https://***@git.example.com/team/app.git", std::nullopt},
        {"left as shown, with blanks", "  https://***@git.example.com/team/app.git ", std::nullopt},
        {"new credentials typed", "https://bia:other@git.example.com/team/app.git",
         "https://bia:other@git.example.com/team/app.git"},
        {"credentials removed", "https://git.example.com/team/app.git", "https://git.example.com/team/app.git"},
        {"mask kept, host changed", "https://***@elsewhere.example.com/team/app.git", std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto result = restore_url_credentials(c.edited, stored);
        ASSERT_EQ(result.ok(), !c.refused) << c.name;
        if (result.ok()) {
            EXPECT_EQ(*result, c.kept) << c.name;
        }
    }
    // An address without credentials comes back as typed once changed, and unchanged as none.
    EXPECT_EQ(*restore_url_credentials("https://h/x", "https://h/x"), std::nullopt);
    EXPECT_EQ(*restore_url_credentials("https://h/y", "https://h/x"), std::optional<std::string>("https://h/y"));
}

}  // namespace
}  // namespace quorvane
