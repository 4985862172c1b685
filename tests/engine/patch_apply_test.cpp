// Partial patches applied by git: whatever hunk and lines are chosen, exactly those lines change
// in the index or the work tree, and no other file is touched.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/args.h"
#include "engine/diff.h"
#include "fixtures/git_repo.h"
#include "engine/patch.h"
#include "engine/runner.h"

namespace quorvane {
namespace {

using testing::GitRepo;

// Which diff is taken and where its patch goes. Stage puts work tree changes into the index,
// Unstage takes staged changes out of it, Discard undoes unstaged changes in the work tree, and
// Revert undoes a commit's changes there. The numeric value is part of the seed in run_trial, so a
// new order gives other random cases.
enum class Mode { Stage, Unstage, Discard, Revert };

// A file's lines, each with its own line end ("" for a last line without one).
std::vector<std::string> split_keeping_ends(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text that ends in a line end adds no empty last element: "a\nb\n" gives two lines, and
    // "a\nb" also gives two, the second without its end.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// The expected content of the side the patch is applied to. Forward: the old side with the
// chosen changes made; reverse: the new side with the chosen changes undone.
std::string expected_text(const std::string& target, const DiffHunk& hunk, const std::optional<LineSelection>& selection,
                          bool reverse) {
    // The result is worked out without git, as a second opinion on the patch: the lines before the
    // hunk, then the kept hunk lines, then the lines after the hunk.
    auto lines = split_keeping_ends(target);
    std::vector<std::string> middle;
    std::optional<std::uint32_t> first;
    std::size_t target_count = 0;
    for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
        const DiffLine& line = hunk.lines[i];
        if (line.kind == DiffLineKind::Note) continue;
        // A note line is not part of the file. It says that the line just before it has no line
        // end, so that line is rebuilt without one.
        bool no_end = i + 1 < hunk.lines.size() && hunk.lines[i + 1].kind == DiffLineKind::Note;
        std::string full = line.text + (no_end ? "" : "\n");
        // Selection indexes count every line of the hunk, context and notes included, and no
        // selection means the whole hunk.
        bool chosen = !selection || selection->count(i) > 0;
        // Only lines that exist on the target side have a number there. The first such number and
        // their count give the range of the target that the kept lines replace.
        auto side = reverse ? line.new_line : line.old_line;
        if (side) {
            if (!first) first = *side;
            ++target_count;
        }
        bool keep;
        // Going forward, the target lacks the added lines and has the removed ones, so a line that
        // was not chosen stays out or stays in accordingly. In reverse the target already has the
        // additions: a chosen addition goes, and a chosen removal comes back.
        switch (line.kind) {
            case DiffLineKind::Context: keep = true; break;
            case DiffLineKind::Added: keep = reverse ? !chosen : chosen; break;
            case DiffLineKind::Removed: keep = reverse ? chosen : !chosen; break;
            default: keep = false;
        }
        if (keep) middle.push_back(full);
    }
    // A hunk with no line on the target side is a pure insertion, and its header start then names
    // the line it follows. Start 8 with no lines keeps 8 lines before it, while a first line
    // numbered 8 keeps only 7.
    std::size_t prefix = first ? *first - 1 : (reverse ? hunk.new_start : hunk.old_start);
    std::vector<std::string> result(lines.begin(), lines.begin() + static_cast<long>(prefix));
    result.insert(result.end(), middle.begin(), middle.end());
    result.insert(result.end(), lines.begin() + static_cast<long>(prefix + target_count), lines.end());
    std::string text;
    // If the target ends in "a" without a line end and only an added "b" after it is chosen, the
    // pieces "a" and "b\n" must give "a\nb\n" and not "ab\n".
    for (std::size_t i = 0; i < result.size(); ++i) {
        text += result[i];
        // A line that lost its last-line status gets its line end back.
        if (i + 1 < result.size() && (text.empty() || text.back() != '\n')) text += '\n';
    }
    return text;
}

// Random files and edits from a seed. Each draw moves the shared state on, so adding or reordering
// a draw changes everything generated after it. The standard leaves the distributions' algorithms
// open, so a seed repeats a case only with the same standard library.
struct Generator {
    std::mt19937 rng;
    explicit Generator(unsigned seed) : rng(seed) {}
    // Gives 0 to n - 1. The argument must be at least 1, since n - 1 wraps around at zero.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    std::string line() {
        // So few words make equal lines common within one file, which puts a patch at risk of
        // matching the wrong copy. The bound in the draw below must equal the number of entries,
        // eight.
        static const char* words[] = {"alpha", "beta", "gamma", "delta", "", "  indented", "tab\there", "ação ü"};
        std::string text = chance(0.5) ? words[below(8)] : "line " + std::to_string(below(1000));
        // The carriage return comes before the line feed, so it counts as content of the line and
        // has to survive the diff and the patch.
        if (chance(0.05)) text += '\r';
        return text + "\n";
    }

