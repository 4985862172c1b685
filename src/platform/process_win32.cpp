/*
 * Starts Windows child processes, feeds and drains their standard streams through pipes, and ends
 * them through a job object. Process::start finds the program, builds the command line,
 * environment and child handles, then creates the process suspended, tries to put it in a job and
 * resumes it. run_process sits on top: it takes the three pipe ends from the child, serves them at
 * the same time and then collects the exit code. Handles are kept as integers, with -1 for none.
 */
#include "platform/process.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <thread>

#include <windows.h>

namespace quorvane::platform {

// The system allocates the message, so it is freed here with LocalFree. When there is no text for
// a code, only the suffix remains.
std::string describe_os_error(int code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                                  nullptr);
    std::string text;
    if (length && buffer) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        text.resize(bytes);
        WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), bytes, nullptr, nullptr);
        LocalFree(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    }
    return text + " (os error " + std::to_string(code) + ")";
}

namespace {

Error os_error(int code) { return make_error(describe_os_error(code)); }

// The length is passed along because a string_view need not end in a null. Empty text returns
// early, since MultiByteToWideChar fails for a length of zero.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Quotes one argument the way the C runtime splits a command line.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    // An argument with nothing to split on goes in bare, its backslashes unchanged, as they are
    // special only before a quote. An empty one must be quoted or it would vanish from the child's
    // arguments.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Before a quote, n backslashes become 2n + 1: the pairs are read back as n backslashes
        // and the odd one escapes the quote. One backslash and a quote thus give three backslashes
        // and the quote.
        if (arg[i] == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        line += arg[i];
    }
    line += L'"';
}

// A colon counts too, so a drive-relative name such as C:tool is taken as a path and not looked up
// in PATH.
bool has_separator(const std::wstring& name) { return name.find_first_of(L"\\/:") != std::wstring::npos; }

}  // namespace

// The program's file, as the POSIX search finds it: a name with a separator as it is, else the
// first match in the folders of PATH (never the current folder first, which the system's own
// search would try). A name without an extension gets ".exe".
std::optional<std::wstring> find_program(const std::wstring& program) {
    std::wstring name = program;
    const auto last_part = name.find_last_of(L"\\/");
    // The dot is looked for from the last separator on, so one in a folder's name is not an
    // extension: bin.v2\tool becomes bin.v2\tool.exe.
    if (name.find(L'.', last_part == std::wstring::npos ? 0 : last_part) == std::wstring::npos) name += L".exe";
    auto is_file = [](const std::wstring& path) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    // A path to an existing file is used as given, even without an extension. Otherwise the
    // completed name goes back unchecked, and CreateProcessW reports a missing file.
    if (has_separator(program)) return is_file(program) ? program : name;
    // The first call gives the size with the terminating null, the second the length without it,
    // so the resize drops the null. An unset PATH gives an empty string.
    DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = path.substr(start, end - start);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        // An empty entry, as between the semicolons of a;;b, is skipped; back() below also needs
        // at least one character.
        if (!folder.empty()) {
            if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
            if (is_file(folder + name)) return folder + name;
        }
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

// What a child ended by kill() exits with: 128 + SIGKILL, as on POSIX.
constexpr UINT killed_exit_code = 128 + 9;

// Setting the field to -1 makes a second close do nothing, so release() can be followed by the
// destructor.
void close_handle(long long& handle) {
    if (handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle));
        handle = -1;
    }
}

}  // namespace

void PipeReader::close() { close_handle(handle_); }
Result<std::size_t> PipeReader::read(char* buffer, std::size_t size) {
    if (handle_ == -1) return std::size_t{0};
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(size), &got, nullptr)) {
        DWORD code = GetLastError();
        // ReadFile fails this way once the write ends are closed and the pipe is drained, so it is
        // the normal end of the stream. Callers see zero bytes, as for a closed reader.
        if (code == ERROR_BROKEN_PIPE) return std::size_t{0};
        return os_error(static_cast<int>(code));
    }
    return static_cast<std::size_t>(got);
}
void PipeWriter::close() { close_handle(handle_); }
Result<void> PipeWriter::write_all(std::string_view data) {
    if (handle_ == -1) return make_error(describe_os_error(ERROR_INVALID_HANDLE));
    while (!data.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data.data(), chunk, &written, nullptr))
            return os_error(static_cast<int>(GetLastError()));
        // Without this check, a write that succeeds with zero bytes would repeat forever.
        if (written == 0) return make_error("failed to write whole buffer");
        data.remove_prefix(written);
    }
    return {};
}

