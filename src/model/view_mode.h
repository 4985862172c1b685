#pragma once
#include <cstdint>

namespace quorvane {

// The view a repository tab shows.
enum class ViewMode : std::uint8_t { Status = 0, History = 1, Search = 2 };

}  // namespace quorvane
