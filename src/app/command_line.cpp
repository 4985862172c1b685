/*
 * Turns the arguments into a CommandLine or a single error message in one pass from left to right,
 * where a later option replaces an earlier one of the same name and anything not recognised as an
 * option is taken as a repository folder.
 */
#include "app/command_line.h"

#include <system_error>

#include "base/text.h"

namespace quorvane {

std::filesystem::path make_absolute_lexically(const std::string& arg) {
    if (arg.empty()) return {};
    std::error_code ec;
    std::filesystem::path path(arg);
    if (path.is_relative()) {
        auto here = std::filesystem::current_path(ec);
        // The relative path is returned unchanged when the current folder cannot be read.
        if (ec) return path;
        path = here / path;
    }
    return path.lexically_normal();
}

std::variant<CommandLine, CommandLineError> parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool text = is_valid_utf8(arg);
        const bool has_next = i + 1 < args.size();
        if (text && arg == "--screenshot") {
            if (!has_next) return CommandLineError{"--screenshot precisa de um arquivo .png"};
            // The increment consumes the value, so the loop does not read it again as a folder.
            // The file name may be any bytes, unlike the dialog name.
            line.screenshot = std::filesystem::path(args[++i]);
        } else if (text && arg == "--dialog") {
            if (!has_next || !is_valid_utf8(args[i + 1])) return CommandLineError{"--dialog precisa de um nome"};
            line.dialog = args[++i];
        } else if (text && arg == "--view") {
            // A missing value and an unknown one both end in the same error.
            const std::string* value = has_next ? &args[i + 1] : nullptr;
            if (value && *value == "status") {
                line.view = ViewMode::Status;
            } else if (value && *value == "history") {
                line.view = ViewMode::History;
            } else if (value && *value == "search") {
                line.view = ViewMode::Search;
            } else {
                return CommandLineError{"--view aceita status, history ou search"};
            }
            ++i;
        } else {
            line.repo_paths.push_back(make_absolute_lexically(arg));
        }
    }
    return line;
}

}  // namespace quorvane