// Deleted by the system when its last handle closes; not inheritable except through the handle
// list of a child that writes its output into it.
Result<TempFile> TempFile::create() {
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return os_error(static_cast<int>(GetLastError()));
    wchar_t name[MAX_PATH + 1];
    // With 0 as the number, the system picks an unused name and creates an empty file under it.
    // The open below therefore replaces an existing file, and has to delete it by hand when it
    // fails.
    if (!GetTempFileNameW(folder, L"qvn", 0, name)) return os_error(static_cast<int>(GetLastError()));
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        int code = static_cast<int>(GetLastError());
        DeleteFileW(name);
        return os_error(code);
    }
    TempFile file;
    file.handle_ = reinterpret_cast<long long>(handle);
    return file;
}

void TempFile::close() { close_handle(handle_); }

Result<std::string> TempFile::read_all() const {
    HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) return os_error(static_cast<int>(GetLastError()));
    // The size is a snapshot: bytes added later are not read, and if the file shrinks the loop
    // ends early and the text is cut to what was read.
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        // A read at an offset of its own, as pread: the file position stays where the writer left it.
        OVERLAPPED at{};
        // The offset is split into two 32-bit halves: at 5 GiB the low half is 1073741824 and the
        // high half is 1.
        at.Offset = static_cast<DWORD>(done & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(done) >> 32);
        DWORD got = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
        if (!ReadFile(handle, text.data() + done, chunk, &got, &at)) {
            DWORD code = GetLastError();
            if (code == ERROR_HANDLE_EOF) break;
            return os_error(static_cast<int>(code));
        }
        if (got == 0) break;
        done += got;
    }
    text.resize(done);
    return text;
}

