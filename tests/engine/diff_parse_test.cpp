// The diff parser on hand-written git output.
#include "engine/diff.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using K = DiffLineKind;
using Num = std::optional<std::uint32_t>;

// An empty Num means that the line has no number on that side: added lines have no old one,
// removed lines no new one, and notes have neither.
struct Expected {
    K kind;
    const char* text;
    Num old_line;
    Num new_line;
};

// The ASSERT on the size keeps hunk.lines[i] in range. Inside a helper it leaves only the helper,
// so the calling test carries on after a mismatch.
void expect_lines(const DiffHunk& hunk, std::initializer_list<Expected> expected) {
    ASSERT_EQ(hunk.lines.size(), expected.size());
    std::size_t i = 0;
    for (const auto& e : expected) {
        const DiffLine& line = hunk.lines[i];
        // The index goes into each message because a failure is reported at this spot and not at
        // the row of the caller's table.
        EXPECT_EQ(line.kind, e.kind) << "line " << i;
        EXPECT_EQ(line.text, e.text) << "line " << i;
        EXPECT_EQ(line.old_line, e.old_line) << "line " << i;
        EXPECT_EQ(line.new_line, e.new_line) << "line " << i;
        ++i;
    }
}

TEST(DiffParse, EmptyOutputGivesAnEmptyDiff) {
    Diff diff = parse_diff("");
    EXPECT_TRUE(diff.header.empty());
    EXPECT_TRUE(diff.hunks.empty());
    EXPECT_FALSE(diff.binary);
    EXPECT_FALSE(diff.lossy);
    EXPECT_FALSE(diff.truncated);
}

// Numbering starts from the header's 10 and 10. A removed line advances the old counter, an added
// line the new one and a context line both.
TEST(DiffParse, ModifiedFileWithHeaderAndLineNumbers) {
    Diff diff = parse_diff(
        "diff --git a/f.txt b/f.txt\n"
        "index 1111111..2222222 100644\n"
        "--- a/f.txt\n"
        "+++ b/f.txt\n"
        "@@ -10,4 +10,5 @@ int main()\n"
        " keep\n"
        "-old\n"
        "+new\n"
        "+more\n"
        "\n"
        " last\n");
    EXPECT_EQ(diff.header, (std::vector<std::string>{"diff --git a/f.txt b/f.txt", "index 1111111..2222222 100644",
                                                     "--- a/f.txt", "+++ b/f.txt"}));
    ASSERT_EQ(diff.hunks.size(), 1u);
    EXPECT_EQ(diff.hunks[0].old_start, 10u);
    EXPECT_EQ(diff.hunks[0].new_start, 10u);
    // After "-old" the old counter is at 12, after two additions the new one is at 13. The fully
    // empty input line, which lacks even the leading space, is taken as an empty context line with
    // those numbers.
    expect_lines(diff.hunks[0], {{K::Context, "keep", 10, 10},
                                 {K::Removed, "old", 11, {}},
                                 {K::Added, "new", {}, 11},
                                 {K::Added, "more", {}, 12},
                                 {K::Context, "", 12, 13},
                                 {K::Context, "last", 13, 14}});
}

// In "-0,0" the old side is empty, so old_start stays 0 and no line gets an old number.
TEST(DiffParse, NewFileAndHeaderWithoutCounts) {
    Diff added = parse_diff("@@ -0,0 +1,3 @@\n+a\n+b\n+c\n");
    ASSERT_EQ(added.hunks.size(), 1u);
    EXPECT_EQ(added.hunks[0].old_start, 0u);
    EXPECT_EQ(added.hunks[0].new_start, 1u);
    expect_lines(added.hunks[0], {{K::Added, "a", {}, 1}, {K::Added, "b", {}, 2}, {K::Added, "c", {}, 3}});

    // A header may leave out the counts; the start numbers are still read.
    Diff single = parse_diff("@@ -5 +5 @@\n-x\n+y\n");
    ASSERT_EQ(single.hunks.size(), 1u);
    EXPECT_EQ(single.hunks[0].old_start, 5u);
    EXPECT_EQ(single.hunks[0].new_start, 5u);
}

