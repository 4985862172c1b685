/*
 * Starts Windows programs for opening folders, terminals and web addresses, and answers questions
 * about files that could be run. Each launcher builds one complete command line, with paths and
 * addresses in quotes, and hands it to start_line, which starts the process and keeps no hold on
 * it. Success therefore means that the process was created, not that it did its work.
 */
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "base/paths.h"
#include "platform/known_folders.h"
#include "platform/launchers.h"
#include "platform/process.h"

namespace quorvane::platform {

namespace {

namespace fs = std::filesystem;

// Asks for the needed length first, then converts. The explicit text size keeps a terminating zero
// out of the result.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// fs::path keeps the separators it was given, so "C:/work/a" becomes "C:\work\a" for Explorer.
std::wstring backslashed(const fs::path& path) {
    std::wstring text = path.wstring();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return text;
}

// Starts `line` as it is (no quoting added) and lets the process go.
Result<void> start_line(std::wstring line, const fs::path& folder = {}, DWORD flags = 0) {
    // `line` is taken by value because CreateProcessW may write into its command-line buffer. With
    // no application name given, the program is the first word of the line.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring where = folder.wstring();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        where.empty() ? nullptr : where.c_str(), &startup, &info))
        return make_error(describe_os_error(static_cast<int>(GetLastError())));
    // Closing the handles does not end the child; keeping them would leak two for each launch.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return {};
}

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::optional<fs::path> find_git_bash() {
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        auto base = environment_path(variable);
        if (!base) continue;
        for (const char* sub : {"Git/git-bash.exe", "Programs/Git/git-bash.exe"}) {
            // The error_code form makes an unreadable or absent folder count as no match instead
            // of throwing.
            std::error_code ec;
            const fs::path candidate = *base / sub;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<void> open_in_file_manager(const fs::path& path) {
    return start_line(L"explorer.exe " + quoted(backslashed(path)));
}

Result<void> reveal_in_file_manager(const fs::path& path) {
    // Explorer reads "/select," and the quoted path as one argument; a Windows path holds no quote.
    return start_line(L"explorer.exe /select," + quoted(backslashed(path)));
}

Result<void> open_terminal_in(const fs::path& folder) {
    // The path needs quotes because a folder such as "Program Files" holds a space. cmd.exe is
    // used only when no Git Bash is found, not when starting it fails.
    if (auto bash = find_git_bash()) return start_line(quoted(bash->wstring()), folder);
    return start_line(L"cmd.exe", folder, CREATE_NEW_CONSOLE);
}

Result<void> open_url(std::string_view address) {
    if (!is_web_address(address)) return make_error("endereço não suportado");
    // A quote inside the address would end the quoted argument early.
    if (address.find('"') != std::string_view::npos) return make_error("endereço não suportado");
    return start_line(L"rundll32.exe url.dll,FileProtocolHandler " + quoted(widen(address)));
}

bool program_on_path(std::string_view name) {
    if (name.empty()) return false;
    // The search the launchers start with: PATH only, not the current folder first.
    auto found = find_program(widen(name));
    if (!found) return false;
    // find_program returns a name with a separator as it is, so existence is checked here, and a
    // folder does not count.
    DWORD attributes = GetFileAttributesW(found->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool could_run_when_opened(const fs::path& path) {
    std::wstring extension = path.extension().wstring();
    // Extensions are compared in lower case: "Setup.EXE" gives ".exe" and matches.
    for (auto& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    for (const wchar_t* risky : {L".exe", L".com", L".bat", L".cmd", L".ps1", L".vbs", L".vbe", L".js", L".jse",
                                 L".wsf", L".wsh", L".msi", L".scr", L".lnk", L".pif", L".hta", L".cpl", L".url"})
        if (extension == risky) return true;
    return false;
}

}  // namespace quorvane::platform
