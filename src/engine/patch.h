#pragma once
// Patches that hold one hunk, or chosen lines of it, and their application with `git apply`.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/diff.h"
#include "base/result.h"

namespace quorvane {

// Indices of lines within one hunk; Note lines have their own indices too.
using LineSelection = std::set<std::size_t>;

// The patch of hunk `hunk_index` of `diff`, holding every change of the hunk (no selection) or
// only the selected lines. `reverse` is true when the patch will be applied with "-R": it decides
// what becomes of unselected lines. None when there is no such hunk, it has no lines, or no added
// or removed line would be in the patch, or when patch_refusal refuses the diff.
std::optional<std::string> build_hunk_patch(const Diff& diff, std::size_t hunk_index,
                                            const std::optional<LineSelection>& selection, bool reverse);

// Why no patch may be built from `diff` (a diff cut at DIFF_LINE_LIMIT, or one made with white
// space ignored), as the text to show; none when patches may be built.
std::optional<std::string> patch_refusal(const Diff& diff);

// The text a cut diff shows above its hunks.
std::string cut_diff_notice();

// `git apply --recount --whitespace=nowarn <extra_args> -` with the patch on standard input, and
// "--unidiff-zero" when its hunk has no context line at its start or its end (a diff made without
// context, or lines chosen from one); git's trimmed standard error on failure.
Result<void> apply_patch(const std::filesystem::path& repo_folder, const std::vector<std::string>& extra_args,
                         const std::string& patch);

}  // namespace quorvane
