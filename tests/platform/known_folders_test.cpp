/*
 * Checks how the user's folders are found from environment variables: an absolute XDG path wins,
 * and otherwise a fixed subfolder of HOME is used. ScopedEnv sets each variable for the length of
 * a block, so the order of the blocks decides what a lookup sees.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>

#include "fixtures/scoped_env.h"

using namespace quorvane::platform;
using quorvane::testing::ScopedEnv;
namespace fs = std::filesystem;

TEST(KnownFolders, XdgFoldersWithTheHomeFolderBehind) {
    ScopedEnv home("HOME", "/home/ana");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        ScopedEnv data("XDG_DATA_HOME", "/data");
        ScopedEnv cache("XDG_CACHE_HOME", "/cache");
        EXPECT_EQ(user_config_folder(), fs::path("/cfg"));
        EXPECT_EQ(local_app_data_folder(), fs::path("/data"));
        EXPECT_EQ(user_cache_folder(), fs::path("/cache"));
    }
    // Relative or empty values are not XDG folders.
    for (const char* value : {"relative/cfg", "", static_cast<const char*>(nullptr)}) {
        ScopedEnv config("XDG_CONFIG_HOME", value);
        ScopedEnv data("XDG_DATA_HOME", value);
        ScopedEnv cache("XDG_CACHE_HOME", value);
        EXPECT_EQ(user_config_folder(), fs::path("/home/ana/.config"));
        EXPECT_EQ(local_app_data_folder(), fs::path("/home/ana/.local/share"));
        EXPECT_EQ(user_cache_folder(), fs::path("/home/ana/.cache"));
    }
    EXPECT_EQ(user_profile_folder(), fs::path("/home/ana"));
    EXPECT_TRUE(temporary_folder().has_value());
}

TEST(KnownFolders, EnvironmentPathTellsEmptyFromUnset) {
    {
        ScopedEnv set("QUORVANE_TEST_FOLDER", "");
        EXPECT_EQ(environment_path("QUORVANE_TEST_FOLDER"), fs::path());
    }
    // The inner block has ended, so the variable is unset again. This gives nullopt, whereas a
    // variable set to nothing gives an empty path.
    EXPECT_EQ(environment_path("QUORVANE_TEST_FOLDER"), std::nullopt);
}
