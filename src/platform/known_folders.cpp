/*
 * Asks the standard library for the temporary folder, turning an error or empty answer into none.
 */
#include "platform/known_folders.h"

#include <system_error>

namespace quorvane::platform {

std::optional<std::filesystem::path> temporary_folder() {
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    if (ec || folder.empty()) return std::nullopt;
    return folder;
}

}  // namespace quorvane::platform
