#include "engine/patch.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/process.h"
#include "engine/runner.h"

namespace quorvane {

namespace {

struct Written {
    char prefix;
    const std::string* text;
    const std::string* note = nullptr;  // the "\ No newline at end of file" line after it
};

bool on_old_side(char prefix) { return prefix == ' ' || prefix == '-'; }
bool on_new_side(char prefix) { return prefix == ' ' || prefix == '+'; }

void append_line(std::string& body, char prefix, const std::string& text) {
    body += prefix;
    body += text;
    body += '\n';
}


// A side's name in a "---" or "+++" line with its "a/" or "b/" prefix turned into `letter`;
// none for /dev/null. A name that git quoted keeps its quotes.
std::optional<std::string> with_prefix(const std::string& name, char letter) {
    std::size_t at = !name.empty() && name[0] == '"' ? 1 : 0;
    if (name.compare(at, 2, "a/") != 0 && name.compare(at, 2, "b/") != 0) return std::nullopt;
    std::string out = name;
    out[at] = letter;
    return out;
}

// The header lines of the patch. A patch holds lines of one file only: the lines of a rename or
// copy are left out and both sides name the file's new path, so applying the patch (also in
// reverse) never renames, re-creates or removes another path; a change of the file mode is left
// out too, as it is no line of the hunk. A new file whose patch keeps lines on the old side, or a
// removed file whose patch keeps lines on the new side, becomes a change of that file: git
// refuses to create a file from old contents or to remove one that keeps contents.
std::vector<std::string> patch_header(const std::vector<std::string>& header, bool old_side_empty,
                                      bool new_side_empty) {
    static constexpr std::string_view dropped[] = {"similarity index ", "dissimilarity index ", "rename from ",
                                                   "rename to ", "copy from ", "copy to ", "old mode ",
                                                   "new mode "};
    std::optional<std::string> minus, plus;
    bool renamed = false, created = false, removed = false;
    for (const auto& line : header) {
        if (line.starts_with("--- ")) minus = line.substr(4);
        if (line.starts_with("+++ ")) plus = line.substr(4);
        if (line.starts_with("rename from ") || line.starts_with("copy from ")) renamed = true;
        if (line.starts_with("new file mode ")) created = true;
        if (line.starts_with("deleted file mode ")) removed = true;
    }
    std::optional<std::string> old_side, new_side;
    if (renamed && plus) old_side = with_prefix(*plus, 'a');
    if (created && !old_side_empty && plus) old_side = with_prefix(*plus, 'a');
    if (removed && !new_side_empty && minus) new_side = with_prefix(*minus, 'b');
    std::vector<std::string> out;
    for (const auto& line : header) {
        bool drop = false;
        for (auto prefix : dropped) drop = drop || line.starts_with(prefix);
        if (old_side && line.starts_with("new file mode ")) drop = true;
        if (new_side && line.starts_with("deleted file mode ")) drop = true;
        if (drop) continue;
        if (renamed && old_side && line.starts_with("diff --git ")) {
            out.push_back("diff --git " + *old_side + " " + *plus);
        } else if (old_side && line.starts_with("--- ")) {
            out.push_back("--- " + *old_side);
        } else if (new_side && line.starts_with("+++ ")) {
            out.push_back("+++ " + *new_side);
        } else {
            out.push_back(line);
        }
    }
    return out;
}

// git insists that a hunk without context at an end matches at that end of the file, unless told
// the patch was made without context.
bool lacks_edge_context(std::string_view patch) {
    std::size_t at = patch.starts_with("@@ ") ? 0 : patch.find("\n@@ ");
    if (at == std::string_view::npos) return false;
    std::string_view body = patch.substr(at == 0 ? 0 : at + 1);
    body.remove_prefix(std::min(body.size(), body.find('\n') + 1));
    bool first = true, leading = false, trailing = false;
    while (!body.empty()) {
        std::size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        if (line.starts_with('\\')) continue;
        const bool context = line.starts_with(' ');
        if (first) leading = context;
        first = false;
        trailing = context;
    }
    return !leading || !trailing;
}

}  // namespace

std::string cut_diff_notice() {
    return fmt::format("O diff foi cortado em {}.{:03} linhas; só as ações do arquivo inteiro estão disponíveis.",
                       DIFF_LINE_LIMIT / 1000, DIFF_LINE_LIMIT % 1000);
}

std::optional<std::string> patch_refusal(const Diff& diff) {
    // The stored hunk of a cut diff is not the whole hunk: git would apply it as it is.
    if (diff.truncated) return cut_diff_notice();
    if (diff.whitespace_ignored)
        return std::string("Não dá para aplicar trechos de um diff que ignora diferenças de espaço: "
                           "desmarque \"Ignorar diferenças de espaço\".");
    return std::nullopt;
}

std::optional<std::string> build_hunk_patch(const Diff& diff, std::size_t hunk_index,
                                            const std::optional<LineSelection>& selection, bool reverse) {
    if (patch_refusal(diff)) return std::nullopt;
    if (hunk_index >= diff.hunks.size()) return std::nullopt;
    const DiffHunk& hunk = diff.hunks[hunk_index];
    if (hunk.lines.empty()) return std::nullopt;

    std::vector<Written> written;
    std::size_t changed = 0;
    bool previous_written = false;
    for (std::size_t i = 0; i < hunk.lines.size(); ++i) {
        const DiffLine& line = hunk.lines[i];
        if (line.kind == DiffLineKind::Note) {
            if (previous_written && !written.back().note) written.back().note = &line.text;
            continue;
        }
        bool chosen = !selection || selection->count(i) > 0;
        char prefix = 0;
        switch (line.kind) {
            case DiffLineKind::Context:
                prefix = ' ';
                break;
            case DiffLineKind::Added:
                prefix = chosen ? '+' : reverse ? ' ' : 0;
                break;
            case DiffLineKind::Removed:
                prefix = chosen ? '-' : reverse ? 0 : ' ';
                break;
            case DiffLineKind::Note:
                break;
        }
        if (prefix == '+' || prefix == '-') ++changed;
        previous_written = prefix != 0;
        if (previous_written) written.push_back({prefix, &line.text});
    }
    if (changed == 0) return std::nullopt;

    // A line marked as having no line end must stay the last line of its side. Leaving out other
    // lines can put a line behind it on one side; git would then join the two lines, so the line
    // gets its line end back on that side.
    std::vector<bool> later_old(written.size() + 1, false), later_new(written.size() + 1, false);
    for (std::size_t i = written.size(); i-- > 0;) {
        later_old[i] = later_old[i + 1] || on_old_side(written[i].prefix);
        later_new[i] = later_new[i + 1] || on_new_side(written[i].prefix);
    }

    std::uint32_t old_count = 0;
    std::uint32_t new_count = 0;
    std::string body;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Written& w = written[i];
        if (on_old_side(w.prefix)) ++old_count;
        if (on_new_side(w.prefix)) ++new_count;
        bool old_continues = on_old_side(w.prefix) && later_old[i + 1];
        bool new_continues = on_new_side(w.prefix) && later_new[i + 1];
        if (!w.note || (!old_continues && !new_continues)) {
            append_line(body, w.prefix, *w.text);
            if (w.note) append_line(body, '\\', *w.note);
        } else if (w.prefix != ' ' || (old_continues && new_continues)) {
            append_line(body, w.prefix, *w.text);
        } else if (new_continues) {
            append_line(body, '-', *w.text);
            append_line(body, '\\', *w.note);
            append_line(body, '+', *w.text);
        } else {
            append_line(body, '-', *w.text);
            append_line(body, '+', *w.text);
            append_line(body, '\\', *w.note);
        }
    }

