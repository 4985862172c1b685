/*
 * Formats a time through localtime_r, which fills the caller's own structure, and strftime;
 * results must fit 128 bytes.
 */
#include "platform/local_time.h"

#include <time.h>

namespace quorvane::platform {

std::string format_local_time(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

}  // namespace quorvane::platform
