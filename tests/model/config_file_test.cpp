/*
 * Runs the loading and saving of settings against real files in temporary folders: where the path
 * comes from, what a load returns, and what a save leaves on disk when it works or fails. The
 * usual path is text or a record put into config.json, a load, an edit of the returned Config and
 * a save, then a look at the bytes and at the config.tmp and config.json.bak files beside it. Load
 * must come before edit and save where two instances share the file, since the save merges lists
 * against what was read. Expected system errors are Portuguese texts ending in the errno number.
 */
#include "model/config_file.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

namespace {

// File permissions do not bind the superuser: a test that needs them binding runs its file
// operations with the file-system identity of another user (this thread only), on a folder given
// to that user.
constexpr uid_t kOtherUser = 65534;

// Asks for the effective user, which setfsuid leaves alone, so the answer stays true while
// AsOtherUser is acting as somebody else. Its destructor and binding() both count on that.
bool is_superuser() { return geteuid() == 0; }

// The identity changes in the constructor and returns in the destructor, so the object's scope
// must enclose the file operations under test and nothing that needs the superuser. For an
// ordinary user both do nothing, and binding() is true because permissions already apply.
class AsOtherUser {
public:
    explicit AsOtherUser(const fs::path& folder) {
        if (!is_superuser()) return;
        // Ownership is handed over before the switch, while the thread may still chown. lchown
        // changes a symbolic link itself and not what it points to. The iterator does not yield
        // the starting folder, hence the separate call for it below.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) (void)lchown(entry.path().c_str(), kOtherUser, kOtherUser);
        (void)lchown(folder.c_str(), kOtherUser, kOtherUser);
        // The group goes along with the user; otherwise group permission bits would still be
        // judged by the superuser's group.
        setfsgid(kOtherUser);
        // Moving the file-system uid from 0 to another value also takes the capabilities that
        // override file permissions out of the effective set, and this is what makes mode bits
        // bind.
        setfsuid(kOtherUser);
        // setfsuid reports no error; it returns the previous identity. An id of -1 is invalid, so
        // this call changes nothing and its result is the identity now in force, which tells
        // whether the switch above was accepted.
        active_ = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == kOtherUser;
    }
    // Going back to 0 is allowed because the effective user is still 0, and it brings the file
    // capabilities back. It also runs when a test leaves the scope early through GTEST_SKIP or a
    // failed ASSERT.
    ~AsOtherUser() {
        if (!is_superuser()) return;
        setfsuid(0);
        setfsgid(0);
    }
    // A copy would return the thread to the superuser when it is destroyed, while the original is
    // still meant to be acting as the other user.
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

    // Whether permissions bind now: not the superuser, or acting as the other user.
    bool binding() const { return !is_superuser() || active_; }

private:
    // Stays false for an ordinary user, and for a superuser whose switch was refused. Only in the
    // second case is binding() false, and the test must then skip or find another way to be denied
    // access.
    bool active_ = false;
};

}  // namespace

// The sources are tried from strongest to weakest. QUORVANE_CONFIG_DIR is the folder itself, while
// XDG_CONFIG_HOME gets Quorvane appended and HOME gets .config/Quorvane.
TEST(ConfigFilePath, FollowsTheEnvironment) {
    {
        ScopedEnv dir("QUORVANE_CONFIG_DIR", "/tmp/q");
        EXPECT_EQ(config_file_path(), fs::path("/tmp/q/config.json"));
    }
    {
        // A relative folder is used as given, not resolved against the working directory.
        ScopedEnv dir("QUORVANE_CONFIG_DIR", "relative");
        EXPECT_EQ(config_file_path(), fs::path("relative/config.json"));
    }
    // Lives to the end of the test, so a value set in the shell that runs the tests cannot win
    // over the weaker sources checked from here on.
    ScopedEnv unset("QUORVANE_CONFIG_DIR", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(config_file_path(), fs::path("/xdg/Quorvane/config.json"));
    }
    // The scoped value above is already gone; this one clears whatever the outer environment held,
    // so that HOME gets to decide.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/ana");
    EXPECT_EQ(config_file_path(), fs::path("/home/ana/.config/Quorvane/config.json"));
}

