// config.json: whatever the reader accepts, the writer writes, and the reader reads back equal.
#include <string>

#include "model/config_json.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto config = parse_config(fuzz::as_text(data, size));
    if (!config) return 0;
    auto written = format_config(*config);
    fuzz::require(written.ok(), "a configuration read is written");
    auto again = parse_config(*written);
    fuzz::require(again.ok(), "what was written is read");
    fuzz::require(*again == *config, "what was written is read back equal");
    auto rewritten = format_config(*again);
    fuzz::require(rewritten.ok() && *rewritten == *written, "the text is written the same the second time");
    return 0;
}
