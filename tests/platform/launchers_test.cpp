/*
 * Runs the desktop launchers against small shell scripts placed on PATH, then checks what reached
 * each script or which error came back. Tests that expect a program to start add a script, call
 * the launcher and poll the script's log, so they do not rely on the program having ended when the
 * call returns. PATH, TERMINAL and the current folder belong to the whole process, so each change
 * is undone before the test ends. Lookup and file-type checks need no launch and work on files in
 * a temporary folder.
 */
#include "platform/launchers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "fixtures/temp_dir.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::TempDir;
namespace fs = std::filesystem;

// Fake desktop programs, found first on the search path, that write their arguments (one per
// line) and working folder into a log.
class FakeDesktop {
public:
    FakeDesktop() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        // The old PATH stays behind the fake folder because the scripts themselves need mv from
        // it. The old value was copied into a string first, as setenv may invalidate the pointer
        // getenv returned.
        setenv("PATH", (bin().string() + ":" + old_path_).c_str(), 1);
    }
    ~FakeDesktop() { setenv("PATH", old_path_.c_str(), 1); }

    fs::path bin() const { return dir_ / "bin"; }
    fs::path log(const std::string& program) const { return dir_ / (program + ".log"); }

    void add(const std::string& program, int exit_code = 0) const {
        // The log is written under a .part name and then renamed, so a log that exists is
        // complete; wait_log relies on this. The exit comes last, so a program told to fail still
        // leaves its log. Started in /tmp with the one argument "a b", it logs "/tmp\na b\n".
        dir_.write("bin/" + program, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                         log(program).string() + ".part'\nmv '" + log(program).string() + ".part' '" +
                                         log(program).string() + "'\nexit " + std::to_string(exit_code) + "\n");
        ::chmod((bin() / program).c_str(), 0755);
    }

    // What the program wrote, once it has run (waits up to five seconds).
    std::optional<std::string> wait_log(const std::string& program) const {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(log(program));
            if (in) return std::string(std::istreambuf_iterator<char>(in), {});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    TempDir dir_;

private:
    std::string old_path_;
};

// Whether a child of this process is a zombie.
bool has_zombie_child() {
    // Finds zombies through /proc: a process counts when its status file names this process as
    // parent and its state is Z.
    const std::string me = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        // Entries that are not processes have no status file, and a process may end during the
        // scan; in both cases the stream yields no lines and the entry is passed over.
        std::ifstream status(entry.path() / "status");
        std::string line, state;
        bool ours = false;
        while (std::getline(status, line)) {
            if (line.starts_with("State:")) state = line;
            // The whole line is compared, so parent 12 does not match 123. Both facts are gathered
            // before deciding because they stand on different lines.
            if (line == "PPid:\t" + me) ours = true;
        }
        if (ours && state.find('Z') != std::string::npos) return true;
    }
    return false;
}

TEST(Launchers, OpenPassesThePathAsOneArgumentAndLeavesNoZombie) {
    FakeDesktop desktop;
    desktop.add("xdg-open");
    // The name holds a space, both kinds of quote and a command substitution, so a shell parsing
    // it again would split or change it.
    const fs::path odd = desktop.dir_ / "a b'c\"d $(x)";
    desktop.dir_.write("a b'c\"d $(x)", "");
    ASSERT_TRUE(open_in_file_manager(odd));
    // The first logged line is the working folder, which the launcher leaves as it was. A log that
    // never came is nullopt, which equals no string, so a timeout fails here too.
    EXPECT_EQ(desktop.wait_log("xdg-open"), fs::current_path().string() + "\n" + odd.string() + "\n");
    bool zombie = true;
    // The launched child may be reaped a little after the call returns, so a zombie is tolerated
    // for up to 200 waits of 10 ms, about two seconds.
    for (int i = 0; i < 200 && zombie; ++i) {
        zombie = has_zombie_child();
        if (zombie) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(zombie);
}

TEST(Launchers, RevealAsksTheFileManagerElseOpensTheFolder) {
    {
        // Each half has its own FakeDesktop, so a log from the first cannot satisfy the wait in
        // the second.
        FakeDesktop desktop;
        desktop.add("gdbus");
        desktop.add("xdg-open");
        ASSERT_TRUE(reveal_in_file_manager("/tmp/x y/it's.txt"));
        auto call = desktop.wait_log("gdbus");
        ASSERT_TRUE(call);
        // The file goes to gdbus as a list of one file URI. The space becomes %20 and the
        // apostrophe %27; left as it was, the apostrophe would end the quoted text early.
        EXPECT_NE(call->find("['file:///tmp/x%20y/it%27s.txt']\n"), std::string::npos) << *call;
        EXPECT_NE(call->find("org.freedesktop.FileManager1.ShowItems\n"), std::string::npos);
    }
    {
        FakeDesktop desktop;
        // The failing gdbus makes the launcher fall back to xdg-open.
        desktop.add("gdbus", 1);
        desktop.add("xdg-open");
        ASSERT_TRUE(reveal_in_file_manager("/tmp/x y/it's.txt"));
        auto opened = desktop.wait_log("xdg-open");
        ASSERT_TRUE(opened);
        // The folder is expected here, not the file. The leading newline ends the working folder's
        // line, so "/tmp/x y" must be a whole argument.
        EXPECT_TRUE(opened->ends_with("\n/tmp/x y\n")) << *opened;
    }
}

TEST(Launchers, TerminalStartsInTheFolderAndSaysWhyItCannot) {
    FakeDesktop desktop;
    desktop.add("my-term");
    TempDir folder;
    setenv("TERMINAL", "my-term", 1);
    ASSERT_TRUE(open_terminal_in(folder.path()));
    // The log is the working folder alone: the terminal gets no arguments and learns the folder
    // only by being started in it. The path is made canonical in case the temporary folder is
    // reached through a symbolic link.
    EXPECT_EQ(desktop.wait_log("my-term"), fs::canonical(folder.path()).string() + "\n");
    unsetenv("TERMINAL");
}

// A search path of one empty folder: no desktop helper is installed.
class BarePath {
public:
    BarePath() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        // PATH is replaced rather than extended, so helpers installed on the machine cannot be
        // found.
        setenv("PATH", dir_.path().c_str(), 1);
        if (const char* t = std::getenv("TERMINAL")) old_terminal_ = t;
        unsetenv("TERMINAL");
    }
    ~BarePath() {
        setenv("PATH", old_path_.c_str(), 1);
        // A TERMINAL that was unset before stays unset, which the optional tells apart from one
        // set to an empty text.
        if (old_terminal_) setenv("TERMINAL", old_terminal_->c_str(), 1);
    }

    TempDir dir_;

private:
    std::string old_path_;
    std::optional<std::string> old_terminal_;
};

