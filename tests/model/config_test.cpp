#include "model/config.h"
#include "model/config_file.h"
#include "model/config_json.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

using namespace quorvane;
using quorvane::testing::ScopedEnv;
using quorvane::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// A record with every key away from its default.
Config full_config() {
    Config c = default_config();
    c.tabs = {"/home/ana/src/app", "/home/ana/src/café"};
    c.active_tab = 1;
    c.bookmarks = {{"app", "/home/ana/src/app", ""}, {"Café \"com\" leite\\", "/home/ana/src/café", "Trabalho"}};
    c.folders = {"Trabalho", "tab\tand\nline/slash\x01"};
    c.accounts = {{ServiceKind::GitHubEnterprise, "https://git.example.com/", true, AuthKind::Token, "ana"},
                  {ServiceKind::Bitbucket, "https://bitbucket.org/", false, AuthKind::ApiToken, "ana@example.com"},
                  {ServiceKind::GitLabServer, "https://gl.example.com/sub/", false, AuthKind::Password, "ána"},
                  {ServiceKind::BitbucketServer, "https://bb.example.com/", true, AuthKind::Public, ""}};
    c.show_org_repos = false;
    c.show_branch_labels = false;
    c.show_tag_labels = false;
    c.projects_dir = "/home/ana/projetos";
    c.diff_context = 4294967295u;
    c.ignore_whitespace = true;
    c.show_whitespace = false;
    c.tab_width = 18446744073709551615u;
    c.fetch_automatically = false;
    c.fetch_minutes = 0;
    c.fetch_prune = true;
    c.fetch_tags = true;
    c.pull_commit = false;
    c.push_tags = true;
    c.allow_force_push = true;
    c.refresh_on_changes = false;
    c.show_bookmarks = true;
    c.sidebar_width = 333.3f;
    c.history_fraction = 0.1f;
    c.details_fraction = 1e-7f;
    return c;
}

struct ConfigFile {
    TempDir dir;
    fs::path file = dir.path() / "config.json";

    void write(const std::string& text) const { dir.write("config.json", text); }
    std::string read(const std::string& name = "config.json") const { return dir.read(name); }
};

}  // namespace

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
    EXPECT_EQ(static_cast<double>(c.history_fraction), 0.49000000953674316);
    EXPECT_EQ(c.details_fraction, 0.5f);
}

TEST(ConfigDefaults, ProfileFolderThatIsNotUtf8IsShownWithReplacementCharacters) {
    ScopedEnv home("HOME", "/home/an\xE1");
    EXPECT_EQ(default_config().projects_dir, "/home/an\xEF\xBF\xBD");
}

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

TEST(ConfigFile, ExactLayout) {
    Config c = default_config();
    c.projects_dir = "C:\\Users\\ana";
    c.tabs = {"/a"};
    c.bookmarks = {{"a \"b\"", "/a", ""}};
    c.folders = {"x\x1f\b\f\n\r\t/\x7f" "é"};
    c.accounts = {account_from_legacy_github_user("ana")};
    c.sidebar_width = 300;
    auto text = format_config(c);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              "{\n"
              "  \"tabs\": [\n"
              "    \"/a\"\n"
              "  ],\n"
              "  \"active_tab\": 0,\n"
              "  \"bookmarks\": [\n"
              "    {\n"
              "      \"name\": \"a \\\"b\\\"\",\n"
              "      \"path\": \"/a\",\n"
              "      \"folder\": \"\"\n"
              "    }\n"
              "  ],\n"
              "  \"folders\": [\n"
              "    \"x\\u001f\\b\\f\\n\\r\\t/\x7f" "é\"\n"
              "  ],\n"
              "  \"github_users\": [],\n"
              "  \"accounts\": [\n"
              "    {\n"
              "      \"service\": \"GitHub\",\n"
              "      \"url\": \"https://github.com/\",\n"
              "      \"ssh\": false,\n"
              "      \"auth\": \"Public\",\n"
              "      \"username\": \"ana\"\n"
              "    }\n"
              "  ],\n"
              "  \"show_org_repos\": true,\n"
              "  \"show_branch_labels\": true,\n"
              "  \"show_tag_labels\": true,\n"
              "  \"projects_dir\": \"C:\\\\Users\\\\ana\",\n"
              "  \"diff_context\": 3,\n"
              "  \"ignore_whitespace\": false,\n"
              "  \"show_whitespace\": true,\n"
              "  \"tab_width\": 4,\n"
              "  \"fetch_automatically\": true,\n"
              "  \"fetch_minutes\": 10,\n"
              "  \"fetch_prune\": false,\n"
              "  \"fetch_tags\": false,\n"
              "  \"pull_commit\": true,\n"
              "  \"push_tags\": false,\n"
              "  \"allow_force_push\": false,\n"
              "  \"refresh_on_changes\": true,\n"
              "  \"show_bookmarks\": false,\n"
              "  \"sidebar_width\": 300.0,\n"
              "  \"history_fraction\": 0.49,\n"
              "  \"details_fraction\": 0.5\n"
              "}");
}

