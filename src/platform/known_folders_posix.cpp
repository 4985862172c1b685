/*
 * Finds the user's folders from the XDG variables, falling back to fixed places under the home
 * folder. The home folder comes from HOME or else from the password database. When both fail, a
 * folder with no variable of its own is none.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {
// An absolute path from an environment variable; XDG ignores relative values.
std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    // Set but empty counts as unset. With XDG_CONFIG_HOME="conf" and HOME="/home/u" the result is
    // /home/u/.config.
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> home_folder() {
    if (auto home = absolute_from_env("HOME")) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still returns 0, with found left null, so both are checked. The
    // entry's strings lie in buffer and must be copied before it goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}
}  // namespace

std::optional<std::filesystem::path> user_config_folder() {
    if (auto folder = absolute_from_env("XDG_CONFIG_HOME")) return folder;
    if (auto home = home_folder()) return *home / ".config";
    return std::nullopt;
}

std::optional<std::filesystem::path> local_app_data_folder() {
    if (auto folder = absolute_from_env("XDG_DATA_HOME")) return folder;
    if (auto home = home_folder()) return *home / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> user_cache_folder() {
    if (auto folder = absolute_from_env("XDG_CACHE_HOME")) return folder;
    if (auto home = home_folder()) return *home / ".cache";
    return std::nullopt;
}

std::optional<std::filesystem::path> user_profile_folder() { return home_folder(); }

// Unlike absolute_from_env, this keeps empty and relative values.
std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace quorvane::platform
