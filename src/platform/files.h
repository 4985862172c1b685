#pragma once
// Whole-file reads and writes that report the system's error, and writes that reach the disk
// before they return (so that a rename after them never exposes a half-written file).
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace quorvane::platform {

// "{system message} (os error {code})".
std::string os_error_text(const std::error_code& error);
std::string os_error_text(int errno_value);

// The whole file as bytes; a folder in place of the file is an error.
Result<std::string> read_file(const std::filesystem::path& path);

enum class WriteMode { Replace, CreateNew };

// Writes the bytes (Replace: creating or truncating; CreateNew: failing when the name exists)
// and flushes them to the disk before returning.
Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes,
                               WriteMode mode = WriteMode::Replace);

// Flushes a folder's entries (names just renamed or linked) to the disk; best effort.
void sync_folder(const std::filesystem::path& folder);

}  // namespace quorvane::platform