TEST(ConfigFile, FloatsAreWrittenShortestAndReadBackExactly) {
    for (float value : {0.49f, 0.1f, 1.0f / 3.0f, 207.0f, 1e-7f, 3.4e38f, -0.0f, 16777217.0f}) {
        Config c = default_config();
        c.history_fraction = value;
        auto text = format_config(c);
        ASSERT_TRUE(text.ok());
        auto back = parse_config(*text);
        ASSERT_TRUE(back.ok()) << value;
        EXPECT_EQ(back->history_fraction, value);
    }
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

// Inputs the reader accepts, with what they must give.
TEST(ConfigReading, AcceptedForms) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Config&)> expected;  // changes from the defaults
    };
    Account ana{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"};
    const std::vector<Case> cases = {
        {"empty object", "{}", [](Config&) {}},
        {"only tabs and active tab", "{\"tabs\": [\"/a\", \"/b\"], \"active_tab\": 1}",
         [](Config& c) {
             c.tabs = {"/a", "/b"};
             c.active_tab = 1;
         }},
        {"unknown keys, capitals included, skipped with their values",
         "{\"Tabs\": [\"/x\"], \"extra\": {\"deep\": [1, {\"a\": null, \"a\": 2}]}, \"fetch_tags\": true}",
         [](Config& c) { c.fetch_tags = true; }},
        {"whole number for a float", "{\"sidebar_width\": 300}", [](Config& c) { c.sidebar_width = 300.0f; }},
        {"exponent for a float", "{\"details_fraction\": 25e-2}", [](Config& c) { c.details_fraction = 0.25f; }},
        {"largest integers", "{\"diff_context\": 4294967295, \"tab_width\": 18446744073709551615}",
         [](Config& c) {
             c.diff_context = 4294967295u;
             c.tab_width = 18446744073709551615u;
         }},
        {"line breaks and tabs around", " \t\r\n{}\r\n\n", [](Config&) {}},
        {"bookmark without folder",
         "{\"bookmarks\": [{\"name\": \"a\", \"path\": \"/a\", \"token\": \"x\"}]}",
         [](Config& c) { c.bookmarks = {{"a", "/a", ""}}; }},
        {"bookmarks as arrays", "{\"bookmarks\": [[\"a\", \"/a\"], [\"b\", \"/b\", \"f\"]]}",
         [](Config& c) { c.bookmarks = {{"a", "/a", ""}, {"b", "/b", "f"}}; }},
        {"account without ssh",
         "{\"accounts\": [{\"service\": \"GitHub\", \"url\": \"https://github.com/\", \"auth\": \"Public\", "
         "\"username\": \"ana\"}]}",
         [&](Config& c) { c.accounts = {ana}; }},
        {"account names as one-member objects",
         "{\"accounts\": [{\"service\": {\"GitHub\": null}, \"url\": \"https://github.com/\", \"ssh\": false, "
         "\"auth\": {\"Public\": null}, \"username\": \"ana\"}]}",
         [&](Config& c) { c.accounts = {ana}; }},
        {"account as an array", "{\"accounts\": [[\"GitHub\", \"https://github.com/\", false, \"Public\", \"ana\"]]}",
         [&](Config& c) { c.accounts = {ana}; }},
        {"whole record as a shorter array", "[[\"/a\"], 0, [], [\"f\"]]",
         [](Config& c) {
             c.tabs = {"/a"};
             c.folders = {"f"};
         }},
        {"escapes in strings", "{\"projects_dir\": \"C:\\\\x\\u00e9\\ud83d\\ude00\\/\"}",
         [](Config& c) { c.projects_dir = "C:\\x\xC3\xA9\xF0\x9F\x98\x80/"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Config expected = default_config();
        test.expected(expected);
        auto got = parse_config(test.text);
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(*got, expected);
    }
}

// Inputs that make the whole file unusable: the defaults, and the file left as it was.
TEST(ConfigReading, RejectedInputsGiveTheDefaults) {
    const std::string account_tail = "\"url\": \"https://github.com/\", \"auth\": \"Public\", \"username\": \"ana\"}]}";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"only white space", " \n"},
        {"null", "null"},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"a number", "7"},
        {"a comment", "{ // note\n}"},
        {"trailing comma", "{\"fetch_tags\": true,}"},
        {"text after the object", "{}x"},
        {"second value after the object", "{}{}"},
        {"unfinished", "{\"tabs\": ["},
        {"invalid UTF-8 in a string", "{\"projects_dir\": \"\xC3\x28\"}"},
        {"duplicate key", "{\"fetch_tags\": true, \"fetch_tags\": true}"},
        {"null for a key", "{\"projects_dir\": null}"},
        {"string for a bool", "{\"show_bookmarks\": \"true\"}"},
        {"number for a bool", "{\"show_bookmarks\": 1}"},
        {"object for a list", "{\"tabs\": {}}"},
        {"number in a path list", "{\"tabs\": [1]}"},
        {"fraction for an integer", "{\"fetch_minutes\": 10.0}"},
        {"exponent for an integer", "{\"fetch_minutes\": 1e1}"},
        {"negative integer", "{\"fetch_minutes\": -1}"},
        {"integer beyond 32 bits", "{\"diff_context\": 4294967296}"},
        {"integer beyond 64 bits", "{\"active_tab\": 18446744073709551616}"},
        {"float beyond 32 bits", "{\"sidebar_width\": 1e39}"},
        {"float beyond 64 bits", "{\"sidebar_width\": 1e400}"},
        {"string for a float", "{\"sidebar_width\": \"207\"}"},
        {"longer array than the record", "[" + std::string(26 * 3, ' ') + "[],0,[],[],[],[],true,true,true,\"\",3,"
                                           "false,true,4,true,10,false,false,true,false,false,true,false,1,1,1,1]"},
        {"bookmark without path", "{\"bookmarks\": [{\"name\": \"a\"}]}"},
        {"bookmark without name", "{\"bookmarks\": [{\"path\": \"/a\"}]}"},
        {"bookmark with null folder", "{\"bookmarks\": [{\"name\": \"a\", \"path\": \"/a\", \"folder\": null}]}"},
        {"bookmark with duplicate key", "{\"bookmarks\": [{\"name\": \"a\", \"name\": \"b\", \"path\": \"/a\"}]}"},
        {"bookmark array too short", "{\"bookmarks\": [[\"a\"]]}"},
        {"bookmark array too long", "{\"bookmarks\": [[\"a\", \"/a\", \"\", \"x\"]]}"},
        {"bookmark as a string", "{\"bookmarks\": [\"/a\"]}"},
        {"service in lower case", "{\"accounts\": [{\"service\": \"github\", " + account_tail},
        {"unknown service", "{\"accounts\": [{\"service\": \"Gitea\", " + account_tail},
        {"unknown authentication",
         "{\"accounts\": [{\"service\": \"GitHub\", \"url\": \"u\", \"auth\": \"OAuth\", \"username\": \"a\"}]}"},
        {"account without username",
         "{\"accounts\": [{\"service\": \"GitHub\", \"url\": \"u\", \"auth\": \"Public\"}]}"},
        {"account without url",
         "{\"accounts\": [{\"service\": \"GitHub\", \"auth\": \"Public\", \"username\": \"a\"}]}"},
        {"account with duplicate key", "{\"accounts\": [{\"service\": \"GitHub\", \"service\": \"GitHub\", " + account_tail},
        {"account name object with a value", "{\"accounts\": [{\"service\": {\"GitHub\": 1}, " + account_tail},
        {"account name object with two members",
         "{\"accounts\": [{\"service\": {\"GitHub\": null, \"GitLab\": null}, " + account_tail},
        {"account name object with the name twice",
         "{\"accounts\": [{\"service\": {\"GitHub\": null, \"GitHub\": null}, " + account_tail},
        {"account array of four", "{\"accounts\": [[\"GitHub\", \"u\", false, \"Public\"]]}"},
        {"ssh as a string", "{\"accounts\": [{\"service\": \"GitHub\", \"ssh\": \"no\", " + account_tail},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parse_config(text).ok());
        ConfigFile f;
        f.write(text);
        EXPECT_EQ(load_config_file(f.file), default_config());
        EXPECT_EQ(f.read(), text);
    }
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
         "Is a directory (os error 21)"},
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
    EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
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
    EXPECT_EQ(saved.error(), "Permission denied (os error 13)");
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
