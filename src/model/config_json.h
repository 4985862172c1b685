#pragma once
// The text of config.json: the reader's rules (a repeated key, a wrong type or a number out of
// range makes the whole file unreadable) and the exact layout the writer gives.
#include <string>
#include <string_view>

#include "base/result.h"
#include "model/config.h"

namespace quorvane {

// The reader's rules on the file's bytes, without the legacy migration; the error says why.
Result<Config> parse_config(std::string_view bytes);
// The file's exact text.
Result<std::string> format_config(const Config& config);

}  // namespace quorvane
