#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvane {

// A path as its native text: a long list of them is cheap to keep, copy and look up.
using PathText = std::filesystem::path::string_type;

// A path kept as its native text alone, made from whatever makes a path: a path object keeps a
// copy of each of its components as well, which a list of a hundred thousand feels.
class StoredPath {
public:
    StoredPath() = default;
    StoredPath(PathText text) : text_(std::move(text)) {}
    template <class Source>
        requires(!std::is_same_v<Source, PathText> && std::is_constructible_v<std::filesystem::path, const Source&>)
    StoredPath(const Source& source) : text_(std::filesystem::path(source).native()) {}

    const PathText& native() const { return text_; }
    std::filesystem::path to_path() const { return std::filesystem::path(text_); }

    bool operator==(const StoredPath&) const = default;

private:
    PathText text_;
};

// Lexical normalisation by this platform's path rules, never touching the disk: repeated and
// trailing separators go, "." stays only as the first part of a relative path, ".." stays as it
// is. POSIX: "/" separates; Windows: "/" and "\" separate, the prefix (drive, share) is kept as
// written and the result is joined with "\".
std::filesystem::path normalize_path_lexically(const std::filesystem::path& path);

// The path's bytes: the native bytes on POSIX, UTF-8 on Windows; none when not convertible.
std::optional<std::string> path_bytes(const std::filesystem::path& path);
// The same when they are valid UTF-8, else none.
std::optional<std::string> path_utf8(const std::filesystem::path& path);
// The path as UTF-8 text with invalid bytes replaced.
std::string path_lossy_text(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);
// The same as the path's native text, without making a path.
PathText path_text_from_utf8(std::string text);
// path_utf8 and path_lossy_text of a path kept as its native text.
std::optional<std::string> path_text_utf8(const PathText& text);
std::string path_text_lossy(const PathText& text);

// Component-wise path equality: "/" and "\" both separate, repeated and trailing separators and
// "." are ignored, ".." is kept, drive letters compare without case; no disk access.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);
// The same for a path kept as its text, without making a path of it.
bool paths_equal(const PathText& a, const std::filesystem::path& b);
bool paths_equal(const PathText& a, const PathText& b);
// A text that any two paths paths_equal takes as equal share (others may share it too): the
// path's characters without separators and dots, ASCII letters in lower case.
std::string path_identity_text(const PathText& path);
// The path's last component as text, else the whole path (a root, or one ending in "..").
std::string path_display_name(const std::filesystem::path& path);

}  // namespace quorvane