    std::string file(std::size_t max_lines) {
        std::string text;
        // The count runs from 0 to max_lines inclusive, so empty files occur too.
        std::size_t n = below(max_lines + 1);
        for (std::size_t i = 0; i < n; ++i) text += line();
        if (!text.empty() && chance(0.2)) text.pop_back();  // no line end at the end
        return text;
    }

    // Walks the base line by line with one draw each: 12 in 100 are removed, 12 replaced, 10 get a
    // new line before them and the other 66 stay as they are.
    std::string edit(const std::string& base) {
        auto lines = split_keeping_ends(base);
        // Without this, a line added after an unterminated last line would be glued onto it.
        if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
        std::string text;
        for (const auto& l : lines) {
            std::size_t r = below(100);
            if (r < 12) continue;                   // removed
            if (r < 24) { text += line(); continue; }  // replaced
            if (r < 34) text += line();              // inserted before
            text += l;
        }
        if (chance(0.3)) text += line();
        if (!text.empty() && chance(0.2)) text.pop_back();
        // Guarantees a difference, which run_trial needs for a diff with at least one hunk. It
        // works without a final line end too: "a" becomes "atail\n".
        if (text == base) text += "tail\n";
        return text;
    }
};

// A colon before the path makes git show print the staged content. A path that git cannot show
// gives a marker text, so a missing entry can be compared like any other.
std::string read_index(GitRepo& repo, const std::string& path) {
    auto out = repo.try_git({"show", ":" + path});
    return out ? *out : std::string("<none>");
}

// `context` is the diff's number of context lines; none picks 1 or 3.
void run_trial(Mode mode, unsigned seed, std::optional<std::uint32_t> context = std::nullopt) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " seed " << seed);
    // The four modes take the values 0 to 3, so no two trials of one test share a generator seed:
    // seed 1 uses 4 to 7 and seed 2 uses 8 to 11.
    Generator gen(seed * 4 + static_cast<unsigned>(mode));
    GitRepo repo;
    // These names hold quotes, spaces, non-ASCII letters, a folder or a leading dash, which git
    // quotes in patch headers or could take for an option. The 40 seeds use each name ten times.
    const std::string names[] = {"plain.txt", "with space/name \"quoted\" ä.txt", "-dash.txt", "sub/ü 'x'.md"};
    const std::string path = names[seed % 4];
    const std::string other = "other.txt";

    std::string base = gen.file(40);
    std::string changed = gen.edit(base);
    repo.commit("base", {{path, base}, {other, "one\ntwo\n"}});
    // A second file with its own pending change shows whether a patch reaches beyond the chosen
    // path.
    repo.write(other, "one\nchanged\n");

    // The draw happens even when the caller gives a context, so later draws start from the same
    // generator state in both tests.
    DiffOptions options{static_cast<std::uint32_t>(gen.chance(0.5) ? 1 : 3), false};
    if (context) options.context_lines = *context;
    auto args = build_diff_args(options);
    std::vector<std::string> apply_args;
    // This must agree with the -R in apply_args: build_hunk_patch gets the direction separately,
    // and the lines that were not chosen are handled differently in each.
    bool reverse = mode != Mode::Stage;
    switch (mode) {
        case Mode::Stage:
            repo.write(path, changed);
            apply_args = {"--cached"};
            break;
        case Mode::Unstage:
            repo.write(path, changed);
            // The other file is staged as well, so unstaging lines of one path must leave a staged
            // change of another in place.
            repo.git({"add", "--", path, other});
            args.push_back("--cached");
            apply_args = {"--cached", "-R"};
            break;
        case Mode::Discard:
            repo.write(path, changed);
            apply_args = {"-R"};
            break;
        case Mode::Revert:
            repo.commit("change", {{path, changed}});
            repo.write(other, "one\nchanged\n");
            args.push_back("HEAD~1");
            args.push_back("HEAD");
            // Without --cached the reverse patch goes to the work tree, which matches the new
            // commit at this point.
            apply_args = {"-R"};
            break;
    }
    // Taken after the setup and before any patch. These copies are both the starting text for the
    // expected result and the proof of what stayed untouched.
    const std::string index_before = read_index(repo, path);
    const std::string tree_before = repo.read(path);
    const std::string other_index = read_index(repo, other);
    const std::string other_tree = repo.read(other);

    auto diff = run_diff(repo.path(), args, {path});
    ASSERT_TRUE(diff.ok()) << diff.error();
    ASSERT_FALSE(diff->hunks.empty());
    std::size_t k = gen.below(diff->hunks.size());
    const DiffHunk& hunk = diff->hunks[k];

    std::optional<LineSelection> selection;
    if (gen.chance(0.75)) {
        // An empty set differs from no selection: it chooses nothing, while no selection takes the
        // whole hunk, as one trial in four does on average.
        selection = LineSelection{};
        for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
            if (gen.chance(0.5)) selection->insert(i);
        }
    }
    // A patch must exist exactly when an added or removed line is chosen. A selection of context
    // lines alone gives none, and the trial ends there.
    bool any_change = false;
    for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
        auto kind = hunk.lines[i].kind;
        if ((kind == DiffLineKind::Added || kind == DiffLineKind::Removed) && (!selection || selection->count(i)))
            any_change = true;
    }

    auto patch = build_hunk_patch(*diff, k, selection, reverse);
    ASSERT_EQ(patch.has_value(), any_change);
    if (!patch) return;
    SCOPED_TRACE("patch:\n" + *patch);

    // With --check git only tests whether the patch fits, so both the index and the work tree must
    // still equal their copies afterwards.
    std::vector<std::string> check_args = apply_args;
    check_args.push_back("--check");
    auto checked = apply_patch(repo.path(), check_args, *patch);
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(read_index(repo, path), index_before);
    EXPECT_EQ(repo.read(path), tree_before);

    auto applied = apply_patch(repo.path(), apply_args, *patch);
    ASSERT_TRUE(applied.ok()) << applied.error();

    bool cached = mode == Mode::Stage || mode == Mode::Unstage;
    // The patched side is the index with --cached and the work tree otherwise; the checks below
    // hold the other side to its earlier content.
    const std::string& target = cached ? index_before : tree_before;
    std::string expected = expected_text(target, hunk, selection, reverse);
    EXPECT_EQ(cached ? read_index(repo, path) : repo.read(path), expected);
    EXPECT_EQ(cached ? repo.read(path) : read_index(repo, path), cached ? tree_before : index_before);
    EXPECT_EQ(read_index(repo, other), other_index);
    EXPECT_EQ(repo.read(other), other_tree);
}

