/*
 * Checks a strict JSON parser from the caller's side: a text and a nesting limit go in, and a
 * document or an error comes out. The accepting tests walk the result from root() by iteration and
 * find(), and describe() flattens one level at a time so that a whole container fits in one
 * expectation. The refusing tests look at ok() alone, so the wording of errors stays free to
 * change.
 */
#include "model/json_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane;

namespace {

// The values of an array or object, as short texts: strings quoted, containers by their size.
std::vector<std::string> describe(const JsonValue& value) {
    std::vector<std::string> out;
    for (const auto item : value) {
        // The key is read for objects alone, so {"a": 1} gives a=1 while [1] gives 1.
        std::string text = value.is_object() ? std::string(item.key.string()) + "=" : std::string();
        const JsonValue& v = item.value;
        if (v.is_string()) text += "\"" + std::string(v.string()) + "\"";
        else if (v.is_number()) text += std::string(v.number());
        else if (v.is_bool()) text += v.boolean() ? "true" : "false";
        else if (v.is_null()) text += "null";
        else text += (v.is_array() ? "[" : "{") + std::to_string(v.size()) + (v.is_array() ? "]" : "}");
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(JsonDocument, ReadsValuesAndSkipsOverNestedOnes) {
    const std::string text = R"( {"a": [1, [2, {"x": [3]}], -0.5e+2], "b": "t\"\u00e9\ud83d\ude00\/", "c": {}, "d": [], "e": null, "f": true, "g": false} )";
    auto doc = JsonDocument::parse(text, 32);
    ASSERT_TRUE(doc) << doc.error();
    const JsonValue root = doc->root();
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(root.size(), 7u);
    EXPECT_EQ(describe(root), (std::vector<std::string>{"a=[3]", "b=\"t\"é😀/\"", "c={0}", "d=[0]", "e=null", "f=true",
                                                       "g=false"}));
    // Starts as true so that the check below proves find() clears it for a key that occurs once.
    bool repeated = true;
    auto a = root.find("a", repeated);
    ASSERT_TRUE(a);
    EXPECT_FALSE(repeated);
    // Numbers compare by their source spelling, so -0.5e+2 is not turned into -50. The nested
    // array counts its two direct items and not what lies deeper.
    EXPECT_EQ(describe(*a), (std::vector<std::string>{"1", "[2]", "-0.5e+2"}));
    EXPECT_FALSE(root.find("z", repeated));
    EXPECT_FALSE(root.find("a", repeated)->find("a", repeated)) << "an array has no members";
}

TEST(JsonDocument, RepeatedKeysAreReported) {
    auto doc = JsonDocument::parse(R"({"k": 1, "x": [{"k": 3}], "k": 2})", 32);
    ASSERT_TRUE(doc);
    bool repeated = false;
    auto k = doc->root().find("k", repeated);
    ASSERT_TRUE(k);
    EXPECT_TRUE(repeated);
    // The flag is still true from the lookup of k, so this also shows that find() sets it afresh
    // on each call.
    doc->root().find("x", repeated);
    EXPECT_FALSE(repeated) << "a key inside a member's value is not a member";
}

TEST(JsonDocument, StringsKeepEveryCodePointAndNulBytes) {
    auto doc = JsonDocument::parse("[\"a\\u0000b\", \"\xF0\x9F\x98\x80\", \"\\\\\\b\\f\\n\\r\\t\"]", 32);
    ASSERT_TRUE(doc) << doc.error();
    std::vector<std::string> strings;
    for (const auto item : doc->root()) strings.emplace_back(item.value.string());
    // The explicit length 3 is needed because a std::string built from a bare literal would stop
    // at the NUL and hold just "a".
    EXPECT_EQ(strings, (std::vector<std::string>{std::string("a\0b", 3), "\xF0\x9F\x98\x80", "\\\b\f\n\r\t"}));
}

TEST(JsonDocument, RefusesWhatIsNotOneStrictJsonValue) {
    // The texts are std::string and not const char* so that the case with a NUL after the array
    // keeps its fourth byte.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"white space only", " \n\t"},
        {"two values", "1 2"},
        {"trailing comma in array", "[1,]"},
        {"trailing comma in object", "{\"a\":1,}"},
        {"missing colon", "{\"a\" 1}"},
        {"unquoted key", "{a:1}"},
        {"single quotes", "['a']"},
        {"comment", "[1 /* x */]"},
        {"leading zero", "01"},
        {"bare minus", "-"},
        {"fraction without digits", "1."},
        {"exponent without digits", "1e"},
        {"leading dot", ".5"},
        {"plus sign", "+1"},
        {"hex number", "0x10"},
        {"NaN", "NaN"},
        {"capital literal", "True"},
        {"cut literal", "nul"},
        {"unfinished string", "\"abc"},
        {"raw line break in a string", "\"a\nb\""},
        {"bad escape", "\"\\x\""},
        {"short unicode escape", "\"\\u12\""},
        {"low surrogate alone", "\"\\udc00\""},
        {"high surrogate alone", "\"\\ud800\""},
        {"high surrogate then a letter", "\"\\ud800a\""},
        {"two high surrogates", "\"\\ud800\\ud800\""},
        {"overlong UTF-8", "\"\xC0\xAF\""},
        {"UTF-8 surrogate", "\"\xED\xA0\x80\""},
        {"beyond U+10FFFF", "\"\xF4\x90\x80\x80\""},
        {"cut UTF-8", "\"\xE2\x82\""},
        {"lone continuation byte", "\"\x80\""},
        {"byte-order mark", "\xEF\xBB\xBF[]"},
        {"NUL outside a string", std::string("[1]\0", 4)},
        {"unclosed array", "[[1]"},
        {"closed by the wrong bracket", "[1}"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(JsonDocument::parse(text, 32).ok());
    }
}

TEST(JsonDocument, NestingIsLimited) {
    // Builds balanced empty arrays: a depth of 2 gives [[]].
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit is inclusive: 32 levels pass under a limit of 32 and the 33rd is refused.
    EXPECT_TRUE(JsonDocument::parse(nested(32), 32).ok());
    EXPECT_FALSE(JsonDocument::parse(nested(33), 32).ok());
    // A million open brackets must end in an ordinary refusal; a parser that recursed once per
    // bracket without a limit could run out of stack here.
    EXPECT_FALSE(JsonDocument::parse(std::string(1000000, '['), 32).ok());
    // Objects and arrays count alike, and the number inside adds no level: two objects and one
    // array make 3.
    EXPECT_TRUE(JsonDocument::parse("{\"a\":{\"b\":[1]}}", 3).ok());
    EXPECT_FALSE(JsonDocument::parse("{\"a\":{\"b\":[1]}}", 2).ok());
}