// The record differs from the defaults, so a key that the writer or the reader forgets comes back
// as its default and breaks the equality.
TEST(ConfigFile, EveryKeyReadsBackEqual) {
    ConfigFile f;
    Config c = full_config();
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    EXPECT_EQ(load_config_file(f.file), c);
    // The new content goes through config.tmp, which must be gone after a successful save.
    EXPECT_FALSE(fs::exists(f.dir / "config.tmp"));
}

TEST(ConfigFile, ThousandsOfBookmarksReadBack) {
    ConfigFile f;
    Config c = default_config();
    // Bookmarks 0, 7, 14 and so on up to 4998, 715 in all, name the folder \"sete\". The test adds
    // no such entry to the folder list, and the round trip must keep the name all the same.
    for (int i = 0; i < 5000; ++i)
        c.bookmarks.push_back({"repo " + std::to_string(i), "/srv/git/repo" + std::to_string(i), i % 7 ? "" : "sete"});
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    EXPECT_EQ(load_config_file(f.file), c);
}

TEST(ConfigFile, SavingTwiceGivesTheSameBytes) {
    ConfigFile f;
    ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
    std::string first = f.read();
    // The second save writes a record that went through the reader, so a float or an escaped
    // character whose text drifts from one write to the next would show up as a byte difference.
    ASSERT_TRUE(save_config_file(load_config_file(f.file), f.file).ok());
    EXPECT_EQ(f.read(), first);
}

// JSON has no form for infinity, so the save refuses the record and names the key. The refusal
// must come before config.json is touched, which the old text checked at the end proves.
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
    // A folder at the path can be opened by name but not read as a file; the load treats it like a
    // missing one.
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
        // The old key is written as an empty list, so the next load has nothing left to convert
        // and adds no account a second time.
        EXPECT_NE(f.read().find("\"github_users\": [],"), std::string::npos);
        EXPECT_EQ(load_config_file(f.file), c);
    }
}

TEST(ConfigWriting, CreatesTheMissingFolderOnFirstSave) {
    TempDir dir;
    // Two levels are missing, so creating only the last folder would not be enough.
    ScopedEnv env("QUORVANE_CONFIG_DIR", (dir.path() / "a" / "b").c_str());
    EXPECT_EQ(load_config(), default_config());
    // The load above found nothing and must not create the folder as a side effect; only a save
    // does.
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    Config c = default_config();
    c.show_bookmarks = true;
    ASSERT_TRUE(save_config(c).ok());
    EXPECT_EQ(load_config(), c);
}

TEST(ConfigWriting, FailuresLeaveTheOldFile) {
    struct Case {
        const char* name;
        // Either spoils the record or puts an obstacle into the folder; the loop then runs the
        // same save and the same checks for both kinds.
        std::function<void(ConfigFile&, Config&)> arrange;
        std::string error;  // empty: any system error text
    };
    // The byte FF occurs in no UTF-8 text, and C3 opens a two-byte character whose second byte is
    // missing, so neither path can be written as JSON. In the third case the temporary file cannot
    // be opened for writing because a folder has its name.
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
        // The good file is saved before arrange runs, since a folder named config.tmp would make
        // this save fail as well.
        ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
        std::string old = f.read();
        Config c = default_config();
        test.arrange(f, c);
        // Taken after arrange, to show that a failed save leaves the caller's record as it was.
        Config before = c;
        auto saved = save_config_file(c, f.file);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), test.error);
        EXPECT_EQ(c, before);
        EXPECT_EQ(f.read(), old);
        // The old file was readable, so there was no reason to set a copy aside.
        EXPECT_FALSE(fs::exists(f.dir / "config.json.bak"));
    }
}

