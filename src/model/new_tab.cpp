/*
 * Turns what is typed into the new-tab forms into names, paths and yes/no answers for the page. A
 * changed clone source goes through repo_name_from_location into a suggested destination, and
 * check_clone_form joins the trimmed fields with a look at the disk to decide whether the clone
 * may start. State lives in the NewTabPage passed in. The disk checks use the overloads that take
 * an error_code, so a path that cannot be read gives an answer instead of an exception.
 */
#include "model/new_tab.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "base/paths.h"
#include "base/text.h"
#include "platform/known_folders.h"

namespace quorvane {

namespace fs = std::filesystem;

std::string repo_name_from_location(std::string_view text) {
    std::string_view s = trim_whitespace(text);
    while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
    // Trailing separators must be gone before this test: "git@host:team/tool.git/" loses "/", then
    // ".git", and the cut after the last "/" leaves "tool". With "host:tool" the colon is the cut.
    if (s.size() >= 4 && s.ends_with(".git")) s.remove_suffix(4);
    const std::size_t cut = s.find_last_of("/\\:");
    return std::string(cut == std::string_view::npos ? s : s.substr(cut + 1));
}

void follow_clone_source(NewTabPage& page, const std::string& projects_dir) {
    const std::string name = repo_name_from_location(page.clone_source);
    const std::string suggestion =
        name.empty() ? std::string() : path_lossy_text(path_from_utf8(projects_dir) / path_from_utf8(name));
    // A destination that differs from the last suggestion was edited, so it and the name stay. The
    // suggestion is recorded below in either case, so typing exactly that path makes the
    // destination follow the source again.
    if (page.clone_destination.empty() || page.clone_destination == page.last_suggested_destination) {
        page.clone_destination = suggestion;
        page.clone_name = name;
    }
    page.last_suggested_destination = suggestion;
}

bool is_acceptable_clone_depth(std::string_view depth) {
    if (depth.empty()) return true;
    // std::from_chars takes no "+", so one is dropped here: "+5" gives 5, while "+" and "++5" are
    // refused. "4294967296" passes the digit check but overflows 32 bits and fails in from_chars.
    if (depth.front() == '+') depth.remove_prefix(1);
    if (depth.empty()) return false;
    for (char c : depth)
        if (c < '0' || c > '9') return false;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(depth.data(), depth.data() + depth.size(), value);
    return error == std::errc() && end == depth.data() + depth.size() && value >= 1;
}

bool destination_has_files(const fs::path& destination) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(destination, ec);
    if (ec || !fs::is_directory(status)) return false;
    fs::directory_iterator it(destination, ec);
    return !ec && it != fs::directory_iterator();
}

fs::path form_path(std::string_view text) { return path_from_utf8(std::string(trim_whitespace(text))); }

CloneCheck check_clone_form(const NewTabPage& page) {
    CloneCheck check;
    const std::string_view source = trim_whitespace(page.clone_source);
    const fs::path destination = form_path(page.clone_destination);
    check.destination_has_files = destination_has_files(destination);
    check.source_is_option = source.starts_with('-');
    check.enabled = !source.empty() && !check.source_is_option && !check.destination_has_files &&
                    is_acceptable_clone_depth(trim_whitespace(page.clone_depth)) && destination.is_absolute();
    return check;
}

fs::path clone_working_folder(const fs::path& destination) {
    std::error_code ec;
    // Climbs towards the root: for /srv/a/b with only /srv present the result is /srv. A root is
    // its own parent, which ends the loop; a relative path ends by becoming empty.
    for (fs::path p = destination; !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(fs::status(p, ec))) return p;
        if (p == p.parent_path()) break;
    }
    return platform::temporary_folder().value_or(fs::path());
}

bool has_entry(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status);
}

bool is_repository_folder(const fs::path& path) {
    if (!path.is_absolute()) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
    for (fs::path p = path;; p = p.parent_path()) {
        // An entry of any kind counts, since linked worktrees and submodules have a ".git" file
        // instead of a folder.
        if (has_entry(p / ".git")) return true;
        if (p == p.parent_path() || p.empty()) return false;
    }
}

fs::path picker_start_folder(std::string_view field_text, const std::string& default_folder) {
    const fs::path start = field_text.empty() ? path_from_utf8(default_folder) : path_from_utf8(std::string(field_text));
    std::error_code ec;
    if (!start.empty() && fs::is_directory(fs::symlink_status(start, ec))) return start;
    return {};
}

}  // namespace quorvane
