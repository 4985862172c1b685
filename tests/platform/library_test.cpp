// Libraries loaded while the program runs: the first name found, its functions called through it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/library.h"

namespace quorvane::platform {
namespace {

#ifdef _WIN32
// Each platform names a library that is present there and a function in it that measures a C
// string, so one test body serves both.
constexpr const char* kPresent = "kernel32.dll";
constexpr const char* kLength = "lstrlenA";
using Length = int __stdcall(const char*);
#else
constexpr const char* kPresent = "libc.so.6";
constexpr const char* kLength = "strlen";
using Length = std::size_t(const char*);
#endif

TEST(Library, TheFirstNameFoundIsLoadedAndNoneWhenNoneIs) {
    EXPECT_EQ(Library::load({"quorvane-no-such-library.so.1", "quorvane-no-such-library.dll"}), nullptr);
    EXPECT_EQ(Library::load({}), nullptr);

    const auto library = Library::load({"quorvane-no-such-library.so.1", kPresent});
    ASSERT_NE(library, nullptr);
    // The template argument is the function's type, which on Windows includes the calling
    // convention; a mismatch would make the call undefined.
    Length* length = library->function<Length>(kLength);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("quorvane"), 8);
    // A missing function is reported as null, so callers must check before calling.
    EXPECT_EQ(library->symbol("quorvane_no_such_function"), nullptr);
}

}  // namespace
}  // namespace quorvane::platform
