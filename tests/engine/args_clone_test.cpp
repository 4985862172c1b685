/*
 * Checks the argument vectors built for git clone and git init. Options come first and a --
 * precedes source and destination; empty branch and depth fields add no argument.
 */
#include <gtest/gtest.h>

#include "engine/args.h"

namespace quorvane {
namespace {

TEST(Args, Clone) {
    struct Case {
        const char* name;
        CloneOptions options;
        ArgVector expected;
    };
    const Case cases[] = {
        {"defaults", {"https://x/r.git", "/d/r", "", "", true},
         {"clone", "--progress", "--recurse-submodules", "--", "https://x/r.git", "/d/r"}},
        {"every option", {"/src/r", "/d/r", "dev", "+5", false},
         {"clone", "--progress", "--branch=dev", "--depth=+5", "--", "/src/r", "/d/r"}},
    };
    for (const Case& c : cases) {
        auto args = build_clone_args(c.options);
        ASSERT_TRUE(args) << c.name;
        EXPECT_EQ(*args, c.expected) << c.name;
    }
    // A source with a leading dash is refused outright, not just placed after the --; as an
    // option, --upload-pack would name a command to run.
    const auto refused = build_clone_args({"--upload-pack=touch x", "/d/r", "", "", true});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kOptionLikeCloneSource);
    EXPECT_EQ(build_init_args(), (ArgVector{"init", "-q"}));
}

}  // namespace
}  // namespace quorvane
