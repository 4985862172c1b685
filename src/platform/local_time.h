#pragma once
#include <ctime>
#include <string>

namespace quorvane::platform {

// The time in the local time zone, formatted with strftime conventions ("%z" the UTC offset).
std::string format_local_time(std::time_t time, const char* format);

}  // namespace quorvane::platform
