/*
 * Asks the Windows shell for the user's folders and reads environment variables through the Win32
 * interface. The cache shares the local application data folder.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <string>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quorvane::platform {

namespace {
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::optional<std::filesystem::path> result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw)) && raw) result = std::filesystem::path(raw);
    // The buffer is the caller's to free, even after a failure; null is accepted.
    CoTaskMemFree(raw);
    return result;
}
}  // namespace

std::optional<std::filesystem::path> user_config_folder() { return known_folder(FOLDERID_RoamingAppData); }
std::optional<std::filesystem::path> local_app_data_folder() { return known_folder(FOLDERID_LocalAppData); }
std::optional<std::filesystem::path> user_cache_folder() { return local_app_data_folder(); }
std::optional<std::filesystem::path> user_profile_folder() { return known_folder(FOLDERID_Profile); }

std::optional<std::filesystem::path> environment_path(const char* name) {
    // The process's own environment, as children inherit it; the C runtime's copy cannot hold an
    // empty value.
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    // A size of 0 can mean an empty value or an error, and success need not reset the last error,
    // so it is cleared first.
    SetLastError(0);
    DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::filesystem::path();
    }
    std::wstring value(size, L'\0');
    // The first size counts the closing null, the second result does not: "C:\a" gives 5, then 4,
    // and the resize drops the null.
    value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
    return std::filesystem::path(value);
}

}  // namespace quorvane::platform
