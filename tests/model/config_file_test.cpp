#include "model/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "model/config_fixture.h"
#include "model/config_json.h"

using namespace quorvane;
using quorvane::testing::ConfigFile;
using quorvane::testing::ScopedEnv;
using quorvane::testing::TempDir;
using quorvane::testing::full_config;
namespace fs = std::filesystem;

TEST(ConfigFilePath, FollowsTheEnvironment) {
    {
        ScopedEnv dir("QUORVANE_CONFIG_DIR", "/tmp/q");
        EXPECT_EQ(config_file_path(), fs::path("/tmp/q/config.json"));
    }
    {
        ScopedEnv dir("QUORVANE_CONFIG_DIR", "relative");
        EXPECT_EQ(config_file_path(), fs::path("relative/config.json"));
    }
    ScopedEnv unset("QUORVANE_CONFIG_DIR", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(config_file_path(), fs::path("/xdg/Quorvane/config.json"));
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/ana");
    EXPECT_EQ(config_file_path(), fs::path("/home/ana/.config/Quorvane/config.json"));
}

TEST(ConfigFile, EveryKeyReadsBackEqual) {
    ConfigFile f;
    Config c = full_config();
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    EXPECT_EQ(load_config_file(f.file), c);
    EXPECT_FALSE(fs::exists(f.dir / "config.tmp"));
}

TEST(ConfigFile, ThousandsOfBookmarksReadBack) {
    ConfigFile f;
    Config c = default_config();
    for (int i = 0; i < 5000; ++i)
        c.bookmarks.push_back({"repo " + std::to_string(i), "/srv/git/repo" + std::to_string(i), i % 7 ? "" : "sete"});
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    EXPECT_EQ(load_config_file(f.file), c);
}

TEST(ConfigFile, SavingTwiceGivesTheSameBytes) {
    ConfigFile f;
    ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
    std::string first = f.read();
    ASSERT_TRUE(save_config_file(load_config_file(f.file), f.file).ok());
    EXPECT_EQ(f.read(), first);
}

TEST(ConfigFile, NonFiniteFloatIsNotWritten) {
    ConfigFile f;
    f.write("{\"tabs\": [\"/keep\"]}");
    Config c = default_config();
    c.sidebar_width = std::numeric_limits<float>::infinity();
    auto saved = save_config_file(c, f.file);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "sidebar_width is not a finite number");
    EXPECT_EQ(f.read(), "{\"tabs\": [\"/keep\"]}");
}

TEST(ConfigReading, MissingFileOrFolderInItsPlaceGiveTheDefaults) {
    ConfigFile f;
    EXPECT_EQ(load_config_file(f.file), default_config());
    fs::create_directory(f.file);
    EXPECT_EQ(load_config_file(f.file), default_config());
}

TEST(ConfigReading, LegacyGithubUsersBecomeAccountsOnce) {
    const Account ana = account_from_legacy_github_user("ana");
    const Account bia = account_from_legacy_github_user("bia");
    Account ana_token = ana;
    ana_token.auth = AuthKind::Token;  // the key holds no authentication: the same account
    struct Case {
        const char* name;
        std::string text;
        std::vector<Account> accounts;
    };
    const std::vector<Case> cases = {
        {"the same name twice", R"({"github_users": ["ana", "ana"]})", {ana}},
        {"a name already listed",
         R"({"github_users": ["ana", "bia"], "accounts": [{"service": "GitHub", "url": "https://github.com/",
             "auth": "Token", "username": "ana"}]})",
         {ana_token, bia}},
        {"a name under another address is a new account",
         R"({"github_users": ["ana"], "accounts": [{"service": "GitHub", "url": "https://github.com",
             "auth": "Public", "username": "ana"}]})",
         {Account{ServiceKind::GitHub, "https://github.com", false, AuthKind::Public, "ana"}, ana}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ConfigFile f;
        f.write(test.text);
        Config c = load_config_file(f.file);
        EXPECT_TRUE(c.github_users.empty());
        EXPECT_EQ(c.accounts, test.accounts);
        ASSERT_TRUE(save_config_file(c, f.file).ok());
        EXPECT_NE(f.read().find("\"github_users\": [],"), std::string::npos);
        EXPECT_EQ(load_config_file(f.file), c);
    }
}

TEST(ConfigWriting, CreatesTheMissingFolderOnFirstSave) {
    TempDir dir;
    ScopedEnv env("QUORVANE_CONFIG_DIR", (dir.path() / "a" / "b").c_str());
    EXPECT_EQ(load_config(), default_config());
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    Config c = default_config();
    c.show_bookmarks = true;
    ASSERT_TRUE(save_config(c).ok());
    EXPECT_EQ(load_config(), c);
}

TEST(ConfigWriting, FailuresLeaveTheOldFile) {
    struct Case {
        const char* name;
        std::function<void(ConfigFile&, Config&)> arrange;
        std::string error;  // empty: any system error text
    };
    const std::vector<Case> cases = {
        {"tab folder not UTF-8", [](ConfigFile&, Config& c) { c.tabs = {"/src/\xFF"}; },
         "path contains invalid UTF-8 characters"},
        {"bookmark path not UTF-8", [](ConfigFile&, Config& c) { c.bookmarks = {{"x", "/src/\xC3", ""}}; },
         "path contains invalid UTF-8 characters"},
        {"config.tmp is a folder", [](ConfigFile& f, Config&) { fs::create_directory(f.dir / "config.tmp"); },
         "É uma pasta (os error 21)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ConfigFile f;
        ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
        std::string old = f.read();
        Config c = default_config();
        test.arrange(f, c);
        Config before = c;
        auto saved = save_config_file(c, f.file);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), test.error);
        EXPECT_EQ(c, before);
        EXPECT_EQ(f.read(), old);
        EXPECT_FALSE(fs::exists(f.dir / "config.json.bak"));
    }
}

