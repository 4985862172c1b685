/*
 * Reads and writes whole files through Win32 handles, with the same functions as the POSIX side.
 * Each writer picks its access and creation mode, hands the handle to write_all and closes it
 * itself, whether or not the writing succeeded. Failures are read with GetLastError straight after
 * the failing call, before another call can replace the code.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>

#include <windows.h>

namespace quorvane::platform {

namespace {

// Must run directly after the failed call. The system category makes os_error_text treat the
// number as a Windows code, not as errno.
Error last_error() {
    return make_error(os_error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category())));
}

// Writes every byte to an open handle.
Result<void> write_all(HANDLE file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit length, so large data goes out in pieces of at most 1 GiB; 2.5
        // GiB takes at least three calls.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return last_error();
        done += written;
    }
    return {};
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) {
    std::error_code ec;
    // CreateFileW would refuse a folder with a plain access error; asking first gives the same
    // message as on POSIX. If the question itself fails, the open below reports the reason.
    if (std::filesystem::is_directory(path, ec)) return make_error(os_error_text(std::make_error_code(std::errc::is_a_directory)));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    std::string bytes;
    LARGE_INTEGER size{};
    // The size just saves reallocations; the loop reads to the real end even if the file grows or
    // the size is unknown.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            // Taken before CloseHandle, which may change the last error.
            auto error = last_error();
            CloseHandle(file);
            return error;
        }
        // A successful read of 0 bytes is the end of the file.
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

// Handles made here are never inheritable (no security attributes), so children do not get them.
// They share the file as POSIX does: a stream still open on it does not stop a write.
Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes, WriteMode mode) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              mode == WriteMode::CreateNew ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    auto written = write_all(file, bytes);
    // The flush is tried after a complete write, and its failure becomes the result.
    if (written && !FlushFileBuffers(file)) written = last_error();
    CloseHandle(file);
    return written;
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    auto written = write_all(file, bytes);
    // A failed close is reported when the writing went well; otherwise the earlier error is the
    // one to keep.
    if (!CloseHandle(file) && written) return last_error();
    return written;
}

Result<void> append_file(const std::filesystem::path& path, std::string_view bytes) {
    // Append access without general write access makes the system put each write at the current
    // end of the file. OPEN_ALWAYS creates a missing file and leaves an existing one's content
    // alone.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    auto written = write_all(file, bytes);
    if (!CloseHandle(file) && written) return last_error();
    return written;
}

// Does nothing here, so shared code can call it on both systems.
void sync_folder(const std::filesystem::path&) {}

Result<OwnedFile> open_file(const std::filesystem::path& path, OpenMode mode) {
    // "N": the runtime's handle is not inherited by child processes.
    const wchar_t* how = mode == OpenMode::Read ? L"rbN" : mode == OpenMode::Replace ? L"wbN" : L"abN";
    // Cleared so that an old errno is not taken for this failure; EIO is used if the runtime sets
    // none.
    errno = 0;
    std::FILE* file = _wfopen(path.c_str(), how);
    if (!file) return make_error(os_error_text(errno ? errno : EIO));
    return OwnedFile(file);
}

}  // namespace quorvane::platform