TEST(ConfigWriting, FolderThatCannotBeCreated) {
    TempDir dir;
    dir.write("file", "x");
    // The parent of config.json is a regular file, so the folder can be neither used nor created.
    // The system answers ENOTDIR, number 20, and the file in the way must keep its content.
    auto saved = save_config_file(default_config(), dir / "file" / "config.json");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Não é uma pasta (os error 20)");
    EXPECT_EQ(dir.read("file"), "x");
}

// Two ways to be refused are tried in turn: a folder without write permission, and for a superuser
// who cannot take another identity, a read-only mount. The old file must survive either one.
TEST(ConfigWriting, UnwritableFolder) {
    ConfigFile f;
    ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
    std::string old = f.read();
    // Empty means that no save has been tried yet, which is how the code after the scope knows
    // that permissions did not bind.
    std::optional<Result<Config>> saved;
    {
        AsOtherUser user(f.dir.path());
        if (user.binding()) {
            // Reading and entering the folder stay allowed, so the old config.json can still be
            // read; creating config.tmp is what gets refused.
            fs::permissions(f.dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
            saved = save_config_file(default_config(), f.file);
            // Done inside the scope, by the user who owns the folder at this point, so that the
            // old file can be read and the folder emptied afterwards.
            fs::permissions(f.dir.path(), fs::perms::owner_all);
        }
    }
    bool read_only_mount = false;
    if (!saved) {
        // The superuser without another identity: a read-only view of the folder.
        if (::mount(f.dir.path().c_str(), f.dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "neither another user's identity nor a mount is possible here";
        // A bind mount ignores the read-only flag when it is created, so a second call has to
        // remount it read-only.
        read_only_mount = ::mount(nullptr, f.dir.path().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (read_only_mount) saved = save_config_file(default_config(), f.file);
        ::umount(f.dir.path().c_str());
        // GTEST_SKIP returns from the test, so it has to wait until the mount above has been taken
        // away.
        if (!read_only_mount) GTEST_SKIP() << "no read-only mount";
    }
    ASSERT_FALSE(saved->ok());
    // The two ways fail with different errors: EROFS, number 30, on the read-only mount, and
    // EACCES, number 13, through the permissions.
    EXPECT_EQ(saved->error(), read_only_mount ? "Sistema de arquivos somente para leitura (os error 30)" : "Permissão negada (os error 13)");
    EXPECT_EQ(f.read(), old);
}

// The save gets as far as a complete config.tmp and fails when that file should take the place of
// config.json. The folder standing there must not be emptied or removed to make room.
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
    // Longer than the record that follows. If the save wrote over the old bytes without cutting
    // the file, a tail of x characters would remain and the result would not parse.
    f.dir.write("config.tmp", std::string(100000, 'x'));
    ASSERT_TRUE(save_config_file(full_config(), f.file).ok());
    EXPECT_EQ(load_config_file(f.file), full_config());
}

TEST(ConfigWriting, UnreadableFileIsKeptBeforeTheFirstSave) {
    ConfigFile f;
    // One comma before the closing bracket makes the whole file unreadable, although the bookmark
    // in it is intact. That is the kind of content a save must not wipe out.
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

// No load comes first here, so the save itself has to notice that the file is unreadable and keep
// it. With .bak and .bak.1 taken, the first free name is .bak.2.
TEST(ConfigWriting, EarlierCopiesAreNeverOverwritten) {
    ConfigFile f;
    f.dir.write("config.json.bak", "first");
    f.dir.write("config.json.bak.1", "second");
    // Well-formed JSON can be unreadable too: fetch_minutes takes no negative number, which makes
    // the whole file unusable.
    f.write("{\"fetch_minutes\": -1}");
    ASSERT_TRUE(save_config_file(default_config(), f.file).ok());
    EXPECT_EQ(f.read("config.json.bak"), "first");
    EXPECT_EQ(f.read("config.json.bak.1"), "second");
    EXPECT_EQ(f.read("config.json.bak.2"), "{\"fetch_minutes\": -1}");
}

// The parser refuses empty text, yet an empty file holds nothing to lose and gets no copy. The
// other two texts parse, an unknown key being no error.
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
    ConfigFile f;
    f.write("{\"fetch_tags\": true}");
    // Write-only for its owner: the file is there and may be replaced, but its content cannot be
    // read. The mode is set before AsOtherUser hands the file to the other user.
    fs::permissions(f.file, fs::perms::owner_write);
    {
        AsOtherUser user(f.dir.path());
        if (!user.binding()) GTEST_SKIP() << "no other user's identity to test permissions with";
        Config c = load_config_file(f.file);
        EXPECT_EQ(c, default_config());
        // The record is equal to the defaults but still carries the reason for the failed read, so
        // the user can be told why the settings are missing.
        ASSERT_TRUE(unreadable_config_message(c));
        EXPECT_NE(unreadable_config_message(c)->find("Permissão negada (os error 13)"), std::string::npos);
        ASSERT_TRUE(save_config_file(c, f.file).ok());
    }
    // The kept file may still have the write-only mode, which would stop an ordinary user from
    // reading it in the next check.
    fs::permissions(f.dir / "config.json.bak", fs::perms::owner_all);
    EXPECT_EQ(f.read("config.json.bak"), "{\"fetch_tags\": true}");
    EXPECT_FALSE(fs::exists(f.dir / "config.json.bak.1"));
    EXPECT_EQ(load_config_file(f.file), default_config());
}

// Extra keys inside the account and beside the list are skipped by the reader, so they do not
// enter the record and the save has nothing of them to write.
TEST(ConfigWriting, NoSecretReachesTheFile) {
    ConfigFile f;
    f.write(R"({"accounts": [{"service": "GitLab", "url": "https://gitlab.com/", "ssh": false, "auth": "Token",
                "username": "ana", "token": "glpat-s3cr3t", "password": "hunter2"}],
                "token": "glpat-s3cr3t"})");
    Config c = load_config_file(f.file);
    // Without this, a load that fell back to the defaults would pass the text checks below for the
    // wrong reason.
    ASSERT_EQ(c.accounts.size(), 1u);
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    std::string text = f.read();
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    // The search is case-sensitive: the account's auth value, written with a capital T, does not
    // match, while a key named token would.
    EXPECT_EQ(text.find("token\""), std::string::npos);
}

