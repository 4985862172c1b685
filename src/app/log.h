#pragma once
// The operation log: one text per finished job, oldest first, kept in memory only.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/job.h"

namespace quorvane {

inline constexpr std::size_t kOperationLogLimit = 50;

// "{time}  {title} (concluído|não deu certo)", one "  git ..." line per command, then the output
// without its trailing white space; credentials masked.
std::string format_log_entry(const std::string& time_text, const GitJob& job);

// Appends and drops the oldest entries beyond the limit.
void append_log_entry(std::vector<std::string>& log, std::string entry);

// The local time now as "%H:%M:%S".
std::string local_time_of_day();

}  // namespace quorvane
