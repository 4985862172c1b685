// config.json: whatever the reader accepts is strict JSON, the writer writes it, and the reader
// reads that back equal.
#include <string>

#include <nlohmann/json.hpp>

#include "model/config_json.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    auto config = parse_config(text);
    if (!config) return 0;
    // The JSON library alone skips a byte-order mark and ends its input at a NUL byte.
    fuzz::require(text.substr(0, 3) != "\xEF\xBB\xBF", "a byte-order mark is refused");
    fuzz::require(text.find('\0') == std::string_view::npos, "a NUL byte is refused");
    fuzz::require(nlohmann::json::accept(text), "what the reader takes is JSON");

    auto written = format_config(*config);
    fuzz::require(written.ok(), "a configuration read is written");
    auto again = parse_config(*written);
    fuzz::require(again.ok(), "what was written is read");
    fuzz::require(*again == *config, "what was written is read back equal");
    auto rewritten = format_config(*again);
    fuzz::require(rewritten.ok() && *rewritten == *written, "the text is written the same the second time");
    return 0;
}
