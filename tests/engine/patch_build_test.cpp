// The hunk patch builder on parsed diffs.
#include "engine/patch.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const char* header =
    "diff --git a/f.txt b/f.txt\n"
    "index 1111111..2222222 100644\n"
    "--- a/f.txt\n"
    "+++ b/f.txt\n";

TEST(HunkPatch, SelectionsAndDirections) {
    // Lines: 0 " a", 1 " b", 2 "-old", 3 "+new", 4 " c".
    Diff diff = parse_diff(std::string(header) + "@@ -1,4 +1,4 @@\n a\n b\n-old\n+new\n c\n");
    struct Case {
        const char* name;
        std::optional<LineSelection> selection;
        bool reverse;
        std::optional<std::string> body;
    };
    const Case cases[] = {
        {"whole hunk", std::nullopt, false, "@@ -1,4 +1,4 @@\n a\n b\n-old\n+new\n c\n"},
        {"whole hunk reversed", std::nullopt, true, "@@ -1,4 +1,4 @@\n a\n b\n-old\n+new\n c\n"},
        {"added only", LineSelection{3}, false, "@@ -1,4 +1,5 @@\n a\n b\n old\n+new\n c\n"},
        {"added only reversed", LineSelection{3}, true, "@@ -1,3 +1,4 @@\n a\n b\n+new\n c\n"},
        {"removed only", LineSelection{2}, false, "@@ -1,4 +1,3 @@\n a\n b\n-old\n c\n"},
        {"removed only reversed", LineSelection{2}, true, "@@ -1,5 +1,4 @@\n a\n b\n-old\n new\n c\n"},
        {"context only", LineSelection{0, 1, 4}, false, std::nullopt},
        {"empty selection", LineSelection{}, true, std::nullopt},
        {"indices beyond the hunk", LineSelection{17}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto patch = build_hunk_patch(diff, 0, c.selection, c.reverse);
        if (!c.body) {
            EXPECT_FALSE(patch) << c.name;
            continue;
        }
        ASSERT_TRUE(patch) << c.name;
        EXPECT_EQ(*patch, std::string(header) + *c.body) << c.name;
    }
}

TEST(HunkPatch, NoteLinesFollowTheLineBeforeThem) {
    // Lines: 0 " a", 1 "+b", 2 "\ No newline at end of file".
    Diff diff = parse_diff("@@ -1 +1,2 @@\n a\n+b\n\\ No newline at end of file\n");
    EXPECT_EQ(build_hunk_patch(diff, 0, LineSelection{1}, false), "@@ -1,1 +1,2 @@\n a\n+b\n\\ No newline at end of file\n");
    // The unselected added line goes, and its note with it.
    Diff two = parse_diff("@@ -1,2 +1,2 @@\n-a\n+c\n+b\n\\ No newline at end of file\n");
    EXPECT_EQ(build_hunk_patch(two, 0, LineSelection{0, 1}, false), "@@ -1,1 +1,1 @@\n-a\n+c\n");
    // A note that opens a hunk has no line before it.
    Diff first = parse_diff("@@ -1 +1 @@\n\\ No newline at end of file\n-a\n+b\n");
    EXPECT_EQ(build_hunk_patch(first, 0, std::nullopt, false), "@@ -1,1 +1,1 @@\n-a\n+b\n");
}

TEST(HunkPatch, LineWithoutLineEndNeverEndsUpBeforeAnotherLine) {
    // The old last line "b" had no line end; the new side has it with one, and one more line.
    // Lines: 0 " a", 1 "-b", 2 note, 3 "+b", 4 "+c".
    Diff diff = parse_diff("@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n");
    struct Case {
        const char* name;
        LineSelection selection;
        bool reverse;
        const char* patch;
    };
    const Case cases[] = {
        // Staging only "c": "b" stays last on the old side only.
        {"forward, added line after it", {4}, false,
         "@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n"},
        // Nothing follows "b" when no added line is staged.
        {"forward, removed line alone", {1}, false, "@@ -1,2 +1,1 @@\n a\n-b\n\\ No newline at end of file\n"},
        // Restoring "b" while "b" and "c" stay: the restored line gets its line end.
        {"reverse, context after it", {1}, true, "@@ -1,4 +1,3 @@\n a\n-b\n b\n c\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(build_hunk_patch(diff, 0, c.selection, c.reverse), c.patch) << c.name;
}

TEST(HunkPatch, RenamesAndModeChangesStayOutOfThePatch) {
    Diff diff = parse_diff(
        "diff --git a/old name.txt \"b/new \\\"q\\\".txt\"\nold mode 100644\nnew mode 100755\n"
        "similarity index 90%\nrename from old name.txt\nrename to \"new \\\"q\\\".txt\"\nindex 1..2\n"
        "--- a/old name.txt\n+++ \"b/new \\\"q\\\".txt\"\n@@ -1 +1 @@\n-a\n+b\n");
    EXPECT_EQ(build_hunk_patch(diff, 0, std::nullopt, true),
              "diff --git \"a/new \\\"q\\\".txt\" \"b/new \\\"q\\\".txt\"\nindex 1..2\n"
              "--- \"a/new \\\"q\\\".txt\"\n+++ \"b/new \\\"q\\\".txt\"\n@@ -1,1 +1,1 @@\n-a\n+b\n");

    Diff deleted = parse_diff("diff --git a/d b/d\ndeleted file mode 100644\n--- a/d\n+++ /dev/null\n@@ -1 +0,0 @@\n-x\n");
    EXPECT_EQ(build_hunk_patch(deleted, 0, std::nullopt, true),
              "diff --git a/d b/d\ndeleted file mode 100644\n--- a/d\n+++ /dev/null\n@@ -1,1 +0,0 @@\n-x\n");
}

TEST(HunkPatch, HunkIndexAndEmptyHunks) {
    Diff diff = parse_diff("@@ -1 +1 @@\n-a\n+b\n@@ -9 +9 @@\n");
    EXPECT_FALSE(build_hunk_patch(diff, 2, std::nullopt, false));
    EXPECT_FALSE(build_hunk_patch(diff, 1, std::nullopt, false));
    EXPECT_TRUE(build_hunk_patch(diff, 0, std::nullopt, false));
}

TEST(HunkPatch, NewFileKeepsItsHeader) {
    Diff diff = parse_diff(
        "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..3333333\n--- /dev/null\n+++ b/n.txt\n"
        "@@ -0,0 +1,2 @@\n+x\n+y\n");
    EXPECT_EQ(build_hunk_patch(diff, 0, std::nullopt, false),
              "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..3333333\n--- /dev/null\n+++ b/n.txt\n"
              "@@ -0,0 +1,2 @@\n+x\n+y\n");
}

}  // namespace
}  // namespace quorvane
