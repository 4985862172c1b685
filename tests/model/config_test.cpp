/*
 * Checks the settings a fresh Config starts with, by calling default_config() with HOME replaced
 * first, because the projects folder is taken from it.
 */
#include "model/config.h"

#include <gtest/gtest.h>

#include "fixtures/scoped_env.h"

using namespace quorvane;
using quorvane::testing::ScopedEnv;

TEST(ConfigDefaults, MatchTheTable) {
    ScopedEnv home("HOME", "/home/ana");
    Config c = default_config();
    EXPECT_TRUE(c.tabs.empty() && c.bookmarks.empty() && c.folders.empty() && c.github_users.empty() &&
                c.accounts.empty());
    EXPECT_EQ(c.active_tab, 0u);
    EXPECT_EQ(c.projects_dir, "/home/ana");
    EXPECT_EQ(c.diff_context, 3u);
    EXPECT_EQ(c.tab_width, 4u);
    EXPECT_EQ(c.fetch_minutes, 10u);
    EXPECT_TRUE(c.show_org_repos && c.show_branch_labels && c.show_tag_labels && c.show_whitespace &&
                c.fetch_automatically && c.pull_commit && c.refresh_on_changes);
    EXPECT_FALSE(c.ignore_whitespace || c.fetch_prune || c.fetch_tags || c.push_tags || c.allow_force_push ||
                 c.show_bookmarks);
    EXPECT_EQ(c.sidebar_width, 207.0f);
    // The fraction is stored as a float: widened to double, 0.49f is exactly this number and not
    // 0.49.
    EXPECT_EQ(static_cast<double>(c.history_fraction), 0.49000000953674316);
    EXPECT_EQ(c.details_fraction, 0.5f);
}

TEST(ConfigDefaults, ProfileFolderThatIsNotUtf8IsShownWithReplacementCharacters) {
    // A lone 0xE1 byte is not valid UTF-8, so it comes back as U+FFFD, bytes EF BF BD.
    ScopedEnv home("HOME", "/home/an\xE1");
    EXPECT_EQ(default_config().projects_dir, "/home/an\xEF\xBF\xBD");
}
