#pragma once
// The per-user folders the program reads and writes, as the operating system names them.
// On Linux: the XDG configuration, data and cache folders and the home folder; on Windows the known
// folders (roaming and local application data, the user profile).
#include <filesystem>
#include <optional>

namespace quorvane::platform {

// Roaming application data on Windows; $XDG_CONFIG_HOME, else ~/.config, elsewhere.
std::optional<std::filesystem::path> user_config_folder();
// Local application data on Windows; $XDG_DATA_HOME, else ~/.local/share, elsewhere.
std::optional<std::filesystem::path> local_app_data_folder();
// Local application data on Windows; $XDG_CACHE_HOME, else ~/.cache, elsewhere.
std::optional<std::filesystem::path> user_cache_folder();
// The user's profile (home) folder.
std::optional<std::filesystem::path> user_profile_folder();
// The value of an environment variable as a path, when the variable is set (even to empty).
std::optional<std::filesystem::path> environment_path(const char* name);
// The system's temporary folder; none when it cannot be found.
std::optional<std::filesystem::path> temporary_folder();

}  // namespace quorvane::platform