    std::string patch;
    for (const auto& line : patch_header(diff.header, old_count == 0, new_count == 0)) {
        patch += line;
        patch += '\n';
    }
    // git starts looking for the hunk's lines at the start given for the side it makes (the new
    // side, the old one when applying in reverse) and takes the nearest place where they match.
    // The other hunks of the diff are not in the patch, so that start is set to where the lines
    // are on the side the patch is applied to; a file with repeated lines would otherwise get
    // the change at another copy of them.
    std::uint32_t old_start = hunk.old_start;
    std::uint32_t new_start = hunk.new_start;
    std::uint32_t target_start = reverse ? new_start : old_start;
    std::uint32_t target_count = reverse ? new_count : old_count;
    std::uint32_t position = target_count == 0 || target_start == 0 ? target_start : target_start - 1;
    std::uint32_t& searched = reverse ? old_start : new_start;
    if ((searched == 0 ? 0 : searched - 1) != position) searched = position + 1;
    patch += fmt::format("@@ -{},{} +{},{} @@\n", old_start, old_count, new_start, new_count);
    patch += body;
    return patch;
}

Result<void> apply_patch(const std::filesystem::path& repo_folder, const std::vector<std::string>& extra_args,
                         const std::string& patch) {
    GitCommand command = build_git_command(repo_folder);
    command.arguments.insert(command.arguments.end(), {"apply", "--recount", "--whitespace=nowarn"});
    command.arguments.insert(command.arguments.end(), extra_args.begin(), extra_args.end());
    if (lacks_edge_context(patch)) command.arguments.push_back("--unidiff-zero");
    command.arguments.push_back("-");
    command.stdin_mode = platform::StdioMode::Pipe;
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Pipe;
    auto output = platform::run_process(command, patch);
    if (!output) return make_error(output.error());
    if (output->exit_code != 0) return make_error(git_failure_text(output->stderr_bytes));
    return {};
}

}  // namespace quorvane