// Runs each of its tests once for each mode given at the instantiation.
class PartialPatch : public ::testing::TestWithParam<Mode> {};

TEST_P(PartialPatch, ChangesExactlyTheChosenLines) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        run_trial(GetParam(), seed);
        // A failed ASSERT inside run_trial only leaves that function, so the loop has to stop by
        // itself or the remaining seeds would go on.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Without context lines nothing around a pure insertion tells where it belongs, so its place
// depends on the line numbers alone.
TEST_P(PartialPatch, ZeroContextDiffsToo) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        run_trial(GetParam(), seed, 0);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The result becomes part of the test's name, so each must be unique and hold only letters, digits
// or underscores.
std::string mode_name(const ::testing::TestParamInfo<Mode>& info) {
    switch (info.param) {
        case Mode::Stage: return "Stage";
        case Mode::Unstage: return "Unstage";
        case Mode::Discard: return "Discard";
        case Mode::Revert: return "Revert";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Modes, PartialPatch,
                         ::testing::Values(Mode::Stage, Mode::Unstage, Mode::Discard, Mode::Revert), mode_name);

std::string whole_hunk_patch(const DiffResult& diff, bool reverse) {
    // EXPECT is used because ASSERT needs a function that returns void. A failed diff, one without
    // hunks or a refused patch gives an empty string.
    EXPECT_TRUE(diff.ok()) << diff.error();
    if (!diff.ok() || diff->hunks.empty()) return {};
    return build_hunk_patch(*diff, 0, std::nullopt, reverse).value_or("");
}

TEST(ApplyPatch, RenamedFilesStayRenamed) {
    GitRepo repo;
    std::string body;
    // One changed line in thirty leaves the two files similar enough for git to pair them as a
    // rename.
    for (int i = 0; i < 30; ++i) body += "line " + std::to_string(i) + "\n";
    repo.commit("base", {{"old name.txt", body}});
    std::string edited = body;
    edited.replace(edited.find("line 3\n"), 7, "LINE 3\n");
    repo.remove("old name.txt");
    repo.commit("rename", {{"new \"q\" ä.txt", edited}});

    // Reverting the hunk of the commit changes the line and nothing else.
    auto args = build_diff_args({});
    args.insert(args.end(), {"HEAD~1", "HEAD"});
    // Both names are given because a diff limited to the new one would show an added file instead
    // of a rename.
    auto patch = whole_hunk_patch(run_diff(repo.path(), args, {"old name.txt", "new \"q\" ä.txt"}), true);
    auto reverted = apply_patch(repo.path(), {"-R"}, patch);
    ASSERT_TRUE(reverted.ok()) << reverted.error() << "\n" << patch;
    EXPECT_EQ(repo.read("new \"q\" ä.txt"), body);
    EXPECT_FALSE(std::filesystem::exists(repo / "old name.txt"));
    // A space and then M means changed in the work tree only. Git prints the two UTF-8 bytes of
    // the letter ä as octal escapes.
    EXPECT_EQ(repo.git({"status", "--porcelain"}), " M \"new \\\"q\\\" \\303\\244.txt\"\n");

    // Unstaging the hunk of a staged rename keeps the rename staged.
    repo.git({"checkout", "--", "."});
    repo.git({"mv", "new \"q\" ä.txt", "third.txt"});
    // The extra line is staged together with the rename. Unstaging it leaves the index with the
    // committed text under the new name and the work tree with the line, hence R and M in the
    // status below.
    repo.write("third.txt", edited + "tail\n");
    repo.git({"add", "third.txt"});
    auto cached = build_diff_args({});
    cached.push_back("--cached");
    patch = whole_hunk_patch(run_diff(repo.path(), cached, {"new \"q\" ä.txt", "third.txt"}), true);
    auto unstaged = apply_patch(repo.path(), {"--cached", "-R"}, patch);
    ASSERT_TRUE(unstaged.ok()) << unstaged.error() << "\n" << patch;
    EXPECT_EQ(repo.git({"show", ":third.txt"}), edited);
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "RM \"new \\\"q\\\" \\303\\244.txt\" -> third.txt\n");
}