TEST(Launchers, MissingHelpersAreNamedInTheMessage) {
    BarePath bare;
    const std::string xdg_open =
        "O programa xdg-open (pacote xdg-utils) não está instalado; instale-o para abrir pastas, arquivos e "
        "endereços da web.";
    // Revealing gives the same message as opening, since without gdbus it too ends at xdg-open.
    const Result<void> results[] = {open_in_file_manager(bare.dir_.path()), reveal_in_file_manager("/tmp/x"),
                                    open_url("https://example.com")};
    for (const Result<void>& r : results) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), xdg_open);
    }
    auto terminal = open_terminal_in(bare.dir_.path());
    ASSERT_FALSE(terminal);
    EXPECT_EQ(terminal.error(), kNoTerminalMessage);
    // A chosen terminal that is not installed is passed over as well.
    setenv("TERMINAL", "no-such-terminal", 1);
    terminal = open_terminal_in(bare.dir_.path());
    unsetenv("TERMINAL");
    ASSERT_FALSE(terminal);
    EXPECT_EQ(terminal.error(), kNoTerminalMessage);
}

TEST(Launchers, ProgramsAreFoundOnlyAsExecutableFiles) {
    TempDir dir;
    dir.write("bin/tool", "#!/bin/sh\n");
    ::chmod((dir / "bin/tool").c_str(), 0755);
    dir.write("bin/plain", "");
    // Folders normally carry execute permission, so the permission bits alone would not rule this
    // one out.
    fs::create_directories(dir / "bin/folder");
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // A folder that does not exist and an empty entry come first; the search must go past both to
    // reach the tool.
    setenv("PATH", ("/nowhere::" + (dir / "bin").string()).c_str(), 1);
    struct Case {
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {"tool", true},   {"plain", false},  // not executable
        {"folder", false}, {"missing", false}, {"", false},
        {(dir / "bin/tool").string(), true},  // a path is taken as it is
        {(dir / "bin/plain").string(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(program_on_path(c.name), c.found) << c.name;
    // An empty entry of the search path is the current folder.
    const fs::path here = fs::current_path();
    fs::current_path(dir / "bin");
    EXPECT_TRUE(program_on_path("tool"));
    fs::current_path(here);
    setenv("PATH", old_path.c_str(), 1);
}

TEST(Launchers, OnlyWebAddressesAreOpened) {
    FakeDesktop desktop;
    desktop.add("xdg-open");
    for (const char* refused : {"ftp://host/x", "file:///etc/passwd", "HTTPS://host", "host.com", "", "-x"}) {
        auto opened = open_url(refused);
        ASSERT_FALSE(opened) << refused;
        EXPECT_EQ(opened.error(), "endereço não suportado");
    }
    EXPECT_FALSE(fs::exists(desktop.log("xdg-open")));
    ASSERT_TRUE(open_url("https://example.com/a?b=c&d"));
    EXPECT_EQ(desktop.wait_log("xdg-open"), fs::current_path().string() + "\nhttps://example.com/a?b=c&d\n");
}

TEST(Launchers, FilesThatOpeningCouldRunAreKnown) {
    TempDir dir;
    struct Case {
        const char* name;
        mode_t mode;
        bool risky;
    };
    // Any execute bit is enough: 0614 gives it to the group alone and still counts. "app.desktop"
    // has none and counts by its extension.
    const Case cases[] = {
        {"notes.txt", 0644, false},
        {"tool", 0755, true},
        {"script.sh", 0700, true},
        {"group-exec.bin", 0614, true},
        {"app.desktop", 0644, true},
        {"readme.md", 0600, false},
    };
    for (const Case& c : cases) {
        dir.write(c.name, "x");
        ::chmod((dir / c.name).c_str(), c.mode);
        EXPECT_EQ(could_run_when_opened(dir / c.name), c.risky) << c.name;
    }
    EXPECT_FALSE(could_run_when_opened(dir.path()));  // a folder opens in the file manager
    EXPECT_FALSE(could_run_when_opened(dir / "missing"));
}

}  // namespace
}  // namespace quorvane::platform
