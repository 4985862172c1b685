#pragma once
// Hands folders, files, terminals and web addresses to the desktop. Every program is started
// with an argument vector (never through a shell), is not waited for and leaves no zombie. Each
// launcher fails with a message naming the program to install when the desktop's helper is not
// on the search path, else only with the system's reason for a program that could not start.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorvane::platform {

// A folder in the file manager, a file with its default program.
Result<void> open_in_file_manager(const std::filesystem::path& path);
// The containing folder in the file manager with the item selected (the folder itself where the
// file manager cannot select).
Result<void> reveal_in_file_manager(const std::filesystem::path& path);
// A terminal whose working folder is `folder`.
Result<void> open_terminal_in(const std::filesystem::path& folder);
// An "https://" or "http://" address (exactly these lower-case prefixes) in the default browser;
// anything else fails with "endereço não suportado" and starts nothing.
Result<void> open_url(std::string_view address);

// Whether opening the file with its default program could run it (an executable file, a
// desktop entry, a script): such a file is shown in its folder instead.
bool could_run_when_opened(const std::filesystem::path& path);

// The address's scheme check of open_url.
bool is_web_address(std::string_view address);

// Whether a program of that name can be started: a path to an executable file, or a name found
// as one in a folder of the search path.
bool program_on_path(std::string_view name);

// "O programa {program} não está instalado; instale-o para {purpose}."
std::string missing_program_message(std::string_view program, std::string_view purpose);
// What open_terminal_in says when no terminal program is installed.
extern const char* const kNoTerminalMessage;

}  // namespace quorvane::platform
