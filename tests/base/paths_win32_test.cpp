/*
 * Checks the same path functions on wide Windows paths: normalization, equality and conversion to
 * and from UTF-8. Each test runs a table through the functions, and equality is asked in both
 * orders and through the native-string overloads, which have to agree with the path ones.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// Windows path forms: drive letters, shares, device prefixes, both separators, wide names.
TEST(WindowsPaths, NormalizeKeepsThePrefixAndJoinsWithBackslashes) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // The prefix keeps its own spelling: //server/share/x retains its slashes up to the share, and
    // just the join before x turns into a backslash. C:a stays drive-relative, with no separator
    // added after the colon.
    const Case cases[] = {
        {L"", L""},
        {L"C:/src//repo/./sub/", L"C:\\src\\repo\\sub"},
        {L"c:\\a\\..\\b", L"c:\\a\\..\\b"},
        {L"C:a\\.\\b", L"C:a\\b"},
        {L".\\a", L".\\a"},
        {L"\\x//y\\", L"\\x\\y"},
        {L"\\\\server\\share\\x\\.\\y", L"\\\\server\\share\\x\\y"},
        {L"//server/share/x", L"//server/share\\x"},
        {L"\\\\?\\C:\\a\\.\\b", L"\\\\?\\C:\\a\\b"},
        {L"D:\\Projetos\\ação\\日本\\", L"D:\\Projetos\\ação\\日本"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_path_lexically(c.in).native(), c.out) << path_lossy_text(c.in);
}

TEST(WindowsPaths, EqualityIgnoresTheCaseOfDriveLettersOnly) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    };
    // Separators and a trailing slash do not count, but letters after the drive do: Ação and ação
    // differ.
    const Case cases[] = {
        {L"C:\\Repos\\app", L"c:/Repos/app/", true},
        {L"C:\\Repos\\app", L"C:\\Repos\\APP", false},
        {L"\\\\server\\share\\x", L"//server/share/x", true},
        {L"D:\\ação\\日本", L"d:/ação/日本/", true},
        {L"D:\\Ação", L"D:\\ação", false},
        {L"C:\\a", L"D:\\a", false},
    };
    for (const Case& c : cases) {
        const std::filesystem::path a(c.a), b(c.b);
        EXPECT_EQ(paths_equal(a, b), c.equal) << path_lossy_text(a) << " vs " << path_lossy_text(b);
        EXPECT_EQ(paths_equal(b, a), c.equal);
        EXPECT_EQ(paths_equal(a.native(), b), c.equal) << "kept as text";
        EXPECT_EQ(paths_equal(a.native(), b.native()), c.equal) << "kept as text";
        if (c.equal) {
            EXPECT_EQ(path_identity_text(a.native()), path_identity_text(b.native()));
        }
    }
}

TEST(WindowsPaths, TextAndDisplayNamesOfWideNamesAreUtf8) {
    struct Case {
        const wchar_t* path;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {L"C:\\src\\café", "C:\\src\\café", "café"},
        {L"D:\\Projetos\\日本\\", "D:\\Projetos\\日本\\", "日本"},
        {L"\\\\server\\share\\ação", "\\\\server\\share\\ação", "ação"},
        {L"C:\\", "C:\\", "C:\\"},
        {L"C:/a/b", "C:/a/b", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_lossy_text(c.path), c.text);
        EXPECT_EQ(path_utf8(c.path).value_or("?"), c.text);
        EXPECT_EQ(path_display_name(c.path), c.name) << c.text;
        // Closes the round trip: the UTF-8 text has to give back the same wide string, separators
        // included.
        EXPECT_EQ(path_from_utf8(c.text).native(), c.path) << c.text;
    }
    // A lone surrogate is no text: replaced in what is shown, none as UTF-8.
    const std::wstring broken = std::wstring(L"C:\\x") + wchar_t(0xD800);
    // D800 is half of a surrogate pair and has no UTF-8 form, so the strict conversion yields
    // nothing while the lossy one puts U+FFFD in its place.
    EXPECT_FALSE(path_utf8(broken));
    EXPECT_EQ(path_lossy_text(broken), "C:\\x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quorvane
