// The program's command line: the input split at zero bytes into arguments.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    std::vector<std::string> args;
    std::size_t start = 0;
    // With <=, a trailing zero byte still yields a last empty argument: "a\0" gives "a" and "".
    // Input past 64 arguments is dropped.
    while (start <= text.size() && args.size() < 64) {
        std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos) end = text.size();
        args.emplace_back(text.substr(start, end - start));
        // After the last piece this is size + 1, which ends the loop.
        start = end + 1;
    }
    (void)parse_command_line(args);
    // Runs whatever the parser returned; results are discarded, so only a crash counts.
    for (const auto& arg : args) (void)make_absolute_lexically(arg);
    return 0;
}