// A failure closes the handles made so far. On success the child's ends are closed here and our
// pipe ends pass to the returned Process.
Result<Process> Process::start(const ProcessSpec& spec) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr, child_err = nullptr;
    HANDLE our_in = nullptr, our_out = nullptr, our_err = nullptr;
    auto null_device = [&](DWORD access) {
        return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    };
    // Every child handle made here is an inheritable handle of our own, closed once the child
    // has started (the parent's own standard handles are duplicated for that).
    auto make = [&](StdioMode mode, bool input, HANDLE& child, HANDLE& ours, DWORD std_id) -> DWORD {
        if (mode == StdioMode::Pipe) {
            HANDLE r = nullptr, w = nullptr;
            if (!CreatePipe(&r, &w, &inherit, 0)) return GetLastError();
            child = input ? r : w;
            ours = input ? w : r;
            // CreatePipe made both ends inheritable. Ours is taken out again: a child that held
            // the write end of its own input would never see that input end.
            SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
        } else if (mode == StdioMode::Null) {
            HANDLE h = null_device(input ? GENERIC_READ : GENERIC_WRITE);
            if (h == INVALID_HANDLE_VALUE) return GetLastError();
            child = h;
        } else if (mode == StdioMode::File) {
            // Each stream in this mode gets its own duplicate of the same file. Duplicates share
            // one file position, so output and error written to it follow each other and do not
            // overwrite.
            HANDLE h = reinterpret_cast<HANDLE>(spec.stdout_file);
            if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &child, 0, TRUE, DUPLICATE_SAME_ACCESS))
                return GetLastError();
        } else {
            // A parent without a console may have no standard handle. The child then gets null for
            // that stream, and the start goes on.
            HANDLE h = GetStdHandle(std_id);
            if (h && h != INVALID_HANDLE_VALUE &&
                !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &child, 0, TRUE, DUPLICATE_SAME_ACCESS))
                child = nullptr;
        }
        return 0;
    };
    auto close_made = [&] {
        for (HANDLE h : {child_in, child_out, child_err, our_in, our_out, our_err})
            if (h) CloseHandle(h);
    };
    // All three calls run before the loop looks at a result, so even when the first fails there
    // may be handles from the others to close.
    for (DWORD code : {make(spec.stdin_mode, true, child_in, our_in, STD_INPUT_HANDLE),
                       make(spec.stdout_mode, false, child_out, our_out, STD_OUTPUT_HANDLE),
                       make(spec.stderr_mode, false, child_err, our_err, STD_ERROR_HANDLE)}) {
        if (code) {
            close_made();
            return os_error(static_cast<int>(code));
        }
    }

    auto program = find_program(widen(spec.program));
    if (!program) {
        close_made();
        return os_error(ERROR_FILE_NOT_FOUND);
    }
    std::wstring line;
    append_quoted(line, widen(spec.program));
    for (const auto& a : spec.arguments) append_quoted(line, widen(a));

    // The environment block: the inherited one with the changes, sorted by the system.
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    // Windows ignores case in variable names, so setting Path must replace an inherited PATH. The
    // equals sign has to follow the name directly: dropping TMP leaves TMPDIR=x alone.
    auto drop = [&](const std::wstring& name) {
        std::erase_if(entries, [&](const std::wstring& e) {
            return e.size() > name.size() && e[name.size()] == L'=' &&
                   CompareStringOrdinal(e.c_str(), static_cast<int>(name.size()), name.c_str(),
                                        static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
        });
    };
    for (const auto& [name, value] : spec.environment_set) {
        drop(widen(name));
        entries.push_back(widen(name) + L"=" + widen(value));
    }
    // Removal comes after setting, so a name in both lists ends up absent.
    for (const auto& name : spec.environment_remove) drop(widen(name));
    std::wstring env_block;
    for (const auto& e : entries) env_block += e + L'\0';
    // One more null ends the block: A=1 and B=2 are stored as A=1, null, B=2, null, null.
    env_block += L'\0';

    // The child inherits its three standard handles and nothing else: the pipes of children that
    // other threads start at the same time must not stay open in this one.
    std::vector<HANDLE> inherited;
    for (HANDLE h : {child_in, child_out, child_err})
        if (h && std::find(inherited.begin(), inherited.end(), h) == inherited.end()) inherited.push_back(h);
    SIZE_T attribute_size = 0;
    // This call is expected to fail; it only reports how many bytes a list with one attribute
    // needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::vector<char> attribute_buffer(attribute_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_buffer.data());
    bool listed = !inherited.empty() && InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size);
    // The list keeps a pointer to the handles and does not copy them, so `inherited` must stay
    // unchanged until CreateProcessW has returned.
    if (listed && !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                             inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
        DeleteProcThreadAttributeList(attributes);
        listed = false;
    }
    if (!listed && !inherited.empty()) {
        DWORD code = GetLastError();
        close_made();
        return os_error(static_cast<int>(code));
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = child_in;
    startup.StartupInfo.hStdOutput = child_out;
    startup.StartupInfo.hStdError = child_err;
    if (listed) startup.lpAttributeList = attributes;
    PROCESS_INFORMATION info{};
    // Started suspended so that it is in its job object before it can start processes of its own.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED;
    if (listed) flags |= EXTENDED_STARTUPINFO_PRESENT;
    if (spec.no_window) flags |= CREATE_NO_WINDOW;
    std::wstring folder = spec.working_folder.wstring();
    // CreateProcessW may write into the command line, so it is given the string's own writable
    // buffer.
    BOOL ok = CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, listed ? TRUE : FALSE, flags, env_block.data(),
                             folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
    DWORD code = ok ? 0 : GetLastError();
    if (listed) DeleteProcThreadAttributeList(attributes);
    // The parent has to drop its copies of the child's ends: while it held the write end of the
    // output pipe, reading would never reach an end.
    for (HANDLE h : {child_in, child_out, child_err})
        if (h) CloseHandle(h);
    if (!ok) {
        for (HANDLE h : {our_in, our_out, our_err})
            if (h) CloseHandle(h);
        return os_error(static_cast<int>(code));
    }
    Process process;
    process.handle_ = reinterpret_cast<long long>(info.hProcess);
    process.thread_handle_ = reinterpret_cast<long long>(info.hThread);
    // The job is optional. If it cannot be made or joined, the child still runs, but kill() then
    // reaches only the child and kill_group() does nothing.
    if (HANDLE job = CreateJobObjectW(nullptr, nullptr)) {
        if (AssignProcessToJobObject(job, info.hProcess)) process.group_handle_ = reinterpret_cast<long long>(job);
        else CloseHandle(job);
    }
    ResumeThread(info.hThread);
    if (our_in) process.stdin_ = PipeWriter(reinterpret_cast<long long>(our_in));
    if (our_out) process.stdout_ = PipeReader(reinterpret_cast<long long>(our_out));
    if (our_err) process.stderr_ = PipeReader(reinterpret_cast<long long>(our_err));
    return process;
}

