/*
 * Formats a local time with strftime after replacing each "%z" in the format by a numeric offset
 * computed here.
 */
#include "platform/local_time.h"

#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace quorvane::platform {

std::string format_local_time(std::time_t time, const char* format) {
    std::tm local{};
    localtime_s(&local, &time);
    // The runtime's strftime writes the zone's name for "%z"; the offset is put in by hand.
    std::tm as_utc = local;
    // Reading the local fields as UTC shows the offset: three hours behind gives -10800 / 60 =
    // -180 minutes, written "-0300".
    long offset = static_cast<long>(_mkgmtime(&as_utc) - time) / 60;
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02ld%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    std::string pattern;
    for (const char* at = format; *at; ++at) {
        if (at[0] == '%' && at[1] == 'z') {
            pattern += zone;
            ++at;
        } else if (at[0] == '%' && at[1]) {
            // Both characters are copied together, so in "%%z" the second "%" does not start a
            // "%z".
            pattern += at[0];
            pattern += *++at;
        } else {
            pattern += *at;
        }
    }
    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, pattern.c_str(), &local);
    return std::string(buffer, length);
}

}  // namespace quorvane::platform
