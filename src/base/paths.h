#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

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

// Component-wise path equality: "/" and "\" both separate, repeated and trailing separators and
// "." are ignored, ".." is kept, drive letters compare without case; no disk access.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);
// The path's last component as text, else the whole path (a root, or one ending in "..").
std::string path_display_name(const std::filesystem::path& path);

}  // namespace quorvane
