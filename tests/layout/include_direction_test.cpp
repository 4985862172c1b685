// Every #include of src/, paint/, bench/ and fuzz/ points along the one direction of the rooms:
// base <- platform <- engine <- remote <- model <- ui <- app, and paint <- shell <- ui; inside ui/,
// kit <- views, dialogs, sources (none of the three includes another) <- menus <- chrome.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layout/include_reader.h"

namespace {

using quorvane::layout::read_include;

namespace fs = std::filesystem;

const fs::path kRoot = QUORVANE_SOURCE_DIR;

// The room of a file or of an include, by its path from the project root ("src/" dropped for
// includes, which are written from src/ or from the root).
std::optional<std::string> room_of(const std::string& path) {
    static const std::vector<std::string> rooms = {
        "paint/text", "paint/gl",   "paint",      "base",     "platform",  "engine", "remote", "model", "ui/kit",
        "ui/views",   "ui/dialogs", "ui/sources", "ui/menus", "ui/chrome", "shell",  "app",    "bench",  "fuzz"};
    for (const std::string& room : rooms)
        if (path.compare(0, room.size() + 1, room + "/") == 0) return room;
    return std::nullopt;
}

// What each room may include besides itself.
const std::map<std::string, std::set<std::string>>& allowed() {
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> t;
        t["base"] = {};
        t["platform"] = {"base"};
        t["engine"] = {"base", "platform"};
        t["remote"] = {"base", "platform", "engine"};
        t["model"] = {"base", "platform", "engine", "remote"};
        t["paint"] = {};
        t["paint/text"] = {"paint"};
        t["paint/gl"] = {"paint"};
        t["shell"] = {"paint", "paint/text", "paint/gl"};
        t["ui/kit"] = {"base", "platform", "engine", "remote", "model", "paint", "paint/text", "paint/gl", "shell"};
        for (const char* peer : {"ui/views", "ui/dialogs", "ui/sources"}) {
            t[peer] = t["ui/kit"];
            t[peer].insert("ui/kit");
        }
        t["ui/menus"] = t["ui/views"];
        t["ui/menus"].insert({"ui/views", "ui/dialogs", "ui/sources"});
        t["ui/chrome"] = t["ui/menus"];
        t["ui/chrome"].insert("ui/menus");
        t["app"] = t["ui/chrome"];
        t["app"].insert("ui/chrome");
        t["bench"] = t["app"];
        t["bench"].insert("app");
        t["fuzz"] = t["bench"];
        return t;
    }();
    return table;
}

struct Violation {
    std::string where;  // file:line
    std::string text;
};

// `rel` is the file's path from the project root; its lines come from `in`.
std::vector<Violation> check_lines(const std::string& rel, std::istream& in) {
    std::vector<Violation> out;
    std::string from_path = rel.compare(0, 4, "src/") == 0 ? rel.substr(4) : rel;
    std::optional<std::string> from = room_of(from_path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto include = read_include(line);
        if (!include) continue;
        const std::string& target = include->target;
        std::string where = rel + ":" + std::to_string(number);
        if (include->angled) {
            // A system or library header, unless it names a room: those are written in quotes.
            if (room_of(target) || target.rfind("src/", 0) == 0)
                out.push_back({where, "<" + target + "> is a header of the project: write it in quotes"});
            continue;
        }
        if (!from) {
            out.push_back({where, "the file lies in no room"});
            continue;
        }
        if (target.find('/') == std::string::npos) {
            // A header beside the file.
            if (!fs::exists((kRoot / rel).parent_path() / target)) out.push_back({where, "\"" + target + "\" is not beside the file"});
            continue;
        }
        std::optional<std::string> to = room_of(target);
        if (!to) {
            out.push_back({where, "\"" + target + "\" names no room"});
            continue;
        }
        if (*to == *from || allowed().at(*from).count(*to)) continue;
        out.push_back({where, *from + " must not include " + *to + " (\"" + target + "\")"});
    }
    return out;
}

TEST(Layout, IncludesPointAlongTheDirectionOfTheRooms) {
    std::size_t files = 0;
    for (const char* top : {"src", "paint", "bench", "fuzz"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
            ++files;
            std::ifstream in(path);
            for (const Violation& v : check_lines(fs::relative(path, kRoot).generic_string(), in)) ADD_FAILURE() << v.where << ": " << v.text;
        }
    }
    EXPECT_GT(files, 100u);
}

TEST(Layout, CheckNamesFileAndLineOfAnIncludeAgainstTheDirection) {
    std::istringstream text(
        "#pragma once\n#include \"base/result.h\"\n#include \"model/action.h\"\n#include \"nowhere/x.h\"\n"
        "#include <vector>\n#include \"result.h\"\n");
    std::vector<Violation> found = check_lines("src/engine/probe.h", text);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].where, "src/engine/probe.h:3");
    EXPECT_EQ(found[0].text, "engine must not include model (\"model/action.h\")");
    EXPECT_EQ(found[1].where, "src/engine/probe.h:4");
    EXPECT_EQ(found[2].where, "src/engine/probe.h:6");
}

TEST(Layout, UiKitMayNotReachTheOtherUiRooms) {
    std::istringstream text("#include \"ui/chrome/sidebar.h\"\n#include \"shell/bridge.h\"\n");
    std::vector<Violation> found = check_lines("src/ui/kit/widgets.cpp", text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].where, "src/ui/kit/widgets.cpp:1");
}

TEST(Layout, TheInterfaceRoomsKeepTheirOrderInEveryIncludeForm) {
    struct Case {
        const char* file;
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"src/ui/chrome/chrome.cpp", "#include \"ui/menus/menus.h\"", true},
        {"src/ui/menus/menu_bar.cpp", "#include \"ui/views/status_view.h\"", true},
        {"src/ui/menus/ref_menus.cpp", "#include \"ui/chrome/sidebar.h\"", false},
        {"src/ui/views/diff_panel.cpp", "#include \"ui/chrome/toolbar.h\"", false},
        {"src/ui/views/diff_panel.cpp", "#include \"ui/menus/menus.h\"", false},
        {"src/ui/views/history_view.cpp", "#include \"ui/dialogs/forms.h\"", false},
        {"src/ui/dialogs/forms_info.cpp", "#include \"ui/sources/remote_panel.h\"", false},
        {"src/ui/sources/remote_panel.cpp", "#include \"ui/views/diff_panel.h\"", false},
        {"src/ui/sources/remote_panel.cpp", "#include \"ui/kit/style.h\"", true},
        {"src/ui/kit/style.cpp", "#include \"ui/views/diff_panel.h\"", false},
        {"src/engine/repo.cpp", "#  include \"model/action.h\"", false},
        {"src/engine/repo.cpp", "\t#\tinclude \"model/action.h\"", false},
        {"src/engine/repo.cpp", "#include <model/action.h>", false},
        {"src/app/app.cpp", "#include <model/action.h>", false},
        {"src/app/app.cpp", "#include <nlohmann/json.hpp>", true},
        {"fuzz/config_fuzz.cpp", "#include \"model/config_json.h\"", true},
        {"fuzz/config_fuzz.cpp", "#include \"fuzz.h\"", true},
        {"fuzz/config_fuzz.cpp", "#include \"tests/fixtures/git_repo.h\"", false},
        {"src/app/app.cpp", "#include \"fuzz/fuzz.h\"", false},
    };
    for (const Case& c : cases) {
        std::istringstream text(c.line);
        EXPECT_EQ(check_lines(c.file, text).empty(), c.allowed) << c.file << ": " << c.line;
    }
}

}  // namespace
