/*
 * Checks the JSON text of the settings in both directions, mostly without touching the disk:
 * format_config must give exact bytes, and parse_config must accept or refuse given texts. Most
 * tests are tables of a name and a text run through one loop, with the name traced so that a
 * failure points to its case. Accepted texts are compared with the defaults plus a few stated
 * changes. Refused texts must fail as a whole, and the last test also puts them into a real file
 * to see that a load falls back to the defaults and leaves the bytes alone.
 */
#include "model/config_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "model/config_file.h"
#include "model/config_fixture.h"

using namespace quorvane;
using quorvane::testing::ConfigFile;

// Pins the bytes: two-space indents, every key written even at its default, a fixed key order and
// no line break after the last brace. The order matters beyond looks, since a record given as an
// array is read by position.
TEST(ConfigJson, ExactLayout) {
    Config c = default_config();
    c.projects_dir = "C:\\Users\\ana";
    c.tabs = {"/a"};
    c.bookmarks = {{"a \"b\"", "/a", ""}};
    c.folders = {"x\x1f\b\f\n\r\t/\x7f" "é"};
    c.accounts = {account_from_legacy_github_user("ana")};
    // A whole number still gets a fraction, 300.0, which marks the key as a float in the file.
    c.sidebar_width = 300;
    auto text = format_config(c);
    ASSERT_TRUE(text.ok());
    // 0.49 has no exact float; the nearest one is about 0.4900000095. The writer gives the
    // shortest text that reads back to the same float, so the extra digits must not appear.
    EXPECT_EQ(*text,
              "{\n"
              "  \"tabs\": [\n"
              "    \"/a\"\n"
              "  ],\n"
              "  \"active_tab\": 0,\n"
              "  \"bookmarks\": [\n"
              "    {\n"
              "      \"name\": \"a \\\"b\\\"\",\n"
              "      \"path\": \"/a\",\n"
              "      \"folder\": \"\"\n"
              "    }\n"
              "  ],\n"
              "  \"folders\": [\n"
              "    \"x\\u001f\\b\\f\\n\\r\\t/\x7f" "é\"\n"
              "  ],\n"
              "  \"github_users\": [],\n"
              "  \"accounts\": [\n"
              "    {\n"
              "      \"service\": \"GitHub\",\n"
              "      \"url\": \"https://github.com/\",\n"
              "      \"ssh\": false,\n"
              "      \"auth\": \"Public\",\n"
              "      \"username\": \"ana\"\n"
              "    }\n"
              "  ],\n"
              "  \"show_org_repos\": true,\n"
              "  \"show_branch_labels\": true,\n"
              "  \"show_tag_labels\": true,\n"
              "  \"projects_dir\": \"C:\\\\Users\\\\ana\",\n"
              "  \"diff_context\": 3,\n"
              "  \"ignore_whitespace\": false,\n"
              "  \"show_whitespace\": true,\n"
              "  \"tab_width\": 4,\n"
              "  \"fetch_automatically\": true,\n"
              "  \"fetch_minutes\": 10,\n"
              "  \"fetch_prune\": false,\n"
              "  \"fetch_tags\": false,\n"
              "  \"pull_commit\": true,\n"
              "  \"push_tags\": false,\n"
              "  \"allow_force_push\": false,\n"
              "  \"refresh_on_changes\": true,\n"
              "  \"show_bookmarks\": false,\n"
              "  \"sidebar_width\": 300.0,\n"
              "  \"history_fraction\": 0.49,\n"
              "  \"details_fraction\": 0.5\n"
              "}");
}

