#pragma once
// The rules of the bookmark list kept in Config: one bookmark per path, sorted by name.
#include <filesystem>

#include "model/config.h"

namespace quorvane {

// Adds a root bookmark named after the folder unless one with an equal path exists, then sorts
// the list by lower-cased name (base/text's to_lower; stable).
void add_bookmark(Config& config, const std::filesystem::path& path);

}  // namespace quorvane
