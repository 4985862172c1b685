/*
 * Exercises the file helpers on a POSIX system with real files in temporary folders. Whole-file
 * reads, writes and appends are checked beside streams from open_file, which close when their
 * owner goes away. Failures come back as values with Portuguese text ending in the system's error
 * number, and the tests match on that number or on the full text. The last test starts a child
 * process to see which descriptors it receives.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "fixtures/temp_dir.h"
#include "platform/process.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::TempDir;

TEST(Files, AppendKeepsWhatIsThereAndCreatesWhatIsMissing) {
    struct Case {
        std::optional<std::string> before;  // none: no file
        std::string added;
        std::string after;
    };
    // The explicit lengths matter: built from a bare literal, the string would end at the zero
    // byte, and the case would no longer test binary contents.
    const Case cases[] = {
        {std::nullopt, "first\n", "first\n"},
        {std::nullopt, "", ""},
        {"kept\n", "more\n", "kept\nmore\n"},
        {"no line end", "", "no line end"},
        {std::string("bin\0ary", 7), "!", std::string("bin\0ary!", 8)},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a case with no file before does not find the previous
        // one's.
        TempDir dir;
        if (c.before) dir.write("file", *c.before);
        ASSERT_TRUE(append_file(dir / "file", c.added).ok());
        EXPECT_EQ(dir.read("file"), c.after);
    }
}

TEST(Files, ReadsFilesWhoseSizeIsUnknownOrWrong) {
    // A file the system reports as empty while it has contents.
    auto status = read_file("/proc/self/status");
    ASSERT_TRUE(status) << status.error();
    EXPECT_NE(status->find("VmRSS:"), std::string::npos);
    TempDir dir;
    const std::string big(200000, 'x');
    dir.write("big", big);
    EXPECT_EQ(read_file(dir / "big").value_or(""), big);
    dir.write("empty", "");
    // The fallback "?" tells a failed read from a successful read of an empty file.
    EXPECT_EQ(read_file(dir / "empty").value_or("?"), "");
}

TEST(Files, OpenedStreamsReplaceAppendAndRead) {
    TempDir dir;
    dir.write("file", "old contents");
    // The stream closes when the lambda returns, which flushes its buffer. Without that, the reads
    // of the file below could miss the text.
    auto write = [&](OpenMode mode, const std::string& text) {
        auto file = open_file(dir / "file", mode);
        ASSERT_TRUE(file) << file.error();
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file->get()), text.size());
    };
    // Shorter than the old contents, so a missing truncation would leave their tail behind.
    write(OpenMode::Replace, "new");
    EXPECT_EQ(dir.read("file"), "new");
    write(OpenMode::Append, "er");
    EXPECT_EQ(dir.read("file"), "newer");

    auto file = open_file(dir / "file", OpenMode::Read);
    ASSERT_TRUE(file) << file.error();
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file->get()), 5u);
    // The buffer was zeroed and is longer than the five bytes read, so the text is terminated.
    EXPECT_EQ(std::string(buffer), "newer");

    ASSERT_TRUE(write_file(dir / "file", "short").ok());
    EXPECT_EQ(dir.read("file"), "short");
}

TEST(Files, FailuresCarryTheSystemsMessage) {
    TempDir dir;
    const auto missing = dir / "no-folder" / "file";
    const std::string not_found = "(os error 2)";
    // Error 2 is ENOENT. Matching the number keeps these checks independent of the wording.
    EXPECT_NE(append_file(missing, "x").error().find(not_found), std::string::npos);
    EXPECT_NE(write_file(missing, "x").error().find(not_found), std::string::npos);
    EXPECT_NE(open_file(missing, OpenMode::Replace).error().find(not_found), std::string::npos);
    EXPECT_NE(open_file(dir / "absent", OpenMode::Read).error().find(not_found), std::string::npos);
    // Opening for reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
    // A folder in the file's place is neither read nor appended to.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(read_file(dir / "folder"));
    EXPECT_FALSE(append_file(dir / "folder", "x"));
}

// The interface speaks Portuguese, also where the system's own words would be English.
TEST(Files, ErrorTextsArePortuguese) {
    struct Case {
        std::error_code code;
        const char* text;
    };
    // Both error categories must lead to the same table by number. A code with no text of its own,
    // such as EHWPOISON, falls back to a general phrase that still carries the number; the guard
    // is there because not every system defines it.
    const Case cases[] = {
        {std::error_code(ENOENT, std::generic_category()), "Arquivo ou pasta não encontrado (os error 2)"},
        {std::error_code(EACCES, std::system_category()), "Permissão negada (os error 13)"},
        {std::make_error_code(std::errc::no_space_on_device), "Não há espaço livre no dispositivo (os error 28)"},
        {std::error_code(EILSEQ, std::generic_category()), "Sequência de bytes inválida (os error 84)"},
#ifdef EHWPOISON
        {std::error_code(EHWPOISON, std::generic_category()), "Erro do sistema (os error 133)"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(os_error_text(c.code), c.text);
    EXPECT_EQ(describe_os_error(ENOTDIR), "Não é uma pasta (os error 20)");
    EXPECT_EQ(read_file(TempDir().path() / "absent").error(), "Arquivo ou pasta não encontrado (os error 2)");
}

// A child started while a file is open must not hold it: it would keep the file busy (and on
// Windows locked) after the program closed it.
TEST(Files, OpenedStreamsAreNotInheritedByChildren) {
    TempDir dir;
    for (OpenMode mode : {OpenMode::Read, OpenMode::Replace, OpenMode::Append}) {
        // Written anew for each mode, because Read needs an existing file.
        dir.write("file", "x");
        auto file = open_file(dir / "file", mode);
        ASSERT_TRUE(file) << file.error();
        ProcessSpec spec;
        spec.program = "sh";
        // The shell looks in its own descriptor table: for descriptor 5 it runs "test -e
        // /proc/self/fd/5", which exits with 0 if it was inherited. The stream has to stay open
        // until the child ends, or the test would prove nothing.
        spec.arguments = {"-c", "test -e /proc/self/fd/" + std::to_string(fileno(file->get()))};
        auto out = run_process(spec);
        ASSERT_TRUE(out) << out.error();
        EXPECT_NE(out->exit_code, 0) << "descriptor inherited with mode " << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace quorvane::platform
