/*
 * Starts desktop helpers for folders, files, terminals and web addresses. Most launchers check the
 * search path first, so a missing helper gives a message naming it, and then spawn the program
 * without waiting. Showing an item in its folder is the exception: it waits for a D-Bus call,
 * because the answer decides whether to open the folder instead.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "platform/launchers.h"
#include "platform/process.h"

namespace quorvane::platform {

namespace {

namespace fs = std::filesystem;

// An empty folder leaves the working folder unset in the spec.
Result<void> spawn(std::string program, std::vector<std::string> arguments, fs::path folder = {}) {
    ProcessSpec spec;
    spec.program = std::move(program);
    spec.arguments = std::move(arguments);
    spec.working_folder = std::move(folder);
    return spawn_detached(std::move(spec));
}

// "file://" and the absolute path with every byte outside the unreserved set and "/" escaped,
// so that the address is safe inside the quoted text of a D-Bus call.
std::string file_uri(const fs::path& path) {
    // A quote in a file name would end the quoted text early; as %27 it cannot.
    return "file://" + percent_encode(fs::absolute(path).lexically_normal().native(), "-._~/");
}

// xdg-open, or why it cannot be used.
Result<void> desktop_open(std::string argument) {
    if (!program_on_path("xdg-open"))
        return make_error(missing_program_message("xdg-open (pacote xdg-utils)", "abrir pastas, arquivos e endereços da web"));
    return spawn("xdg-open", {std::move(argument)});
}

bool is_executable_file(const std::string& path) {
    struct stat info {};
    // Folders usually carry execute permission too, so the regular-file test is needed. stat
    // follows links, so a link to a program counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool program_on_path(std::string_view name) {
    if (name.empty()) return false;
    // A name with a slash is a path of its own and is not looked up in the search path.
    if (name.find('/') != std::string_view::npos) return is_executable_file(std::string(name));
    const char* path = std::getenv("PATH");
    // An unset search path is the system's default one.
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry count: for "/bin:" the second round starts at 5, the length,
    // and tries the current folder. After the last entry start is one past the length and the loop
    // ends.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";  // an empty entry is the current folder
        if (is_executable_file(folder + "/" + std::string(name))) return true;
        start = end + 1;
    }
    return false;
}

Result<void> open_in_file_manager(const fs::path& path) { return desktop_open(path.native()); }

Result<void> reveal_in_file_manager(const fs::path& path) {
    // The desktop's file-manager interface selects the item; without one, the folder opens.
    ProcessSpec call;
    // The call's own timeout of 3 seconds keeps an unresponsive file manager from holding up the
    // caller for long.
    call.program = "gdbus";
    call.arguments = {"call",          "--session",
                      "--timeout",     "3",
                      "--dest",        "org.freedesktop.FileManager1",
                      "--object-path", "/org/freedesktop/FileManager1",
                      "--method",      "org.freedesktop.FileManager1.ShowItems",
                      "['" + file_uri(path) + "']", ""};
    call.stdout_mode = StdioMode::Null;
    call.stderr_mode = StdioMode::Null;
    auto shown = run_process(call);
    // Both a gdbus that could not run and a call that failed go on to the fallback.
    if (shown && shown->exit_code == 0) return {};
    // Made absolute first, since a bare "notes.txt" has no parent; from /tmp it gives /tmp.
    fs::path folder = fs::absolute(path).lexically_normal().parent_path();
    return open_in_file_manager(folder.empty() ? path : folder);
}

Result<void> open_terminal_in(const fs::path& folder) {
    std::vector<std::string> candidates;
    // The user's choice is tried first. The whole value is taken as one program name, not split
    // into arguments.
    if (const char* chosen = std::getenv("TERMINAL"); chosen && *chosen) candidates.emplace_back(chosen);
    for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal",
                             "lxterminal", "alacritty", "kitty", "foot", "xterm"})
        candidates.emplace_back(name);
    // Stays the answer when no candidate is installed.
    Result<void> last = make_error(kNoTerminalMessage);
    for (const auto& program : candidates) {
        if (!program_on_path(program)) continue;
        // A terminal that is found but does not start leaves its error here and the next is tried,
        // so the last such error is returned.
        last = spawn(program, {}, folder);
        if (last) return last;
    }
    return last;
}

Result<void> open_url(std::string_view address) {
    // Checked before the helper runs, because xdg-open also accepts local files and other schemes.
    if (!is_web_address(address)) return make_error("endereço não suportado");
    return desktop_open(std::string(address));
}

bool could_run_when_opened(const fs::path& path) {
    struct stat info {};
    // A path that cannot be examined, or is not a regular file, counts as not runnable.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // An execute bit for anyone is enough, even if this user could not run the file;
    // is_executable_file asks about this user instead.
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    // A desktop entry names a program to start.
    return path.extension() == ".desktop";
}

}  // namespace quorvane::platform