TEST(ConfigFile, ExistingFile) {
    TempDir dir;
    dir.write("tool", "#!");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "tool", dir / "link");
    fs::create_symlink(dir / "gone", dir / "dangling");
    EXPECT_EQ(existing_file(dir / "tool"), dir / "tool");
    // The link is followed to decide that a file is there, but the path comes back as given and
    // not as its target.
    EXPECT_EQ(existing_file(dir / "link"), dir / "link");
    EXPECT_EQ(existing_file(dir / "folder"), std::nullopt);
    EXPECT_EQ(existing_file(dir / "missing"), std::nullopt);
    EXPECT_EQ(existing_file(dir / "dangling"), std::nullopt);
}

// Two instances share config.json: each reads it at start and saves later. What one added to or
// removed from the lists since its read reaches the file without undoing the other's edits.
TEST(ConfigSharing, ASaveKeepsTheOtherInstancesListEdits) {
    const Bookmark app{"app", "/src/app", ""};
    const Bookmark lib{"lib", "/src/lib", "Trabalho"};
    const Bookmark web{"web", "/src/web", ""};
    const Bookmark zeta{"zeta", "/src/zeta", ""};
    const Account ana{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"};
    const Account bia{ServiceKind::GitLab, "https://gitlab.com/", false, AuthKind::Token, "bia"};
    // The state both instances read. Each case edits two copies of it, so every difference from
    // these lists is an edit made by one side or the other.
    Config start = default_config();
    start.bookmarks = {app, lib};
    start.folders = {"Trabalho"};
    start.accounts = {ana};
    struct Case {
        const char* name;
        std::function<void(Config&)> other;  // saved first
        std::function<void(Config&)> mine;   // saved last
        // Order counts in the comparison. Bookmarks come out as this instance has them, followed
        // by those the other added, while in the folders case the other's \"Casa\" stands before
        // this instance's \"Rua\".
        std::vector<Bookmark> bookmarks;
        std::vector<std::string> folders;
        std::vector<Account> accounts;
    };
    // In the first case the file holds app, lib, zeta after the other's save, and this instance
    // holds app, lib, web; the result is app, lib, web, zeta. A bookmark is recognised by its
    // folder path, not its name, and \"/src/web\" equals \"/src//web/\", so a rename is a change
    // to one entry and not a removal plus an addition. When the other deletes the folder
    // \"Trabalho\", the bookmark put into it here is kept and moves to no folder.
    const std::vector<Case> cases = {
        {"both add a bookmark", [&](Config& c) { c.bookmarks.push_back(zeta); },
         [&](Config& c) { c.bookmarks.push_back(web); }, {app, lib, web, zeta}, {"Trabalho"}, {ana}},
        {"the other removes, mine changes a setting only",
         [&](Config& c) { c.bookmarks = {lib}; }, [](Config& c) { c.fetch_minutes = 5; }, {lib}, {"Trabalho"}, {ana}},
        {"mine removes what the other renamed", [&](Config& c) { c.bookmarks[0].name = "App novo"; },
         [&](Config& c) { c.bookmarks = {lib}; }, {lib}, {"Trabalho"}, {ana}},
        {"both rename one bookmark: mine wins", [&](Config& c) { c.bookmarks[0].name = "outro"; },
         [&](Config& c) { c.bookmarks[0].name = "meu"; }, {{"meu", "/src/app", ""}, lib}, {"Trabalho"}, {ana}},
        {"folders and accounts", [&](Config& c) { c.folders.push_back("Casa"); c.accounts.push_back(bia); },
         [&](Config& c) { c.folders.push_back("Rua"); c.accounts.clear(); }, {app, lib}, {"Trabalho", "Casa", "Rua"},
         {bia}},
        {"an account changed by the other, unchanged here", [&](Config& c) { c.accounts[0].ssh = true; },
         [&](Config& c) { c.bookmarks.push_back(web); },
         {app, lib, web}, {"Trabalho"},
         {Account{ServiceKind::GitHub, "https://github.com/", true, AuthKind::Token, "ana"}}},
        {"both add one folder spelled two ways: one bookmark, as mine spells it",
         [&](Config& c) { c.bookmarks.push_back(web); }, [&](Config& c) { c.bookmarks.push_back({"web", "/src//web/", ""}); },
         {app, lib, {"web", "/src//web/", ""}}, {"Trabalho"}, {ana}},
        {"the other deletes a folder mine put a bookmark in",
         [&](Config& c) { c.folders.clear(); c.bookmarks[1].folder.clear(); },
         [&](Config& c) { c.bookmarks.push_back({"web", "/src/web", "Trabalho"}); },
         {app, {"lib", "/src/lib", ""}, web}, {}, {ana}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ConfigFile f;
        ASSERT_TRUE(save_config_file(start, f.file).ok());
        // Both loads come before either edit, so the two records share one starting point. Loading
        // mine after the other's save would leave nothing to merge.
        Config other = load_config_file(f.file);
        Config mine = load_config_file(f.file);
        test.other(other);
        ASSERT_TRUE(save_config_file(other, f.file).ok());
        test.mine(mine);
        // Remembered before the save, to compare with the mark of the returned record.
        const auto mark = mine.lists_mark.value;
        auto saved = save_config_file(mine, f.file);
        ASSERT_TRUE(saved.ok()) << saved.error();
        const Config on_disk = load_config_file(f.file);
        EXPECT_EQ(on_disk.bookmarks, test.bookmarks);
        EXPECT_EQ(on_disk.folders, test.folders);
        EXPECT_EQ(on_disk.accounts, test.accounts);
        // This instance now shows what it wrote, and its views see new lists.
        EXPECT_EQ(*saved, on_disk);
        // The mark has to change only when the merge gave bookmarks or folders that differ from
        // what this instance held; a difference in accounts alone does not ask for a new one.
        if (saved->bookmarks != mine.bookmarks || saved->folders != mine.folders) {
            EXPECT_NE(saved->lists_mark.value, mark);
        }
        // A later save of this instance changes nothing of the other's edits again.
        Config again = *saved;
        // Built from the returned record, which holds the merged lists, and not from mine, which
        // still has the lists from before the merge.
        again.show_bookmarks = !again.show_bookmarks;
        ASSERT_TRUE(save_config_file(again, f.file).ok());
        EXPECT_EQ(load_config_file(f.file).bookmarks, test.bookmarks);
    }
}

TEST(ConfigSharing, AFileNobodyElseWroteIsWrittenAsTheRecordIs) {
    ConfigFile f;
    Config start = full_config();
    ASSERT_TRUE(save_config_file(start, f.file).ok());
    Config mine = load_config_file(f.file);
    // Nobody saved between the load and this save, so the emptied lists are plain removals and
    // must not be refilled from the file.
    mine.bookmarks.clear();
    mine.folders.clear();
    auto saved = save_config_file(mine, f.file);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(load_config_file(f.file), mine);
    // The written lists are the ones the caller already had, so there is no new mark and views
    // need no refresh.
    EXPECT_EQ(saved->lists_mark.value, mine.lists_mark.value);
    // A record that was never read from the file replaces it whole.
    ASSERT_TRUE(save_config_file(start, f.file).ok());
    // default_config() comes from no load, so there is no earlier state to tell additions from
    // removals; the lists just saved from start are replaced, not merged.
    ASSERT_TRUE(save_config_file(default_config(), f.file).ok());
    EXPECT_EQ(load_config_file(f.file), default_config());
}

TEST(ConfigReading, AnUnreadableFileIsCopiedAtOnceAndSaid) {
    ConfigFile f;
    const std::string typo = "{\"bookmarks\": [{\"name\": \"app\", \"path\": \"/src/app\"},]}";
    f.write(typo);
    Config c = load_config_file(f.file);
    EXPECT_EQ(c, default_config());
    EXPECT_EQ(f.read(), typo);
    // Checked before any save: the load itself makes the copy, while config.json keeps its bytes.
    EXPECT_EQ(f.read("config.json.bak"), typo);
    const auto message = unreadable_config_message(c);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(f.file.string()), std::string::npos) << *message;
    EXPECT_NE(message->find("Uma cópia do arquivo foi guardada em " + (f.dir / "config.json.bak").string() + "."),
              std::string::npos)
        << *message;
    // The save replaces the file without a second copy.
    ASSERT_TRUE(save_config_file(c, f.file).ok());
    // The copy made by the load is enough; a save that made its own would leave .bak.1 here.
    EXPECT_FALSE(fs::exists(f.dir / "config.json.bak.1"));
    EXPECT_FALSE(unreadable_config_message(load_config_file(f.file)));
    // Missing, empty and readable files say nothing.
    for (const char* text : {"", "{}"}) {
        // A separate folder, because the first one already holds a config.json.bak.
        ConfigFile g;
        g.write(text);
        EXPECT_FALSE(unreadable_config_message(load_config_file(g.file)));
        EXPECT_FALSE(fs::exists(g.dir / "config.json.bak"));
    }
    ConfigFile missing;
    EXPECT_FALSE(unreadable_config_message(load_config_file(missing.file)));
}

TEST(ConfigWriting, ALinkIsWrittenThroughToItsTarget) {
    struct Case {
        const char* name;
        std::string link;  // relative to the config folder, or absolute
        std::string target;  // relative to the temporary folder
    };
    const std::vector<Case> cases = {
        {"relative link", "../dotfiles/quorvane.json", "dotfiles/quorvane.json"},
        {"link to a link", "second", "dotfiles/chained.json"},
        {"dangling link", "../dotfiles/new.json", "dotfiles/new.json"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "dotfiles");
        const fs::path file = dir / "config" / "config.json";
        // Here config.json leads to \"second\" in the same folder, and that leads to the file in
        // dotfiles. A relative target is resolved from the folder that holds the link, hence the
        // leading \"..\".
        if (std::string(test.name) == "link to a link") {
            fs::create_symlink("../dotfiles/chained.json", dir / "config" / "second");
            dir.write("dotfiles/chained.json", "{}");
        } else if (std::string(test.name) != "dangling link") {
            dir.write(test.target, "{}");
        }
        // The link's text is stored as given. In the dangling case nothing exists at its target,
        // so the load gives the defaults and the save has to create the file there.
        fs::create_symlink(test.link, file);
        Config c = load_config_file(file);
        c.bookmarks = {{"app", "/src/app", ""}};
        ASSERT_TRUE(save_config_file(c, file).ok());
        // symlink_status looks at the link itself. Renaming a new file onto config.json instead of
        // onto the target would leave a regular file here and cut the link to dotfiles.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
        EXPECT_EQ(fs::read_symlink(file), fs::path(test.link));
        EXPECT_EQ(load_config_file(dir / test.target).bookmarks, c.bookmarks);
        EXPECT_EQ(load_config_file(file), c);
    }
}

// A full folder: a small file system of its own when one can be mounted, else a temporary file
// that leads to /dev/full, where every write fails the same way.
TEST(ConfigWriting, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    ConfigFile f;
    Config old = default_config();
    old.bookmarks = {{"app", "/src/app", ""}};
    fs::path folder = f.dir / "full";
    fs::create_directories(folder);
    // Mounted before the first save, so that config.json and config.tmp both live in the 16 KiB
    // file system; a later mount would hide them.
    const bool mounted = is_superuser() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") == 0;
    const fs::path file = folder / "config.json";
    ASSERT_TRUE(save_config_file(old, file).ok());
    const std::string before = f.read("full/config.json");
    if (mounted) {
        // Fill what is left.
        std::string block(4096, 'x');
        // Offers 256 KiB to a file system of 16 KiB. The writes that no longer fit fail without
        // stopping the loop, because a stream throws nothing by default.
        for (int i = 0; i < 64; ++i) std::ofstream(folder / ("fill" + std::to_string(i))) << block;
    } else {
        // Set up after the first save, which also goes through config.tmp and would have failed.
        fs::create_symlink("/dev/full", folder / "config.tmp");
    }
    Config c = load_config_file(file);
    // In the written layout these entries take about 17 KB, more than the whole small file system,
    // so the new text cannot fit whatever was free.
    for (int i = 0; i < 200; ++i) c.bookmarks.push_back({"repo " + std::to_string(i), "/srv/git/" + std::to_string(i), ""});
    auto saved = save_config_file(c, file);
    // Results are collected before the unmount, which discards the files, and checked after it,
    // since a failed ASSERT would return with the folder still mounted.
    const std::string after = f.read("full/config.json");
    const bool temporary_left = fs::exists(fs::symlink_status(folder / "config.tmp"));
    if (mounted) ::umount(folder.c_str());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Não há espaço livre no dispositivo (os error 28)");
    EXPECT_EQ(after, before);
    // Without the mount, config.tmp is the link this test planted, so its presence says nothing
    // about a leftover.
    if (mounted) {
        EXPECT_FALSE(temporary_left);  // no half-written file fills the folder
    }
}
