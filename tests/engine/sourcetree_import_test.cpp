#include "engine/sourcetree_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fixtures/temp_dir.h"

using namespace quorvane;
using quorvane::testing::TempDir;

// A relative value would name a folder under whatever folder the program was started in.
TEST(SourceTreeLists, KeepOnlyAbsolutePaths) {
    TempDir lists;
    TempDir work;
    work.write("here/.git/HEAD", "ref: refs/heads/main\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    lists.write("opentabs.xml", "<ArrayOfString><string>here</string><string>./here</string>"
                                "<string>" + (work.path() / "here").string() + "</string></ArrayOfString>");
    lists.write("bookmarks.xml", "<Path>here</Path>");
    const auto found = read_sourcetree_lists(lists.path());
    std::filesystem::current_path(previous);
    const std::vector<std::filesystem::path> expected = {work.path() / "here"};
    EXPECT_EQ(found, expected);
}

TEST(SourceTreeLists, ValuesAreTrimmedOfEveryKindOfWhiteSpace) {
    TempDir lists;
    TempDir work;
    work.write("a/.git/HEAD", "ref: refs/heads/main\n");
    work.write("b/.git/HEAD", "ref: refs/heads/main\n");
    const std::string a = (work.path() / "a").string(), b = (work.path() / "b").string();
    lists.write("opentabs.xml", "<ArrayOfString><string>\n\t " + a + " \r\n</string></ArrayOfString>");
    lists.write("bookmarks.xml", "<Path>\xC2\xA0" + b + "\xE2\x80\x83</Path>");  // no-break and em spaces
    const std::vector<std::filesystem::path> expected = {work.path() / "a", work.path() / "b"};
    EXPECT_EQ(read_sourcetree_lists(lists.path()), expected);
}