TEST(ConfigWriting, FolderThatCannotBeCreated) {
    TempDir dir;
    dir.write("file", "x");
    auto saved = save_config_file(default_config(), dir / "file" / "config.json");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Não é uma pasta (os error 20)");
    EXPECT_EQ(dir.read("file"), "x");
}

TEST(ConfigWriting, UnwritableFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ConfigFile f;
    ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
    std::string old = f.read();
    fs::permissions(f.dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto saved = save_config_file(default_config(), f.file);
    fs::permissions(f.dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Permissão negada (os error 13)");
    EXPECT_EQ(f.read(), old);
}

TEST(ConfigWriting, FolderInPlaceOfTheFileIsKept) {
    ConfigFile f;
    fs::create_directory(f.file);
    f.dir.write("config.json/inside", "data");
    auto saved = save_config_file(default_config(), f.file);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(f.read("config.json/inside"), "data");
    // The new content waits in config.tmp.
    EXPECT_EQ(parse_config(f.read("config.tmp")).ok(), true);
}

TEST(ConfigWriting, OverwritesAnOldTemporaryFile) {
    ConfigFile f;
    f.dir.write("config.tmp", std::string(100000, 'x'));
    ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
    EXPECT_EQ(load_config_file(f.file), full_config());
}

TEST(ConfigWriting, UnreadableFileIsKeptBeforeTheFirstSave) {
    ConfigFile f;
    const std::string typo = "{\"bookmarks\": [{\"name\": \"app\", \"path\": \"/src/app\"},]}";
    f.write(typo);
    Config c = load_config_file(f.file);
    EXPECT_EQ(c, default_config());
    EXPECT_EQ(f.read(), typo);  // reading changes nothing
    c.show_bookmarks = true;
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    EXPECT_EQ(f.read("config.json.bak"), typo);
    EXPECT_EQ(load_config_file(f.file), c);
    // Once the file reads, later saves keep no further copies.
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    EXPECT_FALSE(fs::exists(f.dir / "config.json.bak.1"));
    EXPECT_EQ(f.read("config.json.bak"), typo);
}

TEST(ConfigWriting, EarlierCopiesAreNeverOverwritten) {
    ConfigFile f;
    f.dir.write("config.json.bak", "first");
    f.dir.write("config.json.bak.1", "second");
    f.write("{\"fetch_minutes\": -1}");
    ASSERT_TRUE(save_config_file(default_config(), f.file).ok());
    EXPECT_EQ(f.read("config.json.bak"), "first");
    EXPECT_EQ(f.read("config.json.bak.1"), "second");
    EXPECT_EQ(f.read("config.json.bak.2"), "{\"fetch_minutes\": -1}");
}

TEST(ConfigWriting, NoCopyOfReadableOrEmptyFiles) {
    for (std::string text : {"", "{}", "{\"unknown\": 1}"}) {
        SCOPED_TRACE(text);
        ConfigFile f;
        f.write(text);
        ASSERT_TRUE(save_config_file(default_config(), f.file).ok());
        EXPECT_FALSE(fs::exists(f.dir / "config.json.bak"));
    }
}

TEST(ConfigWriting, FileWithoutReadPermissionIsKept) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ConfigFile f;
    f.write("{\"fetch_tags\": true}");
    fs::permissions(f.file, fs::perms::owner_write);
    EXPECT_EQ(load_config_file(f.file), default_config());
    ASSERT_TRUE(save_config_file(default_config(), f.file).ok());
    fs::permissions(f.dir / "config.json.bak", fs::perms::owner_all);
    EXPECT_EQ(f.read("config.json.bak"), "{\"fetch_tags\": true}");
}

TEST(ConfigWriting, NoSecretReachesTheFile) {
    ConfigFile f;
    f.write(R"({"accounts": [{"service": "GitLab", "url": "https://gitlab.com/", "ssh": false, "auth": "Token",
                "username": "ana", "token": "glpat-s3cr3t", "password": "hunter2"}],
                "token": "glpat-s3cr3t"})");
    Config c = load_config_file(f.file);
    ASSERT_EQ(c.accounts.size(), 1u);
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    std::string text = f.read();
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("token\""), std::string::npos);
}

TEST(ConfigFile, ExistingFile) {
    TempDir dir;
    dir.write("tool", "#!");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "tool", dir / "link");
    fs::create_symlink(dir / "gone", dir / "dangling");
    EXPECT_EQ(existing_file(dir / "tool"), dir / "tool");
    EXPECT_EQ(existing_file(dir / "link"), dir / "link");
    EXPECT_EQ(existing_file(dir / "folder"), std::nullopt);
    EXPECT_EQ(existing_file(dir / "missing"), std::nullopt);
    EXPECT_EQ(existing_file(dir / "dangling"), std::nullopt);
}