// The other hunks of the diff shift the lines; the change still lands at its own copy of lines
// that repeat in the file.
TEST(ApplyPatch, RepeatedLinesGetTheChangeAtTheirOwnCopy) {
    const std::string block = "p\nq\nr\ns\nt\nu\nv\n";
    const std::string changed = "p\nq\nr\nS\nt\nu\nv\n";
    const std::string shift = "n1\nn2\nn3\nn4\nn5\nn6\nn7\n";
    struct Case {
        const char* name;
        std::string index;
        std::string tree;
        bool reverse;  // false: stage into the index; true: discard from the work tree
    };
    const std::vector<Case> cases = {
        {"stage", "top\n" + block + block + block, "top\n" + shift + block + changed + block, false},
        {"discard", "top\n" + shift + changed + block + changed, "top\n" + changed + changed + changed, true},
    };
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(::testing::Message() << c.name << " hunk " << k);
            // Each hunk starts from a fresh repository, so it is applied alone and the other
            // hunk's shift is not yet in the target.
            GitRepo repo;
            repo.commit("base", {{"f.txt", c.index}});
            repo.write("f.txt", c.tree);
            auto diff = run_diff(repo.path(), build_diff_args({}), {"f.txt"});
            ASSERT_TRUE(diff.ok()) << diff.error();
            // One hunk is the seven shifted lines and the other is the single changed line.
            ASSERT_EQ(diff->hunks.size(), 2u);
            auto patch = build_hunk_patch(*diff, k, std::nullopt, c.reverse);
            ASSERT_TRUE(patch);
            auto applied = apply_patch(repo.path(), c.reverse ? std::vector<std::string>{"-R"}
                                                              : std::vector<std::string>{"--cached"},
                                       *patch);
            ASSERT_TRUE(applied.ok()) << applied.error();
            std::string expected = expected_text(c.reverse ? c.tree : c.index, diff->hunks[k], std::nullopt, c.reverse);
            EXPECT_EQ(c.reverse ? repo.read("f.txt") : read_index(repo, "f.txt"), expected) << *patch;
        }
    }
}

