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
    CoTaskMemFree(raw);
    return result;
}
}  // namespace

std::optional<std::filesystem::path> user_config_folder() { return known_folder(FOLDERID_RoamingAppData); }
std::optional<std::filesystem::path> local_app_data_folder() { return known_folder(FOLDERID_LocalAppData); }
std::optional<std::filesystem::path> user_profile_folder() { return known_folder(FOLDERID_Profile); }

std::optional<std::filesystem::path> environment_path(const char* name) {
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    if (!value) return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace quorvane::platform
