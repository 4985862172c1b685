/*
 * Checks the same file helpers against Windows rules: wide-character names, folders that ignore
 * case, sharing between open handles, and the system's own error numbers. Each scenario works in a
 * temporary folder and reads the result back through read_file. Streams are reset before the
 * contents are compared, so that buffered text has reached the file.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/temp_dir.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::TempDir;
namespace fs = std::filesystem;

// The fallback is a text no test writes, so a failed read cannot pass for real contents.
std::string contents(const fs::path& path) { return read_file(path).value_or("<unread>"); }

TEST(WindowsFiles, WriteAppendAndReplaceNamesOfEveryScript) {
    for (const wchar_t* name : {L"plain.txt", L"ação.json", L"日本語.txt", L"emoji 😀.txt", L"UPPER.TXT"}) {
        TempDir dir;
        const fs::path path = dir.path() / name;
        ASSERT_TRUE(write_file_synced(path, "one\n").ok());
        ASSERT_TRUE(append_file(path, "two\n").ok());
        EXPECT_EQ(contents(path), "one\ntwo\n");
        // CreateNew refuses a name that is already taken, and the file exists from the steps
        // above.
        EXPECT_FALSE(write_file_synced(path, "x", WriteMode::CreateNew));
        ASSERT_TRUE(write_file(path, "new").ok());
        EXPECT_EQ(contents(path), "new");
        // The same file by another case of its name: Windows folders ignore case.
        std::wstring upper = name;
        // Only ASCII letters are raised, so "ação.json" becomes "AçãO.JSON". Names without such
        // letters simply repeat the check above.
        for (auto& c : upper)
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        EXPECT_EQ(contents(dir.path() / upper), "new");
        auto stream = open_file(path, OpenMode::Append);
        ASSERT_TRUE(stream) << stream.error();
        EXPECT_GE(std::fputs("er", stream->get()), 0);
        // Closes the stream and flushes "er"; reading earlier could still give "new".
        stream->reset();
        EXPECT_EQ(contents(path), "newer");
    }
}

// A stream still open on a file, as a reader elsewhere may hold it, does not stop a write.
TEST(WindowsFiles, WritesWhileAStreamIsOpen) {
    for (OpenMode held : {OpenMode::Read, OpenMode::Append}) {
        TempDir dir;
        const fs::path path = dir / "file";
        ASSERT_TRUE(write_file(path, "old").ok());
        auto stream = open_file(path, held);
        ASSERT_TRUE(stream) << stream.error();
        // The writes go from longer to shorter and back while the handle is held: "short" replaces
        // "old", "synced" replaces that, and "+" is added, leaving "synced+". The held stream
        // writes nothing itself, so closing it adds nothing.
        EXPECT_TRUE(write_file(path, "short").ok()) << static_cast<int>(held);
        EXPECT_TRUE(write_file_synced(path, "synced").ok()) << static_cast<int>(held);
        EXPECT_TRUE(append_file(path, "+").ok()) << static_cast<int>(held);
        stream->reset();
        EXPECT_EQ(contents(path), "synced+");
    }
}

TEST(WindowsFiles, FailuresCarryTheSystemsCode) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path path;
        const char* code;
    };
    // Windows tells a missing file (2) from a missing folder on the way to it (3), where POSIX
    // reports 2 for both.
    const Case cases[] = {
        {dir / "absent", "(os error 2)"},
        {dir / "no-folder" / "file", "(os error 3)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(read_file(c.path).error().find(c.code), std::string::npos) << read_file(c.path).error();
        // Asks just for some system code, not for a particular one.
        EXPECT_NE(open_file(c.path, OpenMode::Read).error().find("(os error"), std::string::npos);
    }
    EXPECT_NE(append_file(dir / "no-folder" / "file", "x").error().find("(os error 3)"), std::string::npos);
    EXPECT_NE(write_file(dir / "no-folder" / "file", "x").error().find("(os error 3)"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "absent"));
    // A folder in the file's place fails for reading, appending and writing alike.
    EXPECT_FALSE(read_file(dir / "folder"));
    EXPECT_FALSE(append_file(dir / "folder", "x"));
    EXPECT_FALSE(write_file(dir / "folder", "x"));
}

}  // namespace
}  // namespace quorvane::platform