// Some lines of a file that is created or removed as a whole: the rest of the file stays.
TEST(ApplyPatch, ChosenLinesOfANewOrRemovedFile) {
    enum class Where { Index, Tree };
    struct Case {
        const char* name;
        // The functions capture the path and content below by reference, so both must outlive the
        // cases.
        std::function<void(GitRepo&)> prepare;
        std::vector<std::string> diff_args;  // after the common diff arguments
        bool reverse;
        Where where;
        std::string expected;  // the file's content where the patch went
    };
    const std::string path = "f \"q\" ä.txt";
    const std::string content = "a\nb\nc\n";
    // Only the line "a" is chosen each time. Where the target still has the file, "a" leaves it
    // and "b\nc\n" stays; where the target lacks it, the patch creates the file again with "a"
    // alone.
    const std::vector<Case> cases = {
        {"stage a line of a removed file", [&](GitRepo& r) { r.commit("f", {{path, content}}), r.remove(path); }, {},
         false, Where::Index, "b\nc\n"},
        {"unstage a line of a new file",
         [&](GitRepo& r) { r.write(path, content), r.git({"add", "--", path}); }, {"--cached"}, true, Where::Index,
         "b\nc\n"},
        {"revert a line of a commit that created the file", [&](GitRepo& r) { r.commit("f", {{path, content}}); },
         {"HEAD~1", "HEAD"}, true, Where::Tree, "b\nc\n"},
        {"unstage a line of a staged removal",
         [&](GitRepo& r) { r.commit("f", {{path, content}}), r.git({"rm", "-q", "--cached", "--", path}); },
         {"--cached"}, true, Where::Index, "a\n"},
        {"discard a line of a removal", [&](GitRepo& r) { r.commit("f", {{path, content}}), r.remove(path); }, {},
         true, Where::Tree, "a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GitRepo repo;
        // This first commit gives the revert case a HEAD~1 to compare with, and its file shows
        // that nothing else in the index changed.
        repo.commit("base", {{"other.txt", "x\n"}});
        c.prepare(repo);
        auto args = build_diff_args({});
        args.insert(args.end(), c.diff_args.begin(), c.diff_args.end());
        auto diff = run_diff(repo.path(), args, {path});
        ASSERT_TRUE(diff.ok()) << diff.error();
        ASSERT_EQ(diff->hunks.size(), 1u);
        // Index 0 is the hunk's first line, "a", added or removed depending on the case.
        auto patch = build_hunk_patch(*diff, 0, LineSelection{0}, c.reverse);
        ASSERT_TRUE(patch);
        std::vector<std::string> apply_args;
        if (c.where == Where::Index) apply_args.push_back("--cached");
        if (c.reverse) apply_args.push_back("-R");
        auto applied = apply_patch(repo.path(), apply_args, *patch);
        ASSERT_TRUE(applied.ok()) << applied.error() << "\n" << *patch;
        if (c.where == Where::Index) {
            EXPECT_EQ(read_index(repo, path), c.expected);
        } else {
            EXPECT_EQ(repo.read(path), c.expected);
        }
        EXPECT_EQ(read_index(repo, "other.txt"), "x\n");
    }
}

// A diff without context lines, as diff_context 0 gives: a hunk and two lines of another hunk
// are staged where the diff shows them.
TEST(ApplyPatch, ZeroContextHunkAndLinesAreStaged) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "a\nb\nc\nd\ne\nf\ng\nh\n"}});
    repo.write("f.txt", "a\nB\nC\nd\ne\nF\nG\nh\nnew\n");
    auto diff = run_diff(repo.path(), build_diff_args({0, false}), {"f.txt"});
    ASSERT_TRUE(diff.ok()) << diff.error();
    ASSERT_EQ(diff->hunks.size(), 3u);

    auto hunk = build_hunk_patch(*diff, 1, std::nullopt, false);
    ASSERT_TRUE(hunk);
    auto staged = apply_patch(repo.path(), {"--cached"}, *hunk);
    ASSERT_TRUE(staged.ok()) << staged.error() << "\n" << *hunk;
    EXPECT_EQ(read_index(repo, "f.txt"), "a\nb\nc\nd\ne\nF\nG\nh\n");

    // The first hunk is "-b", "-c", "+B", "+C": its second and fourth lines change "c" alone.
    diff = run_diff(repo.path(), build_diff_args({0, false}), {"f.txt"});
    ASSERT_TRUE(diff.ok()) << diff.error();
    // The diff was taken again because staging changed the index. The staged hunk is gone, so
    // index 0 is still the one for "b" and "c".
    ASSERT_EQ(diff->hunks.size(), 2u);
    // The unchosen "-b" keeps "b" in the index and the unchosen "+B" is left out, so the new "C"
    // must land after the old "b".
    auto lines = build_hunk_patch(*diff, 0, LineSelection{1, 3}, false);
    ASSERT_TRUE(lines);
    staged = apply_patch(repo.path(), {"--cached"}, *lines);
    ASSERT_TRUE(staged.ok()) << staged.error() << "\n" << *lines;
    EXPECT_EQ(read_index(repo, "f.txt"), "a\nb\nC\nd\ne\nF\nG\nh\n");
    EXPECT_EQ(repo.read("f.txt"), "a\nB\nC\nd\ne\nF\nG\nh\nnew\n");
}

