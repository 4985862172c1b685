#include "model/bookmarks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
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

namespace {

// The rows as "name" for bookmarks (indented ones with two leading blanks) and "[folder]".
std::vector<std::string> row_texts(const Config& c, std::string_view needle, const std::set<std::string>& collapsed = {}) {
    std::vector<std::string> out;
    for (const BookmarkRow& row : build_bookmark_rows(c, needle, collapsed)) {
        if (row.kind == BookmarkRow::Kind::Folder)
            out.push_back("[" + c.folders[row.index] + "]");
        else
            out.push_back((row.indent > 0 ? "  " : "") + c.bookmarks[row.index].name);
    }
    return out;
}

Config tree_config() {
    Config c;
    c.folders = {"Work", "alpha", "Empty"};
    c.bookmarks = {
        {"zeta", "/r/zeta", "Work"},   {"Beta", "/r/beta", ""},          {"alpha", "/r/alpha", ""},
        {"ant", "/r/ant", "Work"},     {"orphan", "D:/old/orphan", "Gone"},
    };
    return c;
}

}  // namespace

TEST(BookmarkTree, RootEntriesSortAndFoldersHoldTheirBookmarksInListOrder) {
    const Config c = tree_config();
    struct Case {
        const char* name;
        std::string needle;
        std::set<std::string> collapsed;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        // A bookmark and a folder with the same key: the bookmark first. Inside Work the list
        // order (zeta before ant) stays; an unknown folder shows at the root.
        {"everything", "", {}, {"alpha", "[alpha]", "Beta", "[Empty]", "orphan", "[Work]", "  zeta", "  ant"}},
        {"collapsed folder", "", {"Work"}, {"alpha", "[alpha]", "Beta", "[Empty]", "orphan", "[Work]"}},
        {"filter keeps every folder", "zeta", {}, {"[alpha]", "[Empty]", "[Work]", "  zeta"}},
        {"filter on the path only", "d:/old", {}, {"[alpha]", "[Empty]", "orphan", "[Work]"}},
        {"a blank matches only the blank between name and path", " /r/b", {}, {"[alpha]", "Beta", "[Empty]", "[Work]"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(row_texts(c, test.needle, test.collapsed), test.rows);
    }
    const auto rows = build_bookmark_rows(c, "", {});
    EXPECT_FLOAT_EQ(rows[1].top, kBookmarkRowHeight);  // under one bookmark row
    EXPECT_FLOAT_EQ(rows[2].top, kBookmarkRowHeight + kBookmarkFolderRowHeight);
    EXPECT_FALSE(bookmark_matches_filter("beta", Bookmark{"alpha", "/r/x", ""}));
    EXPECT_TRUE(bookmark_matches_filter("ção", Bookmark{"Produção", "/r/x", ""}));
}

TEST(BookmarkTree, EventsEditTheListInOrder) {
    Config c = tree_config();
    c.bookmarks.push_back({"zeta twin", "/r/zeta/", ""});  // the same folder as zeta
    apply_bookmark_events(c, {{BookmarkListEvent::RemoveBookmark{"/r//zeta"}},
                              {BookmarkListEvent::MoveBookmark{"/r/beta", "Work"}},
                              {BookmarkListEvent::MoveBookmark{"D:/old/orphan", ""}},
                              {BookmarkListEvent::DeleteFolder{"Work"}}});
    EXPECT_EQ(c.folders, (std::vector<std::string>{"alpha", "Empty"}));
    std::vector<Bookmark> expected = {{"Beta", "/r/beta", ""}, {"alpha", "/r/alpha", ""}, {"ant", "/r/ant", ""},
                                      {"orphan", "D:/old/orphan", ""}};
    EXPECT_EQ(c.bookmarks, expected);
}

TEST(BookmarkTree, NewFolderNames) {
    const std::vector<std::string> folders = {"Work"};
    EXPECT_TRUE(can_create_bookmark_folder("  Home ", folders));
    EXPECT_TRUE(can_create_bookmark_folder("work", folders));
    EXPECT_FALSE(can_create_bookmark_folder(" Work ", folders));
    EXPECT_FALSE(can_create_bookmark_folder(" \t", folders));
}

TEST(BookmarkTree, RowsAreKeptUntilTheirInputsChange) {
    Config c = tree_config();
    BookmarkListCache cache;
    const std::set<std::string> none;
    const auto* first = &cached_bookmark_rows(cache, c, "", none);
    EXPECT_EQ(first->size(), 8u);
    const BookmarkListsKey kept = cache.lists;
    cached_bookmark_rows(cache, c, "", none);
    EXPECT_EQ(cache.lists, kept);
    const Config copy = c;
    c.bookmarks[1].name = "zz";  // a rename changes the order
    mark_lists_edited(c);
    const auto renamed = cached_bookmark_rows(cache, c, "", none);
    EXPECT_NE(renamed, cached_bookmark_rows(cache, copy, "", none)) << "a copy keeps the mark of its lists";
    EXPECT_EQ(cached_bookmark_rows(cache, c, "", none), renamed);
    EXPECT_EQ(cached_bookmark_rows(cache, c, "", {"Work"}).size(), 6u);
    EXPECT_EQ(cached_bookmark_rows(cache, c, "zeta", {}).size(), 4u);
    EXPECT_TRUE(add_bookmark_folder(c, " New "));
    EXPECT_EQ(cached_bookmark_rows(cache, c, "zeta", {}).size(), 5u);
    EXPECT_FLOAT_EQ(cache.height, 4 * kBookmarkFolderRowHeight + kBookmarkRowHeight);
}

TEST(BookmarkTree, EveryEditOfTheListsRenewsTheKeptRows) {
    struct Case {
        const char* name;
        std::function<void(Config&)> edit;
    };
    const std::vector<Case> cases = {
        {"add a bookmark", [](Config& c) { add_bookmark(c, "/r/aardvark"); }},
        {"add a folder", [](Config& c) { EXPECT_TRUE(add_bookmark_folder(c, "Aa")); }},
        {"rename and move", [](Config& c) { set_bookmark_name_and_folder(c, "/r/beta", "zz", "Work"); }},
        {"move by event", [](Config& c) { apply_bookmark_events(c, {{BookmarkListEvent::MoveBookmark{"/r/alpha", "Work"}}}); }},
        {"remove by event", [](Config& c) { apply_bookmark_events(c, {{BookmarkListEvent::RemoveBookmark{"/r/alpha"}}}); }},
        {"delete a folder", [](Config& c) { apply_bookmark_events(c, {{BookmarkListEvent::DeleteFolder{"Work"}}}); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Config c = tree_config();
        BookmarkListCache cache;
        const auto before = cached_bookmark_rows(cache, c, "", {});
        test.edit(c);
        const auto after = build_bookmark_rows(c, "", {});
        EXPECT_NE(after, before);
        EXPECT_EQ(cached_bookmark_rows(cache, c, "", {}), after);
    }
    // Unchanged lists keep their rows; a failed edit changes nothing.
    Config c = tree_config();
    BookmarkListCache cache;
    cached_bookmark_rows(cache, c, "", {});
    const BookmarkListsKey kept = cache.lists;
    EXPECT_FALSE(add_bookmark_folder(c, " Work "));
    add_bookmark(c, "/r/beta/");  // already there
    set_bookmark_name_and_folder(c, "/r/none", "x", "");
    EXPECT_EQ(bookmark_lists_key(c), kept);
}

TEST(BookmarkTree, OverviewsStartOnlyWhenAPathLacksOneOrTheLastRunIsOld) {
    Config c;
    c.bookmarks = {{"a", "/no/such/a", ""}, {"b", "/no/such/b", ""}};
    OverviewCache overviews;
    BookmarkListCache cache;
    const auto now = std::chrono::steady_clock::now();
    overviews.started = now;
    overviews.overviews[c.bookmarks[0].path.native()] = {};
    request_bookmark_overviews(overviews, [] {}, c, cache, now);
    EXPECT_TRUE(overviews.running()) << "b has no overview yet";
    while (overviews.running()) drain_overviews(overviews);
    EXPECT_EQ(overviews.overviews.size(), 2u);
    EXPECT_TRUE(overviews.overviews[c.bookmarks[1].path.native()].missing);

    request_bookmark_overviews(overviews, [] {}, c, cache, now + std::chrono::seconds(5));
    EXPECT_FALSE(overviews.running());
    EXPECT_EQ(cache.overviews_complete_for, bookmark_lists_key(c));
    request_bookmark_overviews(overviews, [] {}, c, cache, now + std::chrono::seconds(31));
    EXPECT_TRUE(overviews.running());
    while (overviews.running()) drain_overviews(overviews);
}
