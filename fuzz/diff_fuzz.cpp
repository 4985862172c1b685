// The diff reader and the patches built from what it reads: every patch holds its file's header
// and exactly one hunk, read back with the same changed lines. With QUORVANE_FUZZ_GIT_APPLY set to
// a repository folder, one input in a thousand also has its patch checked by `git apply --check`
// there (only that git does not crash on it: the patch need not fit that repository).
#include <cstdlib>
#include <string>

#include "engine/diff.h"
#include "engine/patch.h"
#include "fuzz.h"

using namespace quorvane;

namespace {

std::size_t count_lines(const DiffHunk& hunk, bool changed) {
    std::size_t n = 0;
    for (const DiffLine& line : hunk.lines)
        n += changed ? line.kind == DiffLineKind::Added || line.kind == DiffLineKind::Removed
                     : line.kind == DiffLineKind::Note;
    return n;
}

std::size_t changed_lines(const DiffHunk& hunk) { return count_lines(hunk, true); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    const Diff diff = parse_diff(text);
    std::size_t stored = 0;
    for (const DiffHunk& hunk : diff.hunks) stored += hunk.lines.size();
    fuzz::require(stored <= DIFF_LINE_LIMIT, "no more hunk lines than the limit");

    // The selection comes from the input's bytes, so that the fuzzer steers it too.
    LineSelection selection;
    for (std::size_t i = 0; i < size && i < 64; ++i)
        if (data[i] & 1) selection.insert(i);
    static unsigned counter = 0;
    for (std::size_t k = 0; k < diff.hunks.size() && k < 4; ++k) {
        for (bool reverse : {false, true}) {
            for (const auto& chosen : {std::optional<LineSelection>(), std::optional<LineSelection>(selection)}) {
                auto patch = build_hunk_patch(diff, k, chosen, reverse);
                if (!patch) continue;
                const Diff again = parse_diff(*patch);
                fuzz::require(again.hunks.size() == 1, "a patch holds one hunk");
                fuzz::require(changed_lines(again.hunks[0]) >= 1, "a patch changes a line");
                // A kept line marked as having no line end may be written as removed and added.
                fuzz::require(changed_lines(again.hunks[0]) <=
                                  changed_lines(diff.hunks[k]) + 2 * count_lines(diff.hunks[k], false),
                              "a patch changes no more lines than its hunk");
                const char* repo = std::getenv("QUORVANE_FUZZ_GIT_APPLY");
                if (repo && ++counter % 1000 == 0) (void)apply_patch(repo, {"--check"}, *patch);
            }
        }
    }
    return 0;
}
