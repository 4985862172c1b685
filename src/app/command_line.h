#pragma once
// The program's command line: repository folders and the --view, --dialog and --screenshot options.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/view_mode.h"

namespace quorvane {

struct CommandLine {
    std::vector<std::filesystem::path> repo_paths;  // made absolute, in command-line order
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::string> dialog;  // kept as written; checked later
    std::optional<ViewMode> view;       // none: the tab keeps its own
};

// The message to print when the command line is malformed.
struct CommandLineError {
    std::string message;
};

// Reads the arguments after the program name. Raw bytes: an argument that is not valid UTF-8 is
// never taken as an option.
std::variant<CommandLine, CommandLineError> parse_command_line(const std::vector<std::string>& args);

// The folder made absolute against the current folder, "." and ".." resolved as text, nothing on
// disk touched; an argument that cannot be made absolute (the empty one) is kept as it is.
std::filesystem::path make_absolute_lexically(const std::string& arg);

}  // namespace quorvane
