#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST(ToLower, FullUnicodeLowerCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABC-xyz_09", "abc-xyz_09"},
        {"FEAT", "feat"},
        {"CORREÇÃO/bug", "correção/bug"},
        {"ÀÉÎÕÜÇ", "àéîõüç"},
        {"Édito", "édito"},
        {"ΣΑΣ", "σασ"},
        {"ΟΔΟΣ", "οδοσ"},                          // no final sigma: nothing depends on context
        {"ПРИВЕТ", "привет"},
        {"\u0130", "i\u0307"},                     // the one mapping to two code points
        {"\u0130STANBUL", "i\u0307stanbul"},
        {"I", "i"},                                  // no Turkish dotless i: nothing depends on locale
        {"\u0141\u00DF", "\u0142\u00DF"},           // Ł becomes ł, ß stays
        {"\u1E9E", "\u00DF"},                        // capital sharp s
        {"\u212A\u2126\u212B", "k\u03C9\u00E5"},    // Kelvin, Ohm and Ångström signs
        {"\u01C5", "\u01C6"},                        // title-case digraph
        {"\u24B6\u2160", "\u24D0\u2170"},            // circled letter, Roman numeral
        {"\U00010400", "\U00010428"},                // Deseret, outside the basic plane
        {"\U0001E900", "\U0001E922"},                // Adlam
        {"\uFB01 \u00AA 123 +-*/ \u4E2D\u6587 \U0001F600 \u00D7", "\uFB01 \u00AA 123 +-*/ \u4E2D\u6587 \U0001F600 \u00D7"},
        {"a\xFF" "B", "a\xEF\xBF\xBD" "b"},        // invalid bytes become U+FFFD
        {"\xC3", "\xEF\xBF\xBD"},
        {"\xE2\x9C" "A", "\xEF\xBF\xBD" "a"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_lower(in), out) << in;
    EXPECT_EQ(lower_code_point(0x130), U'i');
    EXPECT_EQ(lower_code_point(0x3A3), U'\u03C3');
    EXPECT_EQ(lower_code_point(0x3C2), U'\u03C2');
}

TEST(ToLower, EveryCodePointRoundTripsAndLowerCaseIsStable) {
    std::size_t mapped = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        append_utf8(text, c);
        std::size_t length = 0;
        ASSERT_EQ(decode_code_point(text, 0, length), c);
        ASSERT_EQ(length, text.size());
        const std::string lower = to_lower(text);
        if (lower == text) continue;
        ++mapped;
        ASSERT_TRUE(is_valid_utf8(lower));
        EXPECT_EQ(to_lower(lower), lower) << std::hex << static_cast<unsigned>(c);
    }
    // UnicodeData.txt 15.0 gives 1,432 simple lower-case mappings; SpecialCasing adds U+0130.
    EXPECT_EQ(mapped, 1433u);
}

TEST(TrimAsciiWhitespace, RemovesOnlyAsciiBlanks) {
    EXPECT_EQ(trim_ascii_whitespace(" \t\r\n\v\f https://x \n"), "https://x");
    EXPECT_EQ(trim_ascii_whitespace("\xC2\xA0" "x" "\xC2\xA0"), "\xC2\xA0" "x" "\xC2\xA0");
    EXPECT_EQ(trim_ascii_whitespace(" \n "), "");
    EXPECT_EQ(trim_end_ascii_whitespace(" a b \r\n\t"), " a b");
    EXPECT_EQ(trim_end_ascii_whitespace("\n\n"), "");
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
