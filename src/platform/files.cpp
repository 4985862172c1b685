#include "platform/files.h"

#include <fmt/format.h>

namespace quorvane::platform {

std::string os_error_text(const std::error_code& error) {
    return fmt::format("{} (os error {})", error.message(), error.value());
}

std::string os_error_text(int errno_value) { return os_error_text(std::error_code(errno_value, std::generic_category())); }

}  // namespace quorvane::platform
