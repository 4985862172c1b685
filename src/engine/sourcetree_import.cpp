/*
 * Collects repository folders from two XML lists that another Git client keeps. Each list is
 * searched as plain text for one element name, without an XML parser, and the values found are
 * trimmed and have their entities decoded. A value is kept only if it is an absolute path with a
 * `.git` entry that is not in the result yet. The import function only supplies the client's
 * folder.
 */
#include "engine/sourcetree_import.h"

#include <system_error>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "base/paths.h"
#include "base/text.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;

// `&amp;` must come last. "&amp;lt;" stands for the text "&lt;"; decoding the ampersand first
// would turn it into "<". Numeric references stay as written.
std::string decode_entities(std::string_view value) {
    std::string text = replace_entity(value, "&lt;", "<");
    text = replace_entity(text, "&gt;", ">");
    text = replace_entity(text, "&quot;", "\"");
    text = replace_entity(text, "&apos;", "'");
    return replace_entity(text, "&amp;", "&");
}

// The values of every <element>...</element> in the text; the tags are matched as written,
// so a tag with attributes or in another letter case is not one.
std::vector<std::string> element_values(std::string_view text, const std::string& element) {
    const std::string open = "<" + element + ">";
    const std::string close = "</" + element + ">";
    std::vector<std::string> values;
    auto start = text.find(open);
    while (start != std::string_view::npos) {
        start += open.size();
        const auto next = text.find(open, start);
        // The piece ends at the next opening tag, so an unclosed element cannot take its
        // neighbour's closing tag: `<Path>a<Path>b</Path>` gives only `b`.
        const auto piece = text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        if (const auto end = piece.find(close); end != std::string_view::npos)
            values.push_back(decode_entities(trim_whitespace(piece.substr(0, end))));
        start = next;
    }
    return values;
}

}  // namespace

std::string replace_entity(std::string_view text, std::string_view entity, std::string_view character) {
    // An empty entity would be found at the same position for ever.
    if (entity.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (auto found = text.find(entity); found != std::string_view::npos; found = text.find(entity, at)) {
        out.append(text.substr(at, found - at));
        out.append(character);
        // The search goes on after the match in the source, so inserted text is never replaced
        // again. In "a&lt;b" the match is at 1 and the copy resumes at 5.
        at = found + entity.size();
    }
    out.append(text.substr(at));
    return out;
}

std::vector<fs::path> read_sourcetree_lists(const fs::path& folder) {
    struct List {
        const char* file;
        const char* element;
    };
    // Open tabs come first, so a repository in both lists keeps its place among the tabs.
    static constexpr List lists[] = {{"opentabs.xml", "string"}, {"bookmarks.xml", "Path"}};
    std::vector<fs::path> found;
    for (const auto& list : lists) {
        auto bytes = platform::read_file(folder / list.file);
        if (!bytes || !is_valid_utf8(*bytes)) continue;
        for (const auto& value : element_values(*bytes, list.element)) {
            if (value.empty()) continue;
            const fs::path path(value);
            // A relative path would be read against whatever folder the program runs in.
            if (!path.is_absolute()) continue;
            std::error_code error;
            // Existence is enough, because `.git` is a file in linked worktrees and submodules.
            if (!fs::exists(fs::status(path / ".git", error))) continue;
            bool seen = false;
            for (const auto& known : found) seen = seen || paths_equal(known, path);
            if (!seen) found.push_back(path);
        }
    }
    return found;
}

std::vector<fs::path> import_sourcetree_bookmarks() {
    const auto local = platform::local_app_data_folder();
    if (!local) return {};
    return read_sourcetree_lists(*local / "Atlassian" / "SourceTree");
}

}  // namespace quorvane
