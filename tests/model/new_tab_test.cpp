/*
 * Checks the rules behind the page that clones or opens a repository, without running a clone. A
 * source text yields a repository name, the name yields a suggested destination, and the form
 * check then judges source, destination and depth together. The page object carries the last
 * suggestion between calls, which is how an edited destination is told from a suggested one. The
 * folder tests work on real temporary folders and repositories, since their answers depend on what
 * is on disk.
 */
#include "model/new_tab.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::GitRepo;
using testing::TempDir;

TEST(NewTab, RepositoryNameOfALocation) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/team/project.git", "project"},
        {"https://example.com/team/project.git//", "project"},
        {"git@example.com:project", "project"},
        {"  C:\\src\\tool\\ ", "tool"},
        {"/srv/PROJECT.GIT", "PROJECT.GIT"},
        {".git", ""},
        {"C:\\src\\.git", ""},
        {"C:\\", ""},
        {"", ""},
        {" \t ", ""},
        {"plain", "plain"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(repo_name_from_location(text), name) << text;
}

TEST(NewTab, DestinationAndNameFollowTheSourceUntilTheDestinationIsEdited) {
    NewTabPage page;
    const std::string projects = "/home/ana/src";
    page.clone_source = "https://example.com/tool.git";
    follow_clone_source(page, projects);
    EXPECT_EQ(page.clone_destination, "/home/ana/src/tool");
    EXPECT_EQ(page.clone_name, "tool");
    // The destination still equals the last suggestion, so a new source may replace both it and
    // the name.
    page.clone_source = "https://example.com/other.git";
    follow_clone_source(page, projects);
    EXPECT_EQ(page.clone_destination, "/home/ana/src/other");
    EXPECT_EQ(page.clone_name, "other");
    page.clone_source = "C:\\";  // no name: the suggestion empties the destination and the name
    follow_clone_source(page, projects);
    EXPECT_EQ(page.clone_destination, "");
    EXPECT_EQ(page.clone_name, "");
    page.clone_source = "x/first.git";
    follow_clone_source(page, projects);
    // From here the destination differs from the last suggestion, /home/ana/src/first, which marks
    // it as the user's own. The next call leaves it and the name alone.
    page.clone_destination = "/elsewhere/mine";
    page.clone_source = "x/second.git";
    follow_clone_source(page, projects);
    EXPECT_EQ(page.clone_destination, "/elsewhere/mine");
    EXPECT_EQ(page.clone_name, "first");
    // The suggestion itself keeps following the source even when it is not applied to the
    // destination.
    EXPECT_EQ(page.last_suggested_destination, "/home/ana/src/second");

    NewTabPage bare;
    bare.clone_source = "a/tool.git";
    // With no projects folder there is nothing to join the name to, so the suggestion is the name
    // itself.
    follow_clone_source(bare, "");
    EXPECT_EQ(bare.clone_destination, "tool");
    EXPECT_FALSE(check_clone_form(bare).enabled) << "a bare name is not absolute";
}

TEST(NewTab, CloneDepth) {
    // Accepted are an empty text, or one optional plus sign and digits worth 1 to 4294967295, the
    // largest unsigned 32-bit value. White space is refused here, as "5 " shows.
    const std::pair<const char*, bool> cases[] = {
        {"", true},    {"5", true},   {"+5", true},  {"4294967295", true}, {"0", false},  {"-1", false},
        {"+", false},  {"1.5", false}, {"4294967296", false}, {"5 ", false}, {"++5", false}, {"x", false},
    };
    for (const auto& [depth, ok] : cases) EXPECT_EQ(is_acceptable_clone_depth(depth), ok) << depth;
}

TEST(NewTab, CloneFormCheck) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    dir.write("full/.hidden", "x");
    dir.write("file", "x");
    struct Case {
        const char* name;
        std::string source, destination, depth;
        bool enabled, has_files;
    };
    const std::string d = path_lossy_text(dir.path());
    // The depth " +5 " passes although the bare depth check refuses white space, so the form has
    // to trim it first. A source that starts with a dash is refused because git would read it as
    // an option.
    const Case cases[] = {
        {"new folder", " https://x/r.git ", d + "/new/r", " +5 ", true, false},
        {"empty folder", "https://x/r.git", d + "/empty", "", true, false},
        {"folder with a hidden entry", "https://x/r.git", d + "/full", "", false, true},
        {"a file: git reports it", "https://x/r.git", d + "/file", "", true, false},
        {"no source", "  ", d + "/new", "", false, false},
        {"option-like source", "--upload-pack=touch", d + "/new", "", false, false},
        {"relative destination", "https://x/r.git", "r", "", false, false},
        {"bad depth", "https://x/r.git", d + "/new", "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTabPage page;
        page.clone_source = c.source;
        page.clone_destination = c.destination;
        page.clone_depth = c.depth;
        const CloneCheck check = check_clone_form(page);
        EXPECT_EQ(check.enabled, c.enabled);
        EXPECT_EQ(check.destination_has_files, c.has_files);
    }
    EXPECT_EQ(clone_working_folder(dir / "empty"), dir / "empty");
    // Neither new nor deeper exists, as checking the form creates no folders, so the walk goes up
    // to the nearest folder that does.
    EXPECT_EQ(clone_working_folder(dir / "new" / "deeper" / "r"), dir.path());
}

TEST(NewTab, RepositoryFolders) {
    GitRepo repo;
    repo.commit("one", {{"sub/file.txt", "x"}});
    TempDir plain;
    TempDir linked;
    // The target named in the file does not exist, so the presence of the .git file must be
    // enough.
    linked.write(".git", "gitdir: /somewhere/else\n");
    EXPECT_TRUE(is_repository_folder(repo.path()));
    EXPECT_TRUE(is_repository_folder(repo / "sub"));
    EXPECT_TRUE(is_repository_folder(linked.path())) << "a .git file counts";
    // Parent folders count too, as sub shows above, so this holds only while the temporary folder
    // does not lie inside a repository.
    EXPECT_FALSE(is_repository_folder(plain.path()));
    EXPECT_FALSE(is_repository_folder(repo / "sub" / "file.txt"));
    EXPECT_FALSE(is_repository_folder("sub")) << "relative";
    EXPECT_FALSE(is_repository_folder(repo / "missing"));

    // An unusable first text falls through to the second, and when neither names an existing
    // folder the result is an empty path. A file does not count, and its parent is not tried
    // instead.
    EXPECT_EQ(picker_start_folder("", path_lossy_text(plain.path())), plain.path());
    EXPECT_EQ(picker_start_folder(path_lossy_text(repo.path()), "/no/such"), repo.path());
    EXPECT_EQ(picker_start_folder("", "/no/such/folder"), fs::path());
    EXPECT_EQ(picker_start_folder(path_lossy_text(repo / "sub" / "file.txt"), ""), fs::path());
}

}  // namespace
}  // namespace quorvane
