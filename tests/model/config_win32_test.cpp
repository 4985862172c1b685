/*
 * Checks how Windows paths pass through the configuration, the bookmarks and the suggested clone
 * folder. The configuration tests send a Config through text or a real file and read it back,
 * comparing wide native paths so that a changed separator or a lost accent shows. The file tests
 * work in temporary folders with non-ASCII names, and a failed load is recognised by the message
 * that unreadable_config_message() gives for the loaded Config. The bookmark and clone tests run
 * tables of cases on values in memory and touch no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/paths.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "model/bookmarks.h"
#include "model/config.h"
#include "model/config_file.h"
#include "model/config_json.h"
#include "model/new_tab.h"

using namespace quorvane;
using quorvane::testing::ScopedEnv;
using quorvane::testing::TempDir;
namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) { return path_lossy_text(path); }

}  // namespace

// Windows folders in config.json: UTF-8 text with the backslashes escaped, read back the same.
TEST(WindowsConfig, PathsOfEveryFormRoundTripThroughConfigJson) {
    struct Case {
        const wchar_t* path;
        const char* json;
    };
    // The json column is the text expected in the file, itself escaped once more for C++: one
    // backslash in the path is two in the file and four in this literal. Forward slashes and
    // non-ASCII letters are written as they are.
    const Case cases[] = {
        {L"C:\\Users\\ana\\src\\app", "C:\\\\Users\\\\ana\\\\src\\\\app"},
        {L"d:/repos/mixed\\slashes", "d:/repos/mixed\\\\slashes"},
        {L"\\\\server\\share\\repo", "\\\\\\\\server\\\\share\\\\repo"},
        {L"D:\\Projetos\\ação\\日本", "D:\\\\Projetos\\\\ação\\\\日本"},
        {L"\\\\?\\C:\\very\\long", "\\\\\\\\?\\\\C:\\\\very\\\\long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Config config = default_config();
        // The same path goes in as a native path, in tabs and bookmarks, and as UTF-8 text, in
        // projects_dir, so both conversions are covered.
        config.tabs = {c.path};
        config.bookmarks = {{"repo", c.path, ""}};
        config.projects_dir = utf8(c.path);
        auto text = format_config(config);
        ASSERT_TRUE(text) << text.error();
        // The quotes are part of the search, so the path has to be a complete JSON string and not
        // a piece of a longer one.
        EXPECT_NE(text->find(std::string("\"") + c.json + "\""), std::string::npos) << *text;
        auto read = parse_config(*text);
        ASSERT_TRUE(read) << read.error();
        ASSERT_EQ(read->tabs.size(), 1u);
        EXPECT_EQ(read->tabs[0].native(), c.path);
        ASSERT_EQ(read->bookmarks.size(), 1u);
        EXPECT_EQ(read->bookmarks[0].path.native(), c.path);
        EXPECT_EQ(read->projects_dir, utf8(c.path));
    }
}

TEST(WindowsConfig, SavedAndLoadedInAFolderWithAWideName) {
    TempDir dir;
    const fs::path folder = dir.path() / L"Configurações 日本";
    // Has to be set before config_file_path(), save_config() and load_config(), which take no path
    // here and find the file through this variable. The value is UTF-8, so the wide folder name
    // must survive the trip through the environment.
    ScopedEnv config_dir("QUORVANE_CONFIG_DIR", utf8(folder).c_str());
    ASSERT_EQ(config_file_path(), folder / "config.json");
    Config config = default_config();
    config.bookmarks = {{"café", L"E:\\src\\café", ""}};
    // The path above was worked out while the folder did not exist yet; it is created here, before
    // the first save.
    fs::create_directories(folder);
    auto saved = save_config(config);
    ASSERT_TRUE(saved) << saved.error();
    Config loaded = load_config();
    EXPECT_FALSE(unreadable_config_message(loaded));
    ASSERT_EQ(loaded.bookmarks.size(), 1u);
    EXPECT_EQ(loaded.bookmarks[0].path.native(), L"E:\\src\\café");

    // Saved again over the file it was read from: replaced in place.
    loaded.bookmarks.push_back({"日本", L"\\\\server\\share\\日本", ""});
    ASSERT_TRUE(save_config(loaded));
    Config again = load_config();
    ASSERT_EQ(again.bookmarks.size(), 2u);
    EXPECT_EQ(again.bookmarks[1].path.native(), L"\\\\server\\share\\日本");
}

// A broken file is kept beside itself before a save replaces it.
TEST(WindowsConfig, ABrokenFileIsKeptBeforeItIsReplaced) {
    TempDir dir;
    const fs::path file = dir.path() / L"Configurações" / "config.json";
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load opens the file.
    std::ofstream(file, std::ios::binary) << "{ broken";
    Config loaded = load_config_file(file);
    ASSERT_TRUE(unreadable_config_message(loaded));
    // The Config that came from the failed load is still usable: it is filled in and saved like
    // any other.
    loaded.bookmarks = {{"app", L"C:\\app", ""}};
    auto saved = save_config_file(loaded, file);
    ASSERT_TRUE(saved) << saved.error();
    fs::path backup = file;
    // += appends to the file name itself and gives config.json.bak, while /= would have made .bak
    // an entry under config.json.
    backup += ".bak";
    std::ifstream kept(backup, std::ios::binary);
    // The copy holds the eight broken characters unchanged, not the new configuration.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ broken");
    Config read = load_config_file(file);
    EXPECT_FALSE(unreadable_config_message(read));
    ASSERT_EQ(read.bookmarks.size(), 1u);
    EXPECT_EQ(read.bookmarks[0].path.native(), L"C:\\app");
}

// The message about a broken file names it, and the copy kept of it, in UTF-8 whatever the folder.
TEST(WindowsConfig, UnreadableFileIsNamedInTheMessage) {
    TempDir dir;
    const fs::path folder = dir.path() / L"José";
    fs::create_directories(folder);
    const fs::path file = folder / "config.json";
    std::ofstream(file, std::ios::binary) << "{ not json";
    ASSERT_TRUE(fs::exists(file));
    Config loaded = load_config_file(file);
    // Nothing is saved in this test: the message, with the name of the .bak copy, is available
    // right after the load.
    auto message = unreadable_config_message(loaded);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(utf8(file)), std::string::npos) << *message;
    EXPECT_NE(message->find(utf8(file) + ".bak"), std::string::npos) << *message;
}

TEST(WindowsBookmarks, DriveLetterPathsAreOneBookmarkNamedAfterTheFolder) {
    struct Case {
        const char* name;
        std::vector<Bookmark> before;
        fs::path added;
        std::vector<std::string> names_after;
    };
    // Drive letter case, the kind of separator and a trailing separator do not make a path
    // different: c:/Repos/app/ and C:\Repos\app stay one bookmark. Another drive or another folder
    // case does, so app and App are both kept. The name is the last folder, or the whole path when
    // there is none, as for C:\.
    const std::vector<Case> cases = {
        {"drive letter case and separators", {{"app", L"c:/Repos/app/", ""}}, L"C:\\Repos\\app", {"app"}},
        {"another drive", {{"app", L"C:\\Repos\\app", ""}}, L"D:\\Repos\\app", {"app", "app"}},
        {"folder case differs", {{"app", L"C:\\Repos\\app", ""}}, L"C:\\Repos\\App", {"app", "App"}},
        {"wide name", {{"f", L"C:\\f", ""}}, L"C:\\x\\Éb", {"f", "Éb"}},
        {"share", {}, L"\\\\server\\share\\repo\\", {"repo"}},
        {"drive root", {}, L"C:\\", {"C:\\"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Config c;
        c.bookmarks = test.before;
        add_bookmark(c, test.added);
        std::vector<std::string> names;
        for (const Bookmark& b : c.bookmarks) names.push_back(b.name);
        // The order counts too: a new bookmark goes after the existing ones.
        EXPECT_EQ(names, test.names_after);
    }
    const Bookmark on_d{"app", L"D:\\Projetos\\app", ""};
    // The filter ignores letter case and looks into the path as well as the name: neither "d:" nor
    // "projetos\app" occurs in the name "app".
    EXPECT_TRUE(bookmark_matches_filter("d:", on_d));
    EXPECT_TRUE(bookmark_matches_filter("projetos\\app", on_d));
    EXPECT_FALSE(bookmark_matches_filter("c:", on_d));
}

// The suggested clone folder joins the projects folder with the name by the Windows separator.
TEST(WindowsNewTab, CloneDestinationJoinsTheProjectsFolder) {
    struct Case {
        const char* projects;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {"C:\\Users\\ana\\src", "https://example.com/tool.git", "C:\\Users\\ana\\src\\tool"},
        {"C:\\Users\\ana\\src\\", "git@example.com:ana/tool.git", "C:\\Users\\ana\\src\\tool"},
        {"\\\\server\\share", "D:\\repos\\ação", "\\\\server\\share\\ação"},
        {"D:\\Projetos", "C:\\", ""},
    };
    for (const Case& c : cases) {
        // A new page for each case, so that a destination suggested for an earlier source cannot
        // affect the result.
        NewTabPage page;
        page.clone_source = c.source;
        follow_clone_source(page, c.projects);
        EXPECT_EQ(page.clone_destination, c.destination) << c.source;
    }
}
