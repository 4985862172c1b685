// The records of "git status --porcelain -z".
#include "engine/status.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    for (const StatusEntry& entry : parse_status_records(text)) {
        fuzz::require(!entry.path.empty(), "every record names a path");
        // A longer path would mean that the parser added text of its own. For empty input no entry
        // could pass both checks.
        fuzz::require(entry.path.size() <= size, "a path is a piece of the input");
    }
    (void)strip_comment_lines(text);
    return 0;
}