// Every context value the configuration accepts gives hunks that stage, the largest too.
TEST(ApplyPatch, EveryContextValueStages) {
    // 2147483648 is one more than a signed 32-bit number holds, and 4294967295 is the largest
    // unsigned one. The file has four lines, so any context from 3 up shows all of it.
    for (std::uint32_t context : {0u, 1u, 3u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(context);
        GitRepo repo;
        repo.commit("base", {{"f.txt", "a\nb\nc\nd\n"}});
        repo.write("f.txt", "a\nB\nc\nd\n");
        auto diff = run_diff(repo.path(), build_diff_args({context, false}), {"f.txt"});
        ASSERT_TRUE(diff.ok()) << diff.error();
        ASSERT_EQ(diff->hunks.size(), 1u);
        auto patch = build_hunk_patch(*diff, 0, std::nullopt, false);
        ASSERT_TRUE(patch);
        auto staged = apply_patch(repo.path(), {"--cached"}, *patch);
        ASSERT_TRUE(staged.ok()) << staged.error() << "\n" << *patch;
        EXPECT_EQ(read_index(repo, "f.txt"), "a\nB\nc\nd\n");
    }
}

// A diff made with white space ignored may show lines that are not the file's: no patch is made
// from it, and the refusal says why.
TEST(ApplyPatch, NoPatchFromADiffThatIgnoresWhiteSpace) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "if (a) {\n  x();\n}\n"}});
    repo.write("f.txt", "if (a) {\n    x();\n    y();\n}\n");
    // With white space ignored only the y line counts as a change. The x line appears as context
    // although its indentation differs between the two sides, so it cannot match both.
    auto diff = run_diff(repo.path(), build_diff_args({3, true}), {"f.txt"});
    ASSERT_TRUE(diff.ok()) << diff.error();
    ASSERT_EQ(diff->hunks.size(), 1u);
    EXPECT_TRUE(diff->whitespace_ignored);
    EXPECT_FALSE(build_hunk_patch(*diff, 0, std::nullopt, false));
    // Index 2 is the added y line. Even a selection of real additions is refused, because the
    // context around it may not be the file's.
    EXPECT_FALSE(build_hunk_patch(*diff, 0, LineSelection{2}, false));
    auto refusal = patch_refusal(*diff);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("Ignorar diferenças de espaço"), std::string::npos) << *refusal;

    auto plain = run_diff(repo.path(), build_diff_args({3, false}), {"f.txt"});
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_FALSE(plain->whitespace_ignored);
    EXPECT_FALSE(patch_refusal(*plain));
    EXPECT_TRUE(build_hunk_patch(*plain, 0, std::nullopt, false));
}

