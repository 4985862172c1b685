/*
 * Cuts one hunk of a file diff, or just the chosen lines of it, into a patch of its own. One pass
 * writes the body and counts the lines of both sides; the @@ line needs those counts, so header
 * and body are joined afterwards. Lines not chosen become context or vanish, depending on which
 * side the patch will be applied to.
 */
#include "patch.h"

#include <fmt/format.h>

namespace quorvane {

std::optional<std::string> build_hunk_patch(const Diff& diff, std::size_t hunk_index,
                                            const std::optional<LineSelection>& selection, bool reverse) {
    if (hunk_index >= diff.hunks.size()) return std::nullopt;
    const DiffHunk& hunk = diff.hunks[hunk_index];
    if (hunk.lines.empty()) return std::nullopt;

    std::uint32_t old_count = 0;
    std::uint32_t new_count = 0;
    std::size_t changed = 0;
    bool previous_written = false;
    std::string body;
    auto write = [&](char prefix, const std::string& text) {
        body += prefix;
        body += text;
        body += '\n';
        previous_written = true;
    };

    for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
        const DiffLine& line = hunk.lines[i];
        // A note belongs to the line above it, so it is dropped when that line was dropped.
        if (line.kind == DiffLineKind::Note) {
            if (previous_written) write('\\', line.text);
            continue;
        }
        // The selection holds indexes into hunk.lines, notes included; no selection takes the
        // whole hunk.
        bool chosen = !selection || selection->count(i) > 0;
        switch (line.kind) {
            case DiffLineKind::Context:
                write(' ', line.text);
                ++old_count;
                ++new_count;
                break;
            case DiffLineKind::Added:
                if (chosen) {
                    write('+', line.text);
                    ++new_count;
                    ++changed;
                } else if (reverse) {
                    // A reverse patch is applied to the new side, where this added line exists, so
                    // it must stay as context.
                    write(' ', line.text);
                    ++old_count;
                    ++new_count;
                } else {
                    previous_written = false;
                }
                break;
            case DiffLineKind::Removed:
                if (chosen) {
                    write('-', line.text);
                    ++old_count;
                    ++changed;
                } else if (!reverse) {
                    // Going forward the old side still holds this line. With "-a" and "+b" and
                    // just b chosen, the body is " a", "+b" and the counts are 1 and 2.
                    write(' ', line.text);
                    ++old_count;
                    ++new_count;
                } else {
                    previous_written = false;
                }
                break;
            case DiffLineKind::Note:
                break;
        }
    }
    if (changed == 0) return std::nullopt;

    std::string patch;
    for (const auto& line : diff.header) {
        patch += line;
        patch += '\n';
    }
    patch += fmt::format("@@ -{},{} +{},{} @@\n", hunk.old_start, old_count, hunk.new_start, new_count);
    patch += body;
    return patch;
}

}  // namespace quorvane
