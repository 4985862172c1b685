// The interface runs no git, starts no thread and opens no chooser: no file of src/ui includes
// the process, worker, picker or launcher headers of the platform or the engine's runner, itself or through the project's headers
// it includes, nor names a thread of the library or a function of the lower rooms that starts a
// worker or the job.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layout/include_reader.h"

namespace {

namespace fs = std::filesystem;
using quorvane::layout::read_include;

const fs::path kRoot = QUORVANE_SOURCE_DIR;

struct Finding {
    std::string where;  // file:line
    std::string text;
};

std::vector<Finding> check_interface_lines(const std::string& rel, std::istream& in) {
    static const std::vector<std::string> kHeaders = {"platform/process.h", "platform/workers.h",
                                                      "platform/pickers.h", "platform/launchers.h",
                                                      "engine/runner.h",    "thread",
                                                      "future"};
    static const std::vector<std::string> kNames = {
        "std::thread",        "std::jthread",      "std::async",           "start_worker",
        "start_git_job",      "refresh_overviews", "request_bookmark_overviews",
        "start_account_check", "start_owners_job", "open_repo_listing",    "request_repo_page",
        "load_next_repo_page", "start_repo_page_job", "start_auto_fetch",  "start_worktree_watch",
        "reload_tab("};
    std::vector<Finding> out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = rel + ":" + std::to_string(number);
        if (auto include = read_include(line)) {
            std::string target = include->target;
            if (target.rfind("src/", 0) == 0) target.erase(0, 4);
            for (const std::string& header : kHeaders)
                if (target == header) out.push_back({where, "the interface includes \"" + include->target + "\""});
            continue;
        }
        const std::string code = line.substr(0, line.find("//"));
        for (const std::string& name : kNames)
            if (code.find(name) != std::string::npos) out.push_back({where, "the interface uses " + name});
    }
    return out;
}

// The project's headers that `file` includes, directly or through one another, as paths from
// src/ (or from the root for the painting layer).
std::set<std::string> reached_headers(const fs::path& file) {
    std::set<std::string> reached;
    std::vector<fs::path> todo = {file};
    while (!todo.empty()) {
        const fs::path at = todo.back();
        todo.pop_back();
        std::ifstream in(at);
        std::string line;
        while (std::getline(in, line)) {
            const auto include = read_include(line);
            if (!include || include->angled) continue;
            for (const fs::path& base : {kRoot / "src", kRoot, at.parent_path()}) {
                const fs::path found = base / include->target;
                if (!fs::is_regular_file(found)) continue;
                if (reached.insert(fs::relative(found, kRoot / "src").generic_string()).second) todo.push_back(found);
                break;
            }
        }
    }
    return reached;
}

TEST(InterfaceWork, NoHeaderTheInterfaceIncludesBringsTheProcessesOrTheRunner) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src" / "ui")) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
        const std::set<std::string> reached = reached_headers(path);
        for (const char* header : {"platform/process.h", "platform/workers.h", "engine/runner.h"})
            EXPECT_EQ(reached.count(header), 0u) << fs::relative(path, kRoot).generic_string() << " reaches " << header;
    }
}

TEST(InterfaceWork, NoFileOfTheInterfaceRunsGitOrStartsAThread) {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src" / "ui")) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
        ++files;
        std::ifstream in(path);
        for (const Finding& f : check_interface_lines(fs::relative(path, kRoot).generic_string(), in))
            ADD_FAILURE() << f.where << ": " << f.text;
    }
    EXPECT_GT(files, 50u);
}

TEST(InterfaceWork, EachFormOfTheForbiddenIsNamedWithItsLine) {
    struct Case {
        const char* line;
        bool found;
    };
    const Case cases[] = {
        {"#include \"engine/runner.h\"", true},
        {"#  include \"platform/process.h\"", true},
        {"\t# include <platform/workers.h>", true},
        {"#include \"platform/pickers.h\"", true},
        {"#include \"src/engine/runner.h\"", true},
        {"#include <thread>", true},
        {"#include <future>", true},
        {"    std::thread([] {}).detach();", true},
        {"    std::jthread worker(run);", true},
        {"    auto done = std::async(run);", true},
        {"    request_bookmark_overviews(cache, redraw, config, list);", true},
        {"    (void)start_owners_job(cache, frame, account);", true},
        {"    reload_tab(tab, repaint);", true},
        {"#include \"engine/args.h\"", false},
        {"#include <threads.hpp>", false},
        {"    // std::thread is the app's to start", false},
        {"    const char* note = \"runner.h\";", false},
    };
    for (const Case& c : cases) {
        std::istringstream text(std::string("#pragma once\n") + c.line + "\n");
        const auto found = check_interface_lines("src/ui/views/probe.cpp", text);
        ASSERT_EQ(found.size(), c.found ? 1u : 0u) << c.line;
        if (c.found) {
            EXPECT_EQ(found[0].where, "src/ui/views/probe.cpp:2") << c.line;
        }
    }
}

}  // namespace
