// The child program of the Windows process tests. The first argument picks what it does:
//   exit N            ends with exit code N
//   args A...         writes every argument as [A]
//   upper             copies its input to its output in capitals
//   flood N           writes N lines to the output and N to the error, interleaved
//   where             writes the full name of its own file
//   folder NAME...    writes its current folder, then NAME=value (or NAME unset) per name
//   read-exit N       reads one line of input, then ends with exit code N
//   spawn-wait        starts a copy of itself that waits 30 s and then writes "alive" to the
//                     same output, writes "started" and waits for it
//   sleep S           waits S seconds
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>

namespace {

void write_out(HANDLE to, const std::string& text) {
    DWORD written = 0;
    WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string narrow(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring own_file() {
    wchar_t name[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    return std::wstring(name, length);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"exit" && argc > 2) return _wtoi(argv[2]);
    if (mode == L"args") {
        for (int i = 2; i < argc; ++i) write_out(out, "[" + narrow(argv[i]) + "]");
        return 0;
    }
    if (mode == L"upper") {
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        char buffer[65536];
        DWORD got = 0;
        while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            for (DWORD i = 0; i < got; ++i)
                if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
            write_out(out, std::string(buffer, got));
        }
        return 0;
    }
    if (mode == L"flood" && argc > 2) {
        const int lines = _wtoi(argv[2]);
        for (int i = 0; i < lines; ++i) {
            write_out(out, std::string(78, 'o') + "\n");
            write_out(err, std::string(79, 'e') + "\n");
        }
        return 0;
    }
    if (mode == L"where") {
        write_out(out, narrow(own_file().c_str()));
        return 0;
    }
    if (mode == L"folder") {
        wchar_t folder[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, folder);
        std::string text = narrow(folder) + "\n";
        for (int i = 2; i < argc; ++i) {
            const wchar_t* value = _wgetenv(argv[i]);
            text += narrow(argv[i]) + (value ? "=" + narrow(value) : std::string(" unset")) + "\n";
        }
        write_out(out, text);
        return 0;
    }
    if (mode == L"read-exit" && argc > 2) {
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        char c = 0;
        DWORD got = 0;
        while (ReadFile(in, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
        }
        return _wtoi(argv[2]);
    }
    if (mode == L"sleep" && argc > 2) {
        Sleep(static_cast<DWORD>(_wtoi(argv[2])) * 1000);
        write_out(out, "alive\n");
        return 0;
    }
    if (mode == L"spawn-wait") {
        std::wstring line = L"\"" + own_file() + L"\" sleep 30";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
            return 100;
        write_out(out, "started\n");
        WaitForSingleObject(info.hProcess, INFINITE);
        return 0;
    }
    write_out(err, "unknown mode\n");
    return 99;
}
