#pragma once
#include <filesystem>

namespace quorvane::platform {

// Lexical normalisation by this platform's path rules, never touching the disk: repeated and
// trailing separators go, "." stays only as the first part of a relative path, ".." stays as it
// is. POSIX: "/" separates; Windows: "/" and "\" separate, the prefix (drive, share) is kept as
// written and the result is joined with "\".
std::filesystem::path normalize_path_lexically(const std::filesystem::path& path);

}  // namespace quorvane::platform