TEST(ConfigJson, FloatsAreWrittenShortestAndReadBackExactly) {
    // Every float key, with the extremes whose shortest text reads as a double beyond the float
    // range (the largest float is written as 3.4028235e+38).
    const float values[] = {0.49f,
                            0.1f,
                            1.0f / 3.0f,
                            207.0f,
                            1e-7f,
                            3.4e38f,
                            -0.0f,
                            16777217.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min()};
    // Pointers to members let one loop try each value in each float key, so a key handled
    // differently from the other two would be noticed.
    for (float Config::*field : {&Config::sidebar_width, &Config::history_fraction, &Config::details_fraction}) {
        // 16777217 is 2 to the 24th plus 1, which a float cannot hold, so the array already
        // contains 16777216. The smallest normal and the smallest denormal check the other end of
        // the range.
        for (float value : values) {
            Config c = quorvane::testing::full_config();
            c.*field = value;
            auto text = format_config(c);
            ASSERT_TRUE(text.ok());
            // The reader has to accept 3.4028235e+38 although, as a double, it lies slightly above
            // the largest float, about 3.40282347e+38 cut to nine digits. It rounds back to that
            // float, unlike 1e39, which is refused in the last test.
            auto back = parse_config(*text);
            ASSERT_TRUE(back.ok()) << value << ": " << back.error();
            EXPECT_EQ(*back, c) << value;
        }
    }
}

TEST(ConfigReading, DeepNestingIsUnreadableAtOnce) {
    // Nesting a settings file never needs stays within its size in cost and is refused.
    const std::string deep(100000, '[');
    // A reader that recursed once per bracket without a limit could run out of stack here before
    // it noticed that nothing is closed.
    EXPECT_FALSE(parse_config(deep).ok());
    // Each bracket is closed this time, so the syntax is right and only the depth can be the
    // reason to refuse it.
    const std::string deep_object = "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_FALSE(parse_config(deep_object).ok());
    // A few levels inside an unknown key are fine.
    EXPECT_TRUE(parse_config("{\"x\": [[[[{\"y\": [[1]]}]]]]}").ok());
    // Thirty-two levels, the file's own object included, are read; one more is not.
    auto nested = [](std::size_t depth) { return "{\"x\": " + std::string(depth, '[') + std::string(depth, ']') + "}"; };
    // One object and 31 arrays make 32 levels; the next line has 32 arrays and so 33 levels.
    EXPECT_TRUE(parse_config(nested(31)).ok());
    EXPECT_FALSE(parse_config(nested(32)).ok());
}

// An unknown key takes any value, so only the syntax can refuse these; the reason is shown to the
// user, so it is UTF-8 whatever bytes were read.
TEST(ConfigReading, OnlyOneStrictJsonValueIsRead) {
    auto unknown = [](std::string value) { return "{\"x\": " + value + "}"; };
    // Texts with a NUL byte are built with an explicit length, since a plain C string would end at
    // the NUL and \"{}\" alone is valid. Among the byte sequences, C0 AF is an overlong slash, ED
    // A0 80 encodes the surrogate U+D800, and F4 90 80 80 encodes U+110000, one past the last code
    // point. The unicode escapes fail for the same reason: half of a surrogate pair is no
    // character.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"two values", "{} 1"},
        {"NUL byte right after the object", std::string("{}\0", 3)},
        {"NUL byte in a string", std::string("{\"x\": \"a\0b\"}", 12)},
        {"trailing comma in array", unknown("[1,]")},
        {"trailing comma in object", unknown("{\"a\":1,}")},
        {"missing colon", unknown("{\"a\" 1}")},
        {"unquoted key", unknown("{a:1}")},
        {"single quotes", unknown("['a']")},
        {"block comment", unknown("[1 /* x */]")},
        {"leading zero", unknown("01")},
        {"bare minus", unknown("-")},
        {"fraction without digits", unknown("1.")},
        {"exponent without digits", unknown("1e")},
        {"leading dot", unknown(".5")},
        {"plus sign", unknown("+1")},
        {"hex number", unknown("0x10")},
        {"NaN", unknown("NaN")},
        {"capital literal", unknown("True")},
        {"cut literal", unknown("nul")},
        {"unfinished string", "{\"x\": \"abc}"},
        {"raw line break in a string", unknown("\"a\nb\"")},
        {"raw tab in a key", "{\"a\tb\": 1}"},
        {"bad escape", unknown("\"\\x\"")},
        {"short unicode escape", unknown("\"\\u12\"")},
        {"low surrogate alone", unknown("\"\\udc00\"")},
        {"high surrogate alone", unknown("\"\\ud800\"")},
        {"high surrogate then a letter", unknown("\"\\ud800a\"")},
        {"two high surrogates", unknown("\"\\ud800\\ud800\"")},
        {"overlong UTF-8", unknown("\"\xC0\xAF\"")},
        {"UTF-8 surrogate", unknown("\"\xED\xA0\x80\"")},
        {"beyond U+10FFFF", unknown("\"\xF4\x90\x80\x80\"")},
        {"cut UTF-8", unknown("\"\xE2\x82\"")},
        {"lone continuation byte", unknown("\"\x80\"")},
        {"invalid UTF-8 in a key", "{\"\xC3\x28\": 1}"},
        {"unclosed array", unknown("[[1]")},
        {"closed by the wrong bracket", unknown("[1}")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        auto got = parse_config(text);
        // Must stop the case here, because error() is read next and has a meaning only for a
        // failed result.
        ASSERT_FALSE(got.ok());
        // A message that quoted the offending bytes unchanged would fail this for the cases with
        // broken UTF-8.
        EXPECT_TRUE(is_valid_utf8(got.error())) << got.error();
    }
}

