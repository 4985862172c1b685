/*
 * Checks how the Windows launchers find programs, which files they regard as runnable and which
 * addresses they refuse. The lookup test makes real executables by copying the running test
 * program, then changes PATH and the current folder for the whole process and puts both back. The
 * other two tests pass only text: the files named need not exist, and no address gets as far as
 * starting a program.
 */
#include "platform/launchers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::ScopedEnv;
using quorvane::testing::TempDir;
namespace fs = std::filesystem;

fs::path test_program() {
    wchar_t name[MAX_PATH];
    // A null module means the running program. The returned length leaves out the terminating
    // zero, so the string is built from exactly that many characters.
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    return fs::path(std::wstring(name, length));
}

std::string utf8(const fs::path& path) {
    // In C++20 u8string gives char8_t text, which does not convert to std::string, so the bytes
    // are copied across.
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The launchers look a helper up as the process search does: PATH only, so that a program of
// that name in the current folder (a repository's work tree) is not taken for it.
TEST(WindowsLaunchers, ProgramsAreFoundOnThePathNotInTheCurrentFolder) {
    TempDir dir;
    fs::create_directories(dir / "current");
    fs::create_directories(dir / "on path");
    fs::copy_file(test_program(), dir / "current" / "quorvane-only-here.exe");
    fs::copy_file(test_program(), dir / "on path" / "quorvane-probe.exe");
    // A folder with a program's extension shows that a matching name is not enough.
    fs::create_directories(dir / "on path" / "quorvane-folder.exe");
    ScopedEnv path("PATH", utf8(dir / "on path").c_str());
    const fs::path before = fs::current_path();
    fs::current_path(dir / "current");
    struct Case {
        std::string name;
        bool found;
    };
    // The extension may be left out and case does not matter. A full path skips the PATH search,
    // which is why the program in the current folder is found that way but not by its bare name.
    const Case cases[] = {
        {"quorvane-probe", true},
        {"quorvane-probe.exe", true},
        {"QUORVANE-PROBE", true},
        {"quorvane-only-here", false},
        {"quorvane-folder", false},
        {"", false},
        {utf8(dir / "current" / "quorvane-only-here.exe"), true},
        {utf8(dir / "current" / "absent.exe"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(program_on_path(c.name), c.found) << c.name;
    // Windows will not delete a folder that is a process's current one, so the test leaves it
    // before the temporary folder goes.
    fs::current_path(before);
}

TEST(WindowsLaunchers, FilesThatWouldRunAreTheirTypesInAnyCase) {
    struct Case {
        const wchar_t* path;
        bool runs;
    };
    // Only the extension of the last path component counts: "C:\a.exe\leia.md" does not run, nor
    // does a file named just "exe".
    const Case cases[] = {
        {L"C:\\a\\setup.exe", true}, {L"C:\\a\\SETUP.EXE", true}, {L"D:\\b\\run.Bat", true},
        {L"\\\\srv\\s\\x.cmd", true}, {L"C:\\a\\atalho.lnk", true}, {L"C:\\a\\notas.txt", false},
        {L"C:\\a\\exe", false},       {L"C:\\a.exe\\leia.md", false}, {L"C:\\a\\ação.ps1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(could_run_when_opened(c.path), c.runs) << utf8(c.path);
}

TEST(WindowsLaunchers, AddressesOtherThanTheWebStartNothing) {
    // The last address has the right scheme and is still refused, because of the quote inside it.
    for (const char* address : {"ftp://x", "HTTPS://x", "file:///C:/x", "C:\\x", "https://a\"b"}) {
        auto opened = open_url(address);
        ASSERT_FALSE(opened) << address;
        EXPECT_EQ(opened.error(), "endereço não suportado");
    }
}

}  // namespace
}  // namespace quorvane::platform
