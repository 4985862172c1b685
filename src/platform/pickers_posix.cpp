#include "platform/pickers.h"

#include "platform/process.h"

namespace quorvane::platform {

namespace {

// Runs the desktop's chooser; its answer is the chosen path on one line.
std::optional<std::filesystem::path> run_chooser(std::vector<std::string> arguments) {
    ProcessSpec spec;
    spec.program = "zenity";
    spec.arguments = std::move(arguments);
    spec.stderr_mode = StdioMode::Null;
    auto output = run_process(spec);
    if (!output || output->exit_code != 0) return std::nullopt;
    std::string text = std::move(output->stdout_bytes);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return std::nullopt;
    return std::filesystem::path(text);
}

}  // namespace

std::optional<std::filesystem::path> pick_folder(const std::filesystem::path& start_folder) {
    std::vector<std::string> args = {"--file-selection", "--directory"};
    if (!start_folder.empty()) args.push_back("--filename=" + (start_folder / "").string());
    return run_chooser(std::move(args));
}

std::optional<std::filesystem::path> pick_open_file(const std::string& filter_name,
                                                    const std::vector<std::string>& extensions) {
    std::string filter = filter_name + " |";
    for (const auto& ext : extensions) filter += " *." + ext;
    return run_chooser({"--file-selection", "--file-filter=" + filter});
}

std::optional<std::filesystem::path> pick_save_file(const std::string& default_name) {
    return run_chooser({"--file-selection", "--save", "--confirm-overwrite", "--filename=" + default_name});
}

}  // namespace quorvane::platform
