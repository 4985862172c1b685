#pragma once
// Native file and folder choosers. Each blocks until the user answers; none = cancelled (or no
// chooser could be shown).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::platform {

std::optional<std::filesystem::path> pick_folder(const std::filesystem::path& start_folder);

// One filter: its name and the extensions it accepts (without the dot).
std::optional<std::filesystem::path> pick_open_file(const std::string& filter_name,
                                                    const std::vector<std::string>& extensions);

std::optional<std::filesystem::path> pick_save_file(const std::string& default_name);

}  // namespace quorvane::platform