TEST(ApplyPatch, StagingAHunkLeavesTheModeChangeUnstaged) {
    GitRepo repo;
    repo.commit("base", {{"run.sh", "echo a\n"}});
    repo.write("run.sh", "echo b\n");
    // The file now differs in content and in mode, and a patch that carried the mode along would
    // stage the execute bit as well.
    std::filesystem::permissions(repo / "run.sh", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    auto patch = whole_hunk_patch(run_diff(repo.path(), build_diff_args({}), {"run.sh"}), false);
    auto staged = apply_patch(repo.path(), {"--cached"}, patch);
    ASSERT_TRUE(staged.ok()) << staged.error() << "\n" << patch;
    EXPECT_EQ(repo.git({"show", ":run.sh"}), "echo b\n");
    // The listing starts with the six-digit mode, and 100644 is a regular file without the execute
    // bit.
    EXPECT_EQ(repo.git_line({"ls-files", "-s", "run.sh"}).substr(0, 6), "100644");
}

TEST(DiffArgs, UsersNoPrefixSettingDoesNotChangeThePaths) {
    GitRepo repo;
    repo.commit("base", {{"docs/readme.md", "a\n"}, {"readme.md", "root\n"}});
    // This setting drops the a/ and b/ prefixes from a diff. Git apply strips one leading folder
    // by default, so docs/readme.md would turn into readme.md, a file that exists here and must
    // stay as it is.
    repo.git({"config", "diff.noprefix", "true"});
    repo.write("docs/readme.md", "b\n");
    auto patch = whole_hunk_patch(run_diff(repo.path(), build_diff_args({}), {"docs/readme.md"}), false);
    ASSERT_TRUE(apply_patch(repo.path(), {"--cached"}, patch).ok()) << patch;
    EXPECT_EQ(repo.git({"show", ":docs/readme.md"}), "b\n");
    EXPECT_EQ(repo.git({"show", ":readme.md"}), "root\n");
}

TEST(ApplyPatch, GitsComplaintIsReturned) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "a\nb\n"}});
    // The patch expects "x" and "y" where the index holds "a" and "b", so git has to reject it.
    auto result = apply_patch(repo.path(), {"--cached"},
                              "diff --git a/f.txt b/f.txt\n--- a/f.txt\n+++ b/f.txt\n@@ -1,2 +1,2 @@\n x\n-y\n+z\n");
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("patch does not apply"), std::string::npos) << result.error();
    // The message is returned without the line end that git puts after it.
    EXPECT_NE(result.error().back(), '\n');
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// A file whose 15,000 lines all changed gives a diff of 30,000 lines, cut at DIFF_LINE_LIMIT: no
// patch of part of it is made in any mode, the refusal names the cut, and staging the whole file
// stages every line.
TEST(ApplyPatch, NoPatchFromACutDiff) {
    std::string old_text, new_text;
    // No old line equals a new one, so the diff is a single hunk with all 15,000 removals first
    // and the additions after them.
    for (int i = 0; i < 15000; ++i) {
        old_text += "old " + std::to_string(i) + "\n";
        new_text += "new " + std::to_string(i) + "\n";
    }
    struct Case {
        Mode mode;
        bool reverse;
    };
    for (const Case c : {Case{Mode::Stage, false}, Case{Mode::Unstage, true}, Case{Mode::Revert, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GitRepo repo;
        repo.commit("base", {{"big.txt", old_text}});
        std::vector<std::string> args = build_diff_args({});
        if (c.mode == Mode::Stage) {
            repo.write("big.txt", new_text);
        } else if (c.mode == Mode::Unstage) {
            repo.write("big.txt", new_text);
            repo.git({"add", "big.txt"});
            args.push_back("--cached");
        } else {
            repo.commit("change", {{"big.txt", new_text}});
            args.insert(args.end(), {"HEAD~1", "HEAD"});
        }
        auto diff = run_diff(repo.path(), args, {"big.txt"});
        ASSERT_TRUE(diff.ok()) << diff.error();
        ASSERT_TRUE(diff->truncated);
        ASSERT_EQ(diff->hunks.size(), 1u);
        EXPECT_FALSE(build_hunk_patch(*diff, 0, std::nullopt, c.reverse));
        // These indexes are two removals and the first addition, all before the cut. The refusal
        // depends on the diff being cut, not on where the chosen lines are.
        EXPECT_FALSE(build_hunk_patch(*diff, 0, LineSelection{0, 1, 15000}, c.reverse));
        EXPECT_EQ(patch_refusal(*diff),
                  "O diff foi cortado em 20.000 linhas; só as ações do arquivo inteiro estão disponíveis.");
        EXPECT_EQ(cut_diff_notice(), *patch_refusal(*diff));

        // The same change uncut is patched as usual: only the cut refuses.
        Diff whole = *diff;
        whole.truncated = false;
        // The copy still holds only the lines before the cut, so this checks just that a patch is
        // made; it is not applied.
        EXPECT_TRUE(build_hunk_patch(whole, 0, std::nullopt, c.reverse));
    }

    GitRepo repo;
    repo.commit("base", {{"big.txt", old_text}});
    repo.write("big.txt", new_text);
    // Staging the whole file goes through commands with their own input instead of a patch, so the
    // line limit does not matter. They run in the order given, and the first failure ends the
    // test.
    for (const auto& run : build_stage_commands(repo.path(), {"big.txt"})) {
        auto ran = run_git_with_input(repo.path(), run.args, run.input);
        ASSERT_TRUE(ran.ok()) << ran.error();
    }
    EXPECT_EQ(read_index(repo, "big.txt"), new_text);
    // An empty diff shows that the index and the work tree now agree.
    EXPECT_EQ(repo.git({"diff", "--stat"}), "");
}

}  // namespace
}  // namespace quorvane
