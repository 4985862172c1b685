/*
 * Asks git for the log of one path with name-status lines and turns the output into one entry per
 * commit with its status letter and path. The text is cut at the 0x01 bytes that the format puts
 * before each commit; the first line of a piece goes to the commit parser and the rest is searched
 * for the file line. Only the commit line is decoded as UTF-8, while paths are unquoted from the
 * raw bytes.
 */
#include "engine/filelog.h"

#include <string_view>

#include "engine/runner.h"
#include "base/text.h"

namespace quorvane {

namespace {

// A path as git prints it in a file list: a name with a double quote, a backslash or a control
// character comes quoted, with C escapes and octal bytes.
std::string unquote_path(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        // A backslash directly before the closing quote has nothing to escape and is kept as it
        // is.
        if (c != '\\' || i + 2 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'v': out += '\v'; break;
            case 'f': out += '\f'; break;
            case 'r': out += '\r'; break;
            default:
                // Three octal digits make one byte, and a first digit of at most 3 keeps it within
                // 255. The digits 303 give 3 * 64 + 0 * 8 + 3 = 195, the byte 0xC3.
                if (e >= '0' && e <= '3' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7' &&
                    text[i + 2] >= '0' && text[i + 2] <= '7') {
                    out += static_cast<char>((e - '0') * 64 + (text[i + 1] - '0') * 8 + (text[i + 2] - '0'));
                    i += 2;
                } else {
                    out += e;  // \" and \\, and any other escaped character as itself
                }
        }
    }
    return out;
}

}  // namespace

Result<std::vector<FileLogEntry>> load_file_log(const std::filesystem::path& repo_folder, const std::string& path,
                                                bool follow) {
    // Each commit's output begins with the byte 0x01, so records are found without reading the
    // file lines as commits.
    std::vector<std::string> args = {"log",          "--name-status",
                                     "-M",           "--decorate=full",
                                     "--date=iso",   "--max-count=" + std::to_string(FILE_LOG_LIMIT),
                                     "--format=\x01%H%x1e%h%x1e%P%x1e%ci%x1e%an%x1e%ae%x1e%d%x1e%s"};
    if (follow) args.push_back("--follow");
    // Keeps a path that looks like an option or a revision from being read as one.
    args.push_back("--");
    args.push_back(path);
    // Paths keep git's bytes; the commit lines are decoded.
    auto output = run_git(repo_folder, args);
    if (!output) return make_error(output.error());

    std::vector<FileLogEntry> entries;
    std::string_view rest = *output;
    std::size_t first = rest.find('\x01');
    // Output without a commit is an empty history, not an error.
    if (first == std::string_view::npos) return entries;
    rest.remove_prefix(first + 1);
    while (true) {
        std::size_t next = rest.find('\x01');
        std::string_view record = rest.substr(0, next);

        std::size_t feed = record.find('\n');
        auto commits = parse_commit_lines(decode_utf8_lossy(record.substr(0, feed)));
        // A record without file lines, or whose first line does not give exactly one commit, is
        // passed over and the rest still load.
        if (commits.size() == 1 && feed != std::string_view::npos) {
            std::string_view lines = record.substr(feed + 1);
            bool found = false;
            for_each_line(lines, [&](std::string_view line) {
                // The callback has no way to stop the walk, so lines after the first file line are
                // ignored here.
                if (found) return;
                std::size_t tab = line.find('\t');
                // The empty line between the commit line and the file lines has no tab.
                if (tab == std::string_view::npos) return;
                std::string_view status = line.substr(0, tab);
                std::string_view paths = line.substr(tab + 1);
                std::size_t second_tab = paths.find('\t');
                FileLogEntry entry;
                entry.commit = commits.front();
                if (second_tab == std::string_view::npos) {
                    entry.path = unquote_path(paths);
                } else {
                    // Renames and copies carry two paths, the former one first.
                    entry.old_path = unquote_path(paths.substr(0, second_tab));
                    std::string_view second = paths.substr(second_tab + 1);
                    entry.path = unquote_path(second.substr(0, second.find('\t')));
                }
                // Drops the similarity score: R100 becomes R.
                entry.status = status.empty() ? 'M' : status.front();
                entries.push_back(std::move(entry));
                found = true;
            });
        }
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    return entries;
}

}  // namespace quorvane
