// Every filter and sort key that ignores letter case folds the same code points: those that
// base/text's table maps. Checked through each public entry point rather than the shared helper,
// so that a view going back to a lower case of its own fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "fixtures/status_entry.h"
#include "model/bookmarks.h"
#include "model/repo_tab.h"
#include "model/tab_details.h"
#include "remote/fake_curl.h"
#include "remote/listing.h"
#include "ui/chrome/sidebar.h"

namespace quorvane {
namespace {

using ui::matches_filter;
using ui::remote_repo_matches_filter;

struct Folded {
    std::string upper;  // one code point that the table maps
    std::string lower;  // its full lower case
};

std::vector<Folded> every_mapped_code_point() {
    std::vector<Folded> out;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        append_utf8(text, c);
        std::string lower = to_lower(text);
        if (lower != text) out.push_back({std::move(text), std::move(lower)});
    }
    return out;
}

std::vector<std::string> status_paths(const RepoTab& tab) {
    std::vector<std::string> paths;
    for (const StatusListItem& row : list_status_files(tab, false)) paths.push_back(row.entry.path);
    return paths;
}

std::vector<std::string> bookmark_names(const Config& config) {
    std::vector<std::string> names;
    for (const Bookmark& b : config.bookmarks) names.push_back(b.name);
    return names;
}

TEST(LowerCaseAgreement, EveryFilterAndSortFoldsWhatTheTableMaps) {
    const std::vector<Folded> mapped = every_mapped_code_point();
    ASSERT_GT(mapped.size(), 1400u);  // the Unicode data has about 1,430 capitals with a lower case

    RepoTab tab = new_repo_tab("/repo");
    tab.snapshot.emplace();
    tab.file_sort = FileSortOrder::ByPath;
    for (const auto& [upper, lower] : mapped) {
        SCOPED_TRACE(upper);
        // The sidebar filter and the hosting repository list's filter.
        EXPECT_TRUE(matches_filter(to_lower(upper), "x" + lower + "y"));
        EXPECT_TRUE(matches_filter(lower, "x" + upper + "y"));
        RemoteRepo repo;
        repo.name = "r" + upper;
        EXPECT_TRUE(remote_repo_matches_filter(lower, repo));

        // The status list's filter, and its order by lower-cased path.
        tab.snapshot->status = {testing::entry(upper + "b", U' ', U'M'), testing::entry(lower + "a", U' ', U'M')};
        tab.status_filter = upper;
        EXPECT_EQ(status_paths(tab), (std::vector<std::string>{lower + "a", upper + "b"}));
        tab.status_filter = lower;
        EXPECT_EQ(status_paths(tab).size(), 2u);

        // The bookmark order: equal keys up to the last letter in both directions.
        Config config;
        config.bookmarks = {{upper + "b", "/1", ""}};
        add_bookmark(config, "/x/" + lower + "a");
        EXPECT_EQ(bookmark_names(config), (std::vector<std::string>{lower + "a", upper + "b"}));
        config.bookmarks = {{lower + "b", "/1", ""}};
        add_bookmark(config, "/x/" + upper + "a");
        EXPECT_EQ(bookmark_names(config), (std::vector<std::string>{upper + "a", lower + "b"}));
    }
}

TEST(LowerCaseAgreement, TheListingSortsByTheSameKey) {
    // One page holding, for each mapped capital, "<capital>b" and "<lower>a": sorted by the
    // folded name the lower one comes first, which raw bytes would often not give.
    std::vector<std::string> names;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& [upper, lower] : every_mapped_code_point()) {
        for (const std::string& name : {upper + "b", lower + "a"}) {
            names.push_back(name);
            items.push_back({{"name", name},
                             {"full_name", "ana/" + name},
                             {"clone_url", "https://github.com/ana/r.git"},
                             {"html_url", "https://github.com/ana/r"}});
        }
    }
    std::vector<std::string> expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return to_lower(a) < to_lower(b); });

    const Account account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"};
    const ListingKey key{format_account_key(account), std::nullopt, false};
    testing::FakeCurl curl;
    curl.respond(api_base_url(account.service, account.url) + repo_page_path(account, key, 1), items.dump());
    auto page = list_remote_repos(account, "t", key, 1);
    ASSERT_TRUE(page.ok()) << page.error();
    std::vector<std::string> listed;
    for (const RemoteRepo& repo : page->repos) listed.push_back(repo.name);
    EXPECT_EQ(listed, expected);
}

TEST(LowerCaseAgreement, FiltersAgreeOnTheEdgeCases) {
    struct Case {
        const char* typed;
        const char* text;
        bool matches;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"FEAT", "feature/x", true},
             {"ΟΔΟΣ", "οδοσ", true},
             {"σ", "ς", false},  // final sigma is no lower case of Σ here
             {"ς", "ΟΔΟΣ", false},
             {"ss", "straße", false},
             {"fi", "\uFB01le", false},  // the ligature has no lower case of its own
             {"i\u0307", "\u0130stanbul", true},
             {"i", "\u0130", true},
             {"\u0130", "i", false},
             {"1+2 \u2713", "1+2 \u2713", true},
         }) {
        SCOPED_TRACE(std::string(c.typed) + " in " + c.text);
        EXPECT_EQ(matches_filter(to_lower(c.typed), c.text), c.matches);
        RepoTab tab = new_repo_tab("/repo");
        tab.snapshot.emplace();
        tab.snapshot->status = {testing::entry(c.text, U' ', U'M')};
        tab.status_filter = c.typed;
        EXPECT_EQ(status_paths(tab).size(), c.matches ? 1u : 0u);
    }
}

}  // namespace
}  // namespace quorvane
