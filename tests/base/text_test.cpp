#include "base/text.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(DecodeUtf8Lossy, ReplacesEachMaximalInvalidSubpart) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    for (const Case& c : std::initializer_list<Case>{
             {"plain ascii", "plain ascii"},
             {"ação ✓ 😀", "ação ✓ 😀"},
             {"caf\xE9", "caf" + r},
             {"\xC3", r},                          // cut after the first byte
             {"\xE2\x9C", r},                      // cut inside a three-byte sequence: one mark
             {"\xE2\x9C" "a", r + "a"},
             {"\xF0\x9F\x98", r},
             {"\xC0\xAF", r + r},                  // overlong form: two marks
             {"\xED\xA0\x80", r + r + r},          // surrogate
             {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
             {"\x80\x80", r + r},
             {std::string("a\0b", 3), std::string("a\0b", 3)},
         }) {
        EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(TrimWhitespace, RemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_whitespace(" \t\r\n main \n"), "main");
    EXPECT_EQ(trim_whitespace("\xC2\xA0" "a b\xE3\x80\x80"), "a b");  // no-break and ideographic spaces
    EXPECT_EQ(trim_whitespace("\x1e" "x" "\x1e"), "\x1e" "x" "\x1e");  // the record separator stays
    EXPECT_EQ(trim_end_whitespace("  x \n\n"), "  x");
    EXPECT_EQ(trim_start_whitespace("  x \n"), "x \n");
    EXPECT_EQ(trim_whitespace(" \n "), "");
    EXPECT_EQ(trim_whitespace("caf\xE9 "), "caf\xE9");
}

TEST(SplitLines, DropsCarriageReturnsBeforeLineFeedsAndTheEmptyLastLine) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(split_lines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(split_lines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\r"), (V{"a\r"}));
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("\n"), (V{""}));
}

}  // namespace
}  // namespace quorvane