// Start numbers must fit 32 bits: 4294967295 is accepted, 4294967296 is not. Extra blanks, a tab
// and a doubled plus are tolerated, but a missing number, a missing plus or a missing closing "@@"
// makes the line no header.
TEST(DiffParse, HunkHeaderForms) {
    struct Case {
        const char* line;
        bool is_header;
        std::uint32_t old_start;
        std::uint32_t new_start;
    };
    const Case cases[] = {
        {"@@ -1,2 +3,4 @@", true, 1, 3},
        {"@@  -1,2\t+3,4 @@ trailing text", true, 1, 3},
        {"@@ -+7 ++8 @@", true, 7, 8},
        {"@@ -4294967295 +0 @@", true, 4294967295u, 0},
        {"@@ -4294967296 +1 @@", false, 0, 0},
        {"@@ -a,1 +1 @@", false, 0, 0},
        {"@@ - +1 @@", false, 0, 0},
        {"@@ -1,2 3,4 @@", false, 0, 0},
        {"@@ -1,2", false, 0, 0},
        {"@@ -,2 +1 @@", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The lines carry no newline, so this also covers input whose last line is unterminated.
        Diff diff = parse_diff(c.line);
        if (c.is_header) {
            ASSERT_EQ(diff.hunks.size(), 1u) << c.line;
            EXPECT_EQ(diff.hunks[0].old_start, c.old_start) << c.line;
            EXPECT_EQ(diff.hunks[0].new_start, c.new_start) << c.line;
            EXPECT_TRUE(diff.header.empty()) << c.line;
        } else {
            // A rejected line in front of any hunk isn't dropped; it lands unchanged in the file
            // header.
            EXPECT_TRUE(diff.hunks.empty()) << c.line;
            EXPECT_EQ(diff.header, std::vector<std::string>{c.line}) << c.line;
        }
    }
}

// Inside a hunk the first character is taken off as the line's mark, which leaves "@ -x +1 @@". As
// context the line moves both counters: it stands at 2 and 1, so "+b" gets 2.
TEST(DiffParse, MalformedHunkHeaderInsideAHunkIsContext) {
    Diff diff = parse_diff("@@ -1 +1 @@\n-a\n@@ -x +1 @@\n+b\n");
    ASSERT_EQ(diff.hunks.size(), 1u);
    expect_lines(diff.hunks[0], {{K::Removed, "a", 1, {}}, {K::Context, "@ -x +1 @@", 2, 1}, {K::Added, "b", {}, 2}});
}

TEST(DiffParse, NoNewlineNoteKeepsCounters) {
    Diff diff = parse_diff("@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n");
    ASSERT_EQ(diff.hunks.size(), 1u);
    expect_lines(diff.hunks[0], {{K::Context, "a", 1, 1},
                                 {K::Removed, "b", 2, {}},
                                 {K::Note, " No newline at end of file", {}, {}},
                                 {K::Added, "b", {}, 2},
                                 {K::Added, "c", {}, 3}});
}

// A second "diff --git" ends the parse. The lines after it are left out on purpose and don't count
// as truncation.
TEST(DiffParse, SecondFileIsIgnored) {
    Diff diff = parse_diff(
        "diff --git a/one b/one\n@@ -1 +1 @@\n-a\n+b\n"
        "diff --git a/two b/two\n@@ -1 +1 @@\n-c\n+d\n");
    ASSERT_EQ(diff.hunks.size(), 1u);
    EXPECT_EQ(diff.hunks[0].lines.size(), 2u);
    EXPECT_FALSE(diff.truncated);
}

// With no hunk open yet, the second "diff --git" could pass for one more header line. It must end
// the parse here too, or the hunk of the second file would be shown as the copy's.
TEST(DiffParse, SecondFileAfterAFileWithoutHunksIsIgnored) {
    Diff diff = parse_diff(
        "diff --git a/source b/copy\nsimilarity index 100%\ncopy from source\ncopy to copy\n"
        "diff --git a/source b/source\n--- a/source\n+++ b/source\n@@ -1 +1,2 @@\n x\n+y\n");
    EXPECT_EQ(diff.header,
              (std::vector<std::string>{"diff --git a/source b/copy", "similarity index 100%", "copy from source", "copy to copy"}));
    EXPECT_TRUE(diff.hunks.empty());
}

// The "Binary files" line sets the flag and also stays in the header.
TEST(DiffParse, BinaryMarks) {
    Diff binary = parse_diff(
        "diff --git a/img.png b/img.png\nindex 1..2 100644\nBinary files a/img.png and b/img.png differ\n");
    EXPECT_TRUE(binary.binary);
    EXPECT_TRUE(binary.hunks.empty());
    EXPECT_EQ(binary.header.back(), "Binary files a/img.png and b/img.png differ");

    // The other form git uses for binary content sets the same flag.
    Diff patch = parse_diff("diff --git a/x b/x\nGIT binary patch\nliteral 3\n");
    EXPECT_TRUE(patch.binary);
}

// Lines are split at the newline alone, so a CR stays at the end of the text. The hunk header is
// still recognised with a CR behind its "@@".
TEST(DiffParse, CarriageReturnsStayInTheText) {
    Diff diff = parse_diff("@@ -1 +1 @@\r\n-old\r\n+new\r\n");
    ASSERT_EQ(diff.hunks.size(), 1u);
    expect_lines(diff.hunks[0], {{K::Removed, "old\r", 1, {}}, {K::Added, "new\r", {}, 1}});
}

TEST(DiffParse, LineLimit) {
    // The header announces one line per side while the body holds many: the parser goes by the
    // lines that follow, not by the counts.
    auto make = [](std::size_t lines) {
        std::string text = "@@ -1 +1 @@\n";
        for (std::size_t i = 0; i < lines; ++i) text += "+x\n";
        return text;
    };
    // Exactly DIFF_LINE_LIMIT lines are complete; the flag appears only once a line has to be
    // dropped.
    Diff complete = parse_diff(make(DIFF_LINE_LIMIT));
    EXPECT_FALSE(complete.truncated);
    EXPECT_EQ(complete.hunks[0].lines.size(), DIFF_LINE_LIMIT);

    Diff cut = parse_diff(make(DIFF_LINE_LIMIT + 1));
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.hunks[0].lines.size(), DIFF_LINE_LIMIT);

    // The limit counts over all hunks together.
    std::string two = "@@ -1 +1 @@\n";
    // The first hunk leaves room for one line. "y" in the second hunk fills it and "z" is dropped,
    // which sets truncated.
    for (std::size_t i = 0; i < DIFF_LINE_LIMIT - 1; ++i) two += " x\n";
    two += "@@ -100 +100 @@\n y\n z\n";
    Diff split = parse_diff(two);
    EXPECT_TRUE(split.truncated);
    ASSERT_EQ(split.hunks.size(), 2u);
    EXPECT_EQ(split.hunks[1].lines.size(), 1u);
}

// C3 A4 is one character, ä, in UTF-8. Cutting just the first byte would leave a stray A4 and make
// the text invalid.
TEST(DiffParse, ContextLineStartingWithAMultiByteCharacterLosesTheWholeCharacter) {
    Diff diff = parse_diff("@@ -1 +1 @@\n\xC3\xA4rest\n");
    ASSERT_EQ(diff.hunks.size(), 1u);
    expect_lines(diff.hunks[0], {{K::Context, "rest", 1, 1}});
}

// The comparison covers the order as well: "-w" comes last and only when the second option is set.
// The first option goes into "--unified", with 0 passed on as it is.
TEST(DiffArgs, OptionsShapeTheCommand) {
    EXPECT_EQ(build_diff_args({3, false}),
              (std::vector<std::string>{"diff", "--no-color", "--no-ext-diff", "--no-textconv", "-M", "--unified=3",
                                        "--src-prefix=a/", "--dst-prefix=b/"}));
    EXPECT_EQ(build_diff_args({0, true}),
              (std::vector<std::string>{"diff", "--no-color", "--no-ext-diff", "--no-textconv", "-M", "--unified=0",
                                        "--src-prefix=a/", "--dst-prefix=b/", "-w"}));
}

}  // namespace
}  // namespace quorvane
