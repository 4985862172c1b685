#pragma once
// Whole-file reads and writes that report the system's error, and writes that reach the disk
// before they return (so that a rename after them never exposes a half-written file). Every file
// the program opens is kept from the child processes it starts.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace quorvane::platform {

// "{message} (os error {code})": the message in Portuguese for the errors a person meets.
std::string os_error_text(const std::error_code& error);
std::string os_error_text(int errno_value);

// The whole file as bytes; a folder in place of the file is an error.
Result<std::string> read_file(const std::filesystem::path& path);

enum class WriteMode { Replace, CreateNew };

// Writes the bytes (Replace: creating or truncating; CreateNew: failing when the name exists)
// and flushes them to the disk before returning.
Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes,
                               WriteMode mode = WriteMode::Replace);

// Writes the bytes, creating or truncating the file, without waiting for the disk.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

// Adds the bytes at the end of the file, creating it when missing; what is there stays as it is.
// No bytes: only makes sure the file exists.
Result<void> append_file(const std::filesystem::path& path, std::string_view bytes);

// Flushes a folder's entries (names just renamed or linked) to the disk; best effort.
void sync_folder(const std::filesystem::path& folder);

// A C stream, for libraries that read or write through one (the PNG codec).
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

enum class OpenMode { Read, Replace, Append };

// Opens the file in binary mode: Read, Replace (creating or truncating) or Append (creating).
Result<OwnedFile> open_file(const std::filesystem::path& path, OpenMode mode);

}  // namespace quorvane::platform
