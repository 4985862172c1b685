/*
 * Checks the path functions that work on text alone: normalization, equality and the name shown
 * for a path. Tables hold POSIX and Windows forms side by side, and no case needs its path to
 * exist. A parent component (..) is kept throughout, since dropping it with the folder before it
 * could change the target when that folder is a symbolic link.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

TEST(NormalizePath, IsLexical) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", ""},
             {"./a", "./a"},
             {"/src//repo/./sub/", "/src/repo/sub"},
             {"a/../b", "a/../b"},
             {"a/./b/.", "a/b"},
             {"/./a", "/a"},
             {"//x///y//", "/x/y"},
             {".", "."},
             {"/", "/"},
             {"back\\slash/x", "back\\slash/x"},
         }) {
        // Compared as strings: std::filesystem::path equality goes by components and would let a
        // doubled separator pass.
        EXPECT_EQ(normalize_path_lexically(c.in).string(), c.out) << c.in;
    }
}

TEST(Paths, EqualityComparesComponents) {
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"C:\\Repos\\app", "c:/Repos/app/", true},
        {"C:\\Repos\\app", "C:\\Repos\\.\\app", true},
        {"C:\\repos\\app", "C:\\Repos\\app", false},
        {"/a//b/", "/a/b", true},
        {"/a/./b", "/a/b", true},
        {"/a/../b", "/b", false},
        {"/a/b", "a/b", false},
        {"C:a", "C:\\a", false},
        {"./a", "a", false},
        {"\\\\server\\share\\x", "//server/share/x", true},
        {"\\\\Server\\share\\x", "\\\\server\\share\\x", false},
        {"\\\\?\\C:\\a/b", "\\\\?\\c:\\a/b", true},
        {"\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\b", false},
        {"\\\\?\\C:\\a", "C:\\a", false},
        {"/a/b.c", "/a/bc", false},
        {"/a/..", "/a", false},
        {"/r/Repo", "/r/repo", false},
    };
    for (const auto& [a, b, equal] : cases) {
        SCOPED_TRACE(std::string(a) + " vs " + b);
        EXPECT_EQ(paths_equal(std::filesystem::path(a), std::filesystem::path(b)), equal);
        EXPECT_EQ(paths_equal(std::filesystem::path(b), std::filesystem::path(a)), equal);
        EXPECT_EQ(paths_equal(std::filesystem::path(a).native(), std::filesystem::path(b)), equal) << "kept as text";
        EXPECT_EQ(paths_equal(std::filesystem::path(b).native(), std::filesystem::path(a)), equal) << "kept as text";
        EXPECT_EQ(paths_equal(std::filesystem::path(a).native(), std::filesystem::path(b).native()), equal);
        // Equal paths must share one identity text; nothing is asserted here about the texts of
        // unequal ones.
        if (equal) {
            EXPECT_EQ(path_identity_text(std::filesystem::path(a).native()),
                      path_identity_text(std::filesystem::path(b).native()));
        }
    }
}

TEST(Paths, DisplayName) {
    // A root, or a path ending in .., has no last name to show and appears whole. The lone byte E9
    // is invalid UTF-8 and becomes U+FFFD.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\src\\app", "app"}, {"/home/ana/app/", "app"}, {"C:\\", "C:\\"},  {"/", "/"},
        {"/a/..", "/a/.."},      {"relative", "relative"},  {"/a/.", "a"},     {"/src/caf\xE9", "caf\xEF\xBF\xBD"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(path_display_name(path), name) << path;
}

}  // namespace
}  // namespace quorvane
