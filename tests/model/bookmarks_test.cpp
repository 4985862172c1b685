#include "model/bookmarks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quorvane;
namespace fs = std::filesystem;

TEST(Bookmarks, AddingKeepsOnePerPathAndTheNameOrder) {
    struct Case {
        const char* name;
        std::vector<Bookmark> before;
        fs::path added;
        std::vector<std::string> names_after;
    };
    const std::vector<Case> cases = {
        {"equal path written differently", {{"app", "c:/Repos/app/", ""}}, "C:\\Repos\\app", {"app"}},
        {"dot component", {{"app", "C:\\Repos\\app", ""}}, "C:\\Repos\\.\\app", {"app"}},
        {"case differs", {{"app", "C:\\Repos\\app", ""}}, "C:\\Repos\\App", {"app", "App"}},
        {"unsorted list gets sorted", {{"z", "/z", ""}, {"b", "/b", ""}}, "/a", {"a", "b", "z"}},
        {"accented capital sorts with its lower case", {{"éa", "/1", ""}, {"f", "/2", ""}}, "/x/Éb",
         {"f", "éa", "Éb"}},
        {"root folder is named after the whole path", {}, "/", {"/"}},
        {"trailing separator", {}, "/src/app/", {"app"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Config c;
        c.bookmarks = test.before;
        add_bookmark(c, test.added);
        std::vector<std::string> names;
        for (const Bookmark& b : c.bookmarks) names.push_back(b.name);
        EXPECT_EQ(names, test.names_after);
    }
}

TEST(Bookmarks, EqualNamesKeepTheirOrderOfAddition) {
    Config c;
    for (const char* path : {"/x/beta", "/x/Alpha", "/y/alpha"}) add_bookmark(c, path);
    ASSERT_EQ(c.bookmarks.size(), 3u);
    EXPECT_EQ(c.bookmarks[0], (Bookmark{"Alpha", "/x/Alpha", ""}));
    EXPECT_EQ(c.bookmarks[1], (Bookmark{"alpha", "/y/alpha", ""}));
    EXPECT_EQ(c.bookmarks[2], (Bookmark{"beta", "/x/beta", ""}));
    add_bookmark(c, "/x/beta/");
    EXPECT_EQ(c.bookmarks.size(), 3u);
}
