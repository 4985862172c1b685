/*
 * Checks how one line of source is cut into coloured spans and then into drawn text sections. The
 * path picks the colouring, the line is first reduced to the text shown, and the spans are scanned
 * over that text, so their offsets belong to the shown text and not to the raw line. Most tests
 * compare kinds and texts piece by piece. The last one goes a step further, to the sections of a
 * text job, where blanks take a colour of their own and tabs a configured width.
 */
#include "ui/views/code_colour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/config.h"
#include "ui/kit/style.h"

namespace quorvane::ui {
namespace {

using K = CodeTokenKind;

struct Piece {
    K kind;
    std::string text;
    friend bool operator==(const Piece&, const Piece&) = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
    return out << "{" << static_cast<int>(p.kind) << ", \"" << p.text << "\"}";
}

// Runs the same steps a view needs for one line: shorten, scan, cut. The pieces own copies of
// their text, so they outlive the view over the line.
std::vector<Piece> pieces(const std::string& path, const std::string& line) {
    const std::string_view text = shown_code_text(line);
    std::vector<CodeSpan> spans;
    scan_code_spans(text, code_colouring_for_path(path), spans);
    std::vector<Piece> out;
    for (const auto& s : spans) out.push_back({s.kind, std::string(text.substr(s.start, s.end - s.start))});
    return out;
}

TEST(CodeColour, ColouringFollowsTheExtension) {
    struct Case {
        const char* path;
        bool colour, hash;
    };
    // The dot in the folder "a.b" gives "notes" no extension, and "go" counts as one at the root
    // but not inside "src".
    const Case cases[] = {
        {"src/main.rs", true, false}, {"lib/UPPER.RS", true, false}, {"tool.py", true, true},
        {"ci.yml", true, true},       {"a.b/notes", false, false},   {"README.md", false, false},
        {"go", true, false},  // a root file whose whole name is an extension
        {"src/go", false, false},     {"x.svelte", true, false},     {"Makefile", false, false},
    };
    for (const Case& c : cases) {
        const auto colouring = code_colouring_for_path(c.path);
        EXPECT_EQ(colouring.colour, c.colour) << c.path;
        // The hash flag is compared for coloured paths alone; the false in the other rows claims
        // nothing.
        if (c.colour) {
            EXPECT_EQ(colouring.hash_comments, c.hash) << c.path;
        }
    }
}

TEST(CodeColour, TokenKindsPerLanguage) {
    struct Case {
        const char* path;
        std::string line;
        std::vector<Piece> expected;
    };
    // The pieces cover the whole shown text. An unclosed quote stays plain and scanning goes on
    // behind it, so "if" is still found. A keyword must not touch letters or an underscore, yet
    // "9if" splits after the digit. Trailing carriage returns are gone before the scan.
    const std::vector<Case> cases = {
        {"a.py", "# note // here", {{K::Comment, "# note // here"}}},
        {"a.py", "// not a comment", {{K::Plain, "// "}, {K::Keyword, "not"}, {K::Plain, " a comment"}}},
        {"a.js", "x = 1 // done", {{K::Plain, "x = 1 "}, {K::Comment, "// done"}}},
        {"a.js", "# plain", {{K::Plain, "# plain"}}},
        {"a.py", "s = \"a # b\" # c", {{K::Plain, "s = "}, {K::String, "\"a # b\""}, {K::Plain, " "}, {K::Comment, "# c"}}},
        {"a.rs", "'it\\'s' x", {{K::String, "'it\\'s'"}, {K::Plain, " x"}}},
        {"a.ts", "\"open if x", {{K::Plain, "\"open "}, {K::Keyword, "if"}, {K::Plain, " x"}}},
        {"a.go", "`raw` + y", {{K::String, "`raw`"}, {K::Plain, " + y"}}},
        {"a.rs", "Self self SELF", {{K::Keyword, "Self"}, {K::Plain, " "}, {K::Keyword, "self"}, {K::Plain, " SELF"}}},
        {"a.py", "None none", {{K::Keyword, "None"}, {K::Plain, " "}, {K::Keyword, "none"}}},
        {"a.c", "return x_if1;", {{K::Keyword, "return"}, {K::Plain, " x_if1;"}}},
        {"a.c", "9if", {{K::Plain, "9"}, {K::Keyword, "if"}}},
        {"a.java", "int ação = 1;", {{K::Keyword, "int"}, {K::Plain, " ação = 1;"}}},
        {"a.cs", "x\r\r", {{K::Plain, "x"}}},
        {"notes.txt", "if \"x\" // y", {{K::Plain, "if \"x\" // y"}}},
        {"a.rs", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pieces(c.path, c.line), c.expected) << c.path << ": " << c.line;
}

TEST(CodeColour, LongLinesShowTheirFirstThousandCharacters) {
    // The limit counts characters: 5000 two-byte letters keep 2000 bytes, while 5000 ASCII letters
    // keep 1000.
    std::string line;
    for (int i = 0; i < 5000; ++i) line += "é";
    const auto shown = shown_code_text(line);
    EXPECT_EQ(shown.size(), 2000u);  // 1000 two-byte characters
    EXPECT_EQ(shown_code_text(std::string(5000, 'a')).size(), 1000u);
}

// The sections' texts and colours of one line.
std::vector<std::pair<std::string, paint::Srgba8>> sections(const std::string& path, const std::string& line,
                                                            const Config& config) {
    paint::TextJob job;
    build_code_job(line, code_colouring_for_path(path), config, job);
    std::vector<std::pair<std::string, paint::Srgba8>> out;
    // Section spans index job.text, where tabs are already widened, so the text is cut from there
    // and not from the line.
    for (const auto& s : job.sections)
        out.emplace_back(job.text.substr(s.span.start, s.span.end - s.span.start), s.format.color);
    return out;
}

TEST(CodeColour, BlanksAndTabsBecomeGreyRuns) {
    Config config;
    config.tab_width = 4;
    config.show_whitespace = true;
    using Sections = std::vector<std::pair<std::string, paint::Srgba8>>;
    // At width 4 the tab becomes four dots. Blanks inside a comment leave the comment colour,
    // which cuts "// a b" into five sections.
    EXPECT_EQ(sections("a.rs", "\tlet x", config),
              (Sections{{"····", kCodeBlank}, {"let", kCodeKeyword}, {"·", kCodeBlank}, {"x", kText}}));
    EXPECT_EQ(sections("a.rs", "// a b", config),
              (Sections{{"//", kCodeComment}, {"·", kCodeBlank}, {"a", kCodeComment}, {"·", kCodeBlank},
                        {"b", kCodeComment}}));
    config.show_whitespace = false;
    config.tab_width = 0;  // counts as 1
    // The one-column tab and the space after it join into a single blank section.
    EXPECT_EQ(sections("a.txt", "\t \"s\"", config), (Sections{{"  ", kCodeBlank}, {"\"s\"", kText}}));
    config.tab_width = 40;  // counts as 16
    EXPECT_EQ(sections("a.py", "\t'q'", config), (Sections{{std::string(16, ' '), kCodeBlank}, {"'q'", kCodeString}}));
}

}  // namespace
}  // namespace quorvane::ui
