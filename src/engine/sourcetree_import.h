#pragma once
// Reads the repository lists another Git client keeps under the local application-data folder
// (its open tabs and its bookmarks), without ever writing them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The distinct absolute folders, in the order found, that hold a ".git" entry. Never fails: a
// missing or unreadable list, or a value that is no repository or not absolute, only makes the
// result shorter.
std::vector<std::filesystem::path> import_sourcetree_bookmarks();

// The same over the lists in `folder` (the client's own folder, holding both files).
std::vector<std::filesystem::path> read_sourcetree_lists(const std::filesystem::path& folder);

// A copy of `text` with every occurrence of `entity`, left to right without overlap, replaced.
std::string replace_entity(std::string_view text, std::string_view entity, std::string_view character);

}  // namespace quorvane