// An empty optional means that the child is still running. Once known, the exit code is kept and
// later calls answer without the handle.
Result<std::optional<int>> Process::try_wait() {
    if (exit_code_) return exit_code_;
    // A handle of -1 would be the pseudo-handle of this very process.
    if (handle_ == -1) return os_error(ERROR_INVALID_HANDLE);
    DWORD r = WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), 0);
    // The exit code is asked for only after the process has ended, because Windows returns a
    // placeholder code, 259, for one that still runs.
    if (r == WAIT_TIMEOUT) return std::optional<int>{};
    DWORD code = 0;
    if (r != WAIT_OBJECT_0 || !GetExitCodeProcess(reinterpret_cast<HANDLE>(handle_), &code))
        return os_error(static_cast<int>(GetLastError()));
    exit_code_ = static_cast<int>(code);
    return exit_code_;
}

// Blocks until the child ends, then leaves reading and keeping the code to try_wait().
Result<int> Process::wait() {
    if (exit_code_) return *exit_code_;
    if (handle_ == -1) return os_error(ERROR_INVALID_HANDLE);
    WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
    auto done = try_wait();
    if (!done) return make_error(done.error());
    return done->value_or(-1);
}

// Termination is only requested here; wait() tells when it is complete. The second call covers a
// child that is in no job.
void Process::kill() {
    if (!running()) return;
    if (group_handle_ != -1) TerminateJobObject(reinterpret_cast<HANDLE>(group_handle_), killed_exit_code);
    TerminateProcess(reinterpret_cast<HANDLE>(handle_), killed_exit_code);
}

// Works after the child itself has exited too, since processes it started can still be in the job.
void Process::kill_group() {
    if (group_handle_ != -1) TerminateJobObject(reinterpret_cast<HANDLE>(group_handle_), killed_exit_code);
}

// Closing these handles does not end the child, as the job was given no limit that kills on close.
void Process::release() {
    close_handle(handle_);
    close_handle(thread_handle_);
    close_handle(group_handle_);
    exit_code_.reset();
}

// A child that still runs is ended and waited for, so destroying a Process can block briefly;
// release() is the way to let it run on.
Process::~Process() {
    stdin_.close();
    stdout_.close();
    stderr_.close();
    if (running()) {
        kill();
        (void)wait();
    }
    close_handle(handle_);
    close_handle(thread_handle_);
    close_handle(group_handle_);
}

// The three streams are served at once because pipe buffers are small. A child blocked on a full
// error pipe would stop writing output, and both sides would wait for each other.
Result<ProcessOutput> run_process(const ProcessSpec& spec, std::string_view input,
                                  const std::function<bool(const std::string&)>& on_output) {
    auto started = Process::start(spec);
    if (!started) return make_error(started.error());
    Process& child = *started;
    PipeWriter in = child.take_stdin();
    PipeReader out = child.take_stdout();
    PipeReader err = child.take_stderr();
    ProcessOutput result;
    // One thread each for the input and the error; the output is read here, so that `on_output`
    // runs on the calling thread.
    std::thread error_reader([&] {
        auto r = err.read_to_end(result.stderr_bytes);
        (void)r;
    });
    std::thread writer([&] {
        if (in.is_open()) {
            // A failed write does not fail the run, since a child may exit without reading all its
            // input. The close that follows tells the child that the input is complete.
            auto r = in.write_all(input);
            (void)r;
            in.close();
        }
    });
    std::string read_error;
    std::vector<char> chunk(65536);
    while (out.is_open()) {
        auto got = out.read(chunk.data(), chunk.size());
        if (!got) {
            read_error = got.error();
            break;
        }
        if (*got == 0) break;
        result.stdout_bytes.append(chunk.data(), *got);
        // The callback gets all the output so far, not just the new piece, and returns false to
        // stop the run.
        if (on_output && !on_output(result.stdout_bytes)) {
            // Ended first, so that the threads see the ends of their pipes.
            result.stopped = true;
            child.kill();
            break;
        }
    }
    out.close();
    if (!read_error.empty()) {
        // The child is ended first: the threads then see the ends of their pipes.
        child.kill();
        writer.join();
        error_reader.join();
        (void)child.wait();
        return make_error(read_error);
    }
    writer.join();
    error_reader.join();
    auto code = child.wait();
    if (!code) return make_error(code.error());
    // After a stop this is normally 137, from kill(), unless the child had already ended by
    // itself.
    result.exit_code = *code;
    return result;
}


}  // namespace quorvane::platform
