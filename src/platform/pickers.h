#pragma once
// Native file and folder choosers. Each blocks until the user answers: the chosen path, none when
// cancelled, an error (naming the program to install where the desktop's chooser is missing) when
// no chooser could be shown.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace quorvane::platform {

using Picked = Result<std::optional<std::filesystem::path>>;

Picked pick_folder(const std::filesystem::path& start_folder);

// One filter: its name and the extensions it accepts (without the dot).
Picked pick_open_file(const std::string& filter_name, const std::vector<std::string>& extensions);

Picked pick_save_file(const std::string& default_name);

}  // namespace quorvane::platform
