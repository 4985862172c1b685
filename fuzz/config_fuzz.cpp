// config.json: whatever the reader accepts, the writer writes, and the reader reads back equal.
// The document reader accepts exactly the texts a second, independent JSON reader accepts.
#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "model/config_json.h"
#include "model/json_document.h"
#include "fuzz.h"

using namespace quorvane;

namespace {

// Whether some number of the value is too large for a double; the other reader refuses those.
bool holds_infinite_number(const JsonValue& value) {
    if (value.is_number()) {
        const std::string text(value.number());
        return !std::isfinite(std::strtod(text.c_str(), nullptr));
    }
    for (const auto item : value)
        if (holds_infinite_number(item.value)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    auto document = JsonDocument::parse(text, 512);
    // The other reader skips a byte-order mark and ends its input at a NUL byte; this one refuses
    // both, as a configuration file has neither.
    const bool bom = text.substr(0, 3) == "\xEF\xBB\xBF";
    const bool nul = text.find('\0') != std::string_view::npos;
    const bool deep = !document && document.error().find("nesting too deep") != std::string::npos;
    if (!bom && !nul && !deep) {
        const bool accepted = nlohmann::json::accept(text);
        if (document)
            fuzz::require(accepted || holds_infinite_number(document->root()), "what the reader takes is JSON");
        else
            fuzz::require(!accepted, "JSON is taken");
    }

    auto config = parse_config(text);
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
