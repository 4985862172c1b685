/*
 * Checks parse_command_line through the variant it returns: a CommandLineError with its message,
 * or a CommandLine with folders, screenshot, dialog and view. One table covers words that end in
 * an error, the other those that parse, including repeated options and odd folder names. Both pass
 * the words without a program name, and no folder has to exist for its case.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

struct ErrorCase {
    std::vector<std::string> args;
    std::string message;
};

// A missing value and an unacceptable one share a message, and a valid folder earlier in the list
// doesn't prevent the error. View names are matched by case: "History" is refused.
TEST(CommandLine, MalformedOptionsGiveTheirMessage) {
    // Neither byte can occur in UTF-8, so this is no text at all.
    const std::string bad_utf8 = "\xff\xfe";
    const std::vector<ErrorCase> cases = {
        {{"--screenshot"}, "--screenshot precisa de um arquivo .png"},
        {{"repo", "--screenshot"}, "--screenshot precisa de um arquivo .png"},
        {{"--dialog"}, "--dialog precisa de um nome"},
        {{"--dialog", bad_utf8}, "--dialog precisa de um nome"},
        {{"--dialog", "\xc3"}, "--dialog precisa de um nome"},          // cut short
        {{"--dialog", "\xc0\xaf"}, "--dialog precisa de um nome"},      // overlong
        {{"--dialog", "\xed\xa0\x80"}, "--dialog precisa de um nome"},  // surrogate
        {{"--view"}, "--view aceita status, history ou search"},
        {{"--view", "History"}, "--view aceita status, history ou search"},
        {{"--view", "log"}, "--view aceita status, history ou search"},
        {{"--view", bad_utf8}, "--view aceita status, history ou search"},
        {{"--view", "status", "--view"}, "--view aceita status, history ou search"},
    };
    for (const auto& c : cases) {
        auto result = parse_command_line(c.args);
        // Stops before std::get, which would throw on the other alternative. The failure text
        // takes args.front(), so a case here needs at least one word.
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(result)) << c.args.front();
        EXPECT_EQ(std::get<CommandLineError>(result).message, c.message);
    }
}

TEST(CommandLine, OptionsAndFolders) {
    // Relative folders are expected under the current directory, so the test holds wherever it is
    // started.
    const fs::path here = fs::current_path();
    // An empty optional means that the option was not given.
    struct Case {
        std::vector<std::string> args;
        std::vector<fs::path> repos;
        std::optional<fs::path> screenshot;
        std::optional<std::string> dialog;
        std::optional<ViewMode> view;
    };
    // For a repeated option the last value wins: "tag" then "pull" gives "pull". Folders become
    // absolute with "." and ".." resolved, so "sub/../other" gives here / "other"; the empty word
    // stays an empty path.
    const std::vector<Case> cases = {
        {{}, {}, std::nullopt, std::nullopt, std::nullopt},
        {{"--dialog", "tag", "--dialog", "pull"}, {}, std::nullopt, "pull", std::nullopt},
        {{"--view", "status", "x", "--view", "search"}, {here / "x"}, std::nullopt, std::nullopt, ViewMode::Search},
        {{"--view", "status"}, {}, std::nullopt, std::nullopt, ViewMode::Status},
        {{"--view", "history"}, {}, std::nullopt, std::nullopt, ViewMode::History},
        // The value of --screenshot is taken whatever it is, so "history" becomes a folder here.
        {{"--screenshot", "--view", "history"}, {here / "history"}, fs::path("--view"), std::nullopt, std::nullopt},
        {{"--screenshot", "a.png", "--screenshot", "out.txt"}, {}, fs::path("out.txt"), std::nullopt, std::nullopt},
        {{"--unknown"}, {here / "--unknown"}, std::nullopt, std::nullopt, std::nullopt},
        {{""}, {fs::path()}, std::nullopt, std::nullopt, std::nullopt},
        {{"/srv/a/../b/./c"}, {fs::path("/srv/b/c")}, std::nullopt, std::nullopt, std::nullopt},
        {{"sub/../other", "/abs"}, {here / "other", fs::path("/abs")}, std::nullopt, std::nullopt, std::nullopt},
        {{"--dialog", "menu-Ações"}, {}, std::nullopt, "menu-Ações", std::nullopt},
        // A word that is not text is a folder, never an option.
        {{"/tmp/\xff", "--view", "search"}, {fs::path("/tmp/\xff")}, std::nullopt, std::nullopt, ViewMode::Search},
    };
    for (const auto& c : cases) {
        auto result = parse_command_line(c.args);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(result));
        const auto& line = std::get<CommandLine>(result);
        // Paths compare by their elements, not by what they lead to, so an unresolved
        // "/srv/a/../b/./c" would not equal "/srv/b/c".
        EXPECT_EQ(line.repo_paths, c.repos);
        EXPECT_EQ(line.screenshot, c.screenshot);
        EXPECT_EQ(line.dialog, c.dialog);
        EXPECT_EQ(line.view, c.view);
    }
}

}  // namespace
}  // namespace quorvane