// Inputs the reader accepts, with what they must give.
TEST(ConfigReading, AcceptedForms) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Config&)> expected;  // changes from the defaults
    };
    // The account that three spellings below must give: an object without ssh, which then is
    // false, names written as one-member objects with null, and a plain array in the order
    // service, url, ssh, auth, username.
    Account ana{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"};
    // Values under unknown keys are checked for syntax only. That is why 1e-400, too small for a
    // double, passes there, and why the repeated \"a\" inside \"extra\" is no error, while a
    // repeated known key makes the file unusable.
    const std::vector<Case> cases = {
        {"empty object", "{}", [](Config&) {}},
        {"only tabs and active tab", "{\"tabs\": [\"/a\", \"/b\"], \"active_tab\": 1}",
         [](Config& c) {
             c.tabs = {"/a", "/b"};
             c.active_tab = 1;
         }},
        {"unknown keys, capitals included, skipped with their values",
         "{\"Tabs\": [\"/x\"], \"extra\": {\"deep\": [1, {\"a\": null, \"a\": 2}]}, \"fetch_tags\": true}",
         [](Config& c) { c.fetch_tags = true; }},
        {"every kind of value under an unknown key",
         "{\"x\": {\"a\": [1, [2, {\"x\": [3]}], -0.5e+2, 0, -0, 1E+2, 1e-400, -9223372036854775808], "
         "\"b\": \"t\\\"\\u00e9\\ud83d\\ude00\\/\", \"c\": {}, \"d\": [], \"e\": null, \"f\": true, \"g\": false}, "
         "\"fetch_tags\": true}",
         [](Config& c) { c.fetch_tags = true; }},
        {"a known key inside another value is not that key",
         "{\"x\": {\"tabs\": 1}, \"bookmarks\": [{\"name\": \"a\", \"path\": \"/a\", \"tabs\": 2}], \"tabs\": [\"/t\"]}",
         [](Config& c) {
             // Neither the \"tabs\" inside \"x\" nor the one inside the bookmark counts. Had they
             // been taken for the real key, their numbers would have been refused as lists.
             c.tabs = {"/t"};
             c.bookmarks = {{"a", "/a", ""}};
         }},
        {"escaped NUL and control characters kept",
         "{\"folders\": [\"a\\u0000b\", \"\\\\\\b\\f\\n\\r\\t\", \"\xF0\x9F\x98\x80\"]}",
         [](Config& c) { c.folders = {std::string("a\0b", 3), "\\\b\f\n\r\t", "\xF0\x9F\x98\x80"}; }},
        {"negative zero for an integer", "{\"fetch_minutes\": -0}", [](Config& c) { c.fetch_minutes = 0; }},
        {"whole number for a float", "{\"sidebar_width\": 300}", [](Config& c) { c.sidebar_width = 300.0f; }},
        {"exponent for a float", "{\"details_fraction\": 25e-2}", [](Config& c) { c.details_fraction = 0.25f; }},
        {"largest integers", "{\"diff_context\": 4294967295, \"tab_width\": 18446744073709551615}",
         [](Config& c) {
             // The last values that fit in 32 and 64 bits. The rejected cases hold 4294967296 and
             // 18446744073709551616, one more in each width.
             c.diff_context = 4294967295u;
             c.tab_width = 18446744073709551615u;
         }},
        {"line breaks and tabs around", " \t\r\n{}\r\n\n", [](Config&) {}},
        {"bookmark without folder",
         "{\"bookmarks\": [{\"name\": \"a\", \"path\": \"/a\", \"token\": \"x\"}]}",
         [](Config& c) { c.bookmarks = {{"a", "/a", ""}}; }},
        {"bookmarks as arrays", "{\"bookmarks\": [[\"a\", \"/a\"], [\"b\", \"/b\", \"f\"]]}",
         [](Config& c) { c.bookmarks = {{"a", "/a", ""}, {"b", "/b", "f"}}; }},
        {"account without ssh",
         "{\"accounts\": [{\"service\": \"GitHub\", \"url\": \"https://github.com/\", \"auth\": \"Public\", "
         "\"username\": \"ana\"}]}",
         [&](Config& c) { c.accounts = {ana}; }},
        {"account names as one-member objects",
         "{\"accounts\": [{\"service\": {\"GitHub\": null}, \"url\": \"https://github.com/\", \"ssh\": false, "
         "\"auth\": {\"Public\": null}, \"username\": \"ana\"}]}",
         [&](Config& c) { c.accounts = {ana}; }},
        {"account as an array", "{\"accounts\": [[\"GitHub\", \"https://github.com/\", false, \"Public\", \"ana\"]]}",
         [&](Config& c) { c.accounts = {ana}; }},
        {"whole record as a shorter array", "[[\"/a\"], 0, [], [\"f\"]]",
         [](Config& c) {
             // Elements are matched to keys in the order the writer uses: tabs, active_tab,
             // bookmarks, folders. The array ends after the fourth, and the remaining keys keep
             // their defaults.
             c.tabs = {"/a"};
             c.folders = {"f"};
         }},
        {"escapes in strings", "{\"projects_dir\": \"C:\\\\x\\u00e9\\ud83d\\ude00\\/\"}",
         [](Config& c) { c.projects_dir = "C:\\x\xC3\xA9\xF0\x9F\x98\x80/"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starting from the defaults means that a key the text should not have touched is compared
        // as well.
        Config expected = default_config();
        test.expected(expected);
        auto got = parse_config(test.text);
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(*got, expected);
    }
}

// Inputs that make the whole file unusable: the defaults, and the file left as it was.
TEST(ConfigReading, RejectedInputsGiveTheDefaults) {
    // A valid rest of an account that also closes the list and the object. Cases put a faulty
    // beginning before it, so the fault can only lie in what they add.
    const std::string account_tail = "\"url\": \"https://github.com/\", \"auth\": \"Public\", \"username\": \"ana\"}]}";
    // One bad value spoils the whole file; nothing is kept from the keys that were fine. Integers
    // are judged by how they are written, so 10.0 and 1e1 are refused although both are whole. For
    // floats, 1e39 fits a double but not a float, and 1e400 fits neither. The long array has 27
    // elements where the record has 26 keys; the first 26 match their types, so only the extra one
    // is wrong.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"only white space", " \n"},
        {"null", "null"},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"a number", "7"},
        {"a comment", "{ // note\n}"},
        {"trailing comma", "{\"fetch_tags\": true,}"},
        {"text after the object", "{}x"},
        {"second value after the object", "{}{}"},
        {"NUL byte and text after the object", std::string("{}\0x", 4)},
        {"unfinished", "{\"tabs\": ["},
        {"invalid UTF-8 in a string", "{\"projects_dir\": \"\xC3\x28\"}"},
        {"duplicate key", "{\"fetch_tags\": true, \"fetch_tags\": true}"},
        {"null for a key", "{\"projects_dir\": null}"},
        {"string for a bool", "{\"show_bookmarks\": \"true\"}"},
        {"number for a bool", "{\"show_bookmarks\": 1}"},
        {"object for a list", "{\"tabs\": {}}"},
        {"number in a path list", "{\"tabs\": [1]}"},
        {"fraction for an integer", "{\"fetch_minutes\": 10.0}"},
        {"exponent for an integer", "{\"fetch_minutes\": 1e1}"},
        {"negative integer", "{\"fetch_minutes\": -1}"},
        {"integer beyond 32 bits", "{\"diff_context\": 4294967296}"},
        {"integer beyond 64 bits", "{\"active_tab\": 18446744073709551616}"},
        {"float beyond 32 bits", "{\"sidebar_width\": 1e39}"},
        {"float beyond 64 bits", "{\"sidebar_width\": 1e400}"},
        {"string for a float", "{\"sidebar_width\": \"207\"}"},
        {"longer array than the record", "[" + std::string(26 * 3, ' ') + "[],0,[],[],[],[],true,true,true,\"\",3,"
                                           "false,true,4,true,10,false,false,true,false,false,true,false,1,1,1,1]"},
        {"bookmark without path", "{\"bookmarks\": [{\"name\": \"a\"}]}"},
        {"bookmark without name", "{\"bookmarks\": [{\"path\": \"/a\"}]}"},
        {"bookmark with null folder", "{\"bookmarks\": [{\"name\": \"a\", \"path\": \"/a\", \"folder\": null}]}"},
        {"bookmark with duplicate key", "{\"bookmarks\": [{\"name\": \"a\", \"name\": \"b\", \"path\": \"/a\"}]}"},
        {"bookmark array too short", "{\"bookmarks\": [[\"a\"]]}"},
        {"bookmark array too long", "{\"bookmarks\": [[\"a\", \"/a\", \"\", \"x\"]]}"},
        {"bookmark as a string", "{\"bookmarks\": [\"/a\"]}"},
        {"service in lower case", "{\"accounts\": [{\"service\": \"github\", " + account_tail},
        {"unknown service", "{\"accounts\": [{\"service\": \"Gitea\", " + account_tail},
        {"unknown authentication",
         "{\"accounts\": [{\"service\": \"GitHub\", \"url\": \"u\", \"auth\": \"OAuth\", \"username\": \"a\"}]}"},
        {"account without username",
         "{\"accounts\": [{\"service\": \"GitHub\", \"url\": \"u\", \"auth\": \"Public\"}]}"},
        {"account without url",
         "{\"accounts\": [{\"service\": \"GitHub\", \"auth\": \"Public\", \"username\": \"a\"}]}"},
        {"account with duplicate key", "{\"accounts\": [{\"service\": \"GitHub\", \"service\": \"GitHub\", " + account_tail},
        {"account name object with a value", "{\"accounts\": [{\"service\": {\"GitHub\": 1}, " + account_tail},
        {"account name object with two members",
         "{\"accounts\": [{\"service\": {\"GitHub\": null, \"GitLab\": null}, " + account_tail},
        {"account name object with the name twice",
         "{\"accounts\": [{\"service\": {\"GitHub\": null, \"GitHub\": null}, " + account_tail},
        {"account array of four", "{\"accounts\": [[\"GitHub\", \"u\", false, \"Public\"]]}"},
        {"ssh as a string", "{\"accounts\": [{\"service\": \"GitHub\", \"ssh\": \"no\", " + account_tail},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parse_config(text).ok());
        // A new folder for each case, so files left by an earlier load cannot influence this one.
        ConfigFile f;
        f.write(text);
        EXPECT_EQ(load_config_file(f.file), default_config());
        // The load may put a copy beside the file but must not alter the file itself, so the user
        // can still correct it by hand.
        EXPECT_EQ(f.read(), text);
    }
}
