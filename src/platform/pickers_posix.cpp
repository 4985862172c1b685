/*
 * Shows file choosers by running zenity. Each pick function only builds the arguments; run_chooser
 * starts the program, waits for it and turns its exit code and output into a path, no choice or an
 * error.
 */
#include "platform/pickers.h"

#include "platform/launchers.h"
#include "platform/process.h"

namespace quorvane::platform {

namespace {

// Runs the desktop's chooser; its answer is the chosen path on one line.
Picked run_chooser(std::vector<std::string> arguments) {
    // Checked first so that a missing program gives its own message rather than a general start
    // error.
    if (!program_on_path("zenity")) return make_error(missing_program_message("zenity", "escolher pastas e arquivos"));
    ProcessSpec spec;
    spec.program = "zenity";
    spec.arguments = std::move(arguments);
    spec.stderr_mode = StdioMode::Null;
    auto output = run_process(spec);
    if (!output) return make_error("O seletor de arquivos (zenity) não pôde ser aberto: " + output.error());
    // Every non-zero exit code is taken as no choice.
    if (output->exit_code != 0) return std::optional<std::filesystem::path>{};
    std::string text = std::move(output->stdout_bytes);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The line end is not part of the path; if nothing else was printed, nothing was chosen.
    if (text.empty()) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>(std::filesystem::path(text));
}

}  // namespace

Picked pick_folder(const std::filesystem::path& start_folder) {
    std::vector<std::string> args = {"--file-selection", "--directory"};
    // Joining with "" adds a trailing slash, "/home/x" to "/home/x/", so the chooser opens inside
    // the folder instead of selecting it in its parent.
    if (!start_folder.empty()) args.push_back("--filename=" + (start_folder / "").string());
    return run_chooser(std::move(args));
}

Picked pick_open_file(const std::string& filter_name, const std::vector<std::string>& extensions) {
    std::string filter = filter_name + " |";
    // "Images" with png and jpg gives "Images | *.png *.jpg".
    for (const auto& ext : extensions) filter += " *." + ext;
    return run_chooser({"--file-selection", "--file-filter=" + filter});
}

Picked pick_save_file(const std::string& default_name) {
    return run_chooser({"--file-selection", "--save", "--confirm-overwrite", "--filename=" + default_name});
}

}  // namespace quorvane::platform
