/*
 * Converts a time to local calendar fields and formats them into a 128-byte buffer; a longer
 * result comes back empty.
 */
#include "platform/local_time.h"

namespace quorvane::platform {

std::string format_local_time(std::time_t time, const char* format) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

}  // namespace quorvane::platform
