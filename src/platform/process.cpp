#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace quorvane::platform {

std::string describe_os_error(int code) {
#ifdef _WIN32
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
#else
    char buffer[256];
    const char* message = strerror_r(code, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(code) + ")";
#endif
}

namespace {

Error os_error(int code) { return make_error(describe_os_error(code)); }

constexpr std::size_t read_chunk = 65536;


}  // namespace

#ifndef _WIN32

// ---- POSIX ----

namespace {

void close_fd(long long& fd) {
    if (fd != -1) {
        ::close(static_cast<int>(fd));
        fd = -1;
    }
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string name_of(const char* entry) {
    const char* eq = std::strchr(entry, '=');
    return eq ? std::string(entry, eq) : std::string(entry);
}

std::vector<std::string> make_environment(const ProcessSpec& spec) {
    std::set<std::string> dropped(spec.environment_remove.begin(), spec.environment_remove.end());
    for (const auto& [name, value] : spec.environment_set) dropped.insert(name);
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!dropped.count(name_of(*entry))) result.emplace_back(*entry);
    }
    // A name set twice keeps its last value; a name both set and removed is removed.
    std::set<std::string> removed(spec.environment_remove.begin(), spec.environment_remove.end());
    for (std::size_t i = 0; i < spec.environment_set.size(); ++i) {
        const auto& [name, value] = spec.environment_set[i];
        if (removed.count(name)) continue;
        bool later = false;
        for (std::size_t j = i + 1; j < spec.environment_set.size(); ++j) later |= spec.environment_set[j].first == name;
        if (!later) result.push_back(name + "=" + value);
    }
    return result;
}

// Writes to a pipe whose reader may be gone: SIGPIPE is blocked for this thread during the
// write and a signal raised by it is taken back, so EPIPE comes back as an error.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipe_set, old_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    ssize_t written = ::write(fd, data, size);
    int saved = errno;
    if (written < 0 && saved == EPIPE && !was_pending) {
        timespec zero{0, 0};
        while (sigtimedwait(&pipe_set, nullptr, &zero) == -1 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
    errno = saved;
    return written;
}

struct PipePair {
    int read_end = -1;
    int write_end = -1;
};

Result<PipePair> make_pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
    return PipePair{fds[0], fds[1]};
}

}  // namespace

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

void PipeReader::close() { close_fd(handle_); }

Result<std::size_t> PipeReader::read(char* buffer, std::size_t size) {
    if (handle_ == -1) return std::size_t{0};
    for (;;) {
        ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return os_error(errno);
    }
}

Result<void> PipeReader::read_to_end(std::string& out) {
    std::vector<char> chunk(read_chunk);
    for (;;) {
        auto got = read(chunk.data(), chunk.size());
        if (!got) return make_error(got.error());
        if (*got == 0) return {};
        out.append(chunk.data(), *got);
    }
}

PipeWriter& PipeWriter::operator=(PipeWriter&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

void PipeWriter::close() { close_fd(handle_); }

Result<void> PipeWriter::write_all(std::string_view data) {
    if (handle_ == -1) return make_error(describe_os_error(EBADF));
    while (!data.empty()) {
        ssize_t written = write_without_sigpipe(static_cast<int>(handle_), data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        if (written == 0) return make_error("failed to write whole buffer");
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<TempFile> TempFile::create() {
    std::error_code ec;
    std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec) folder = "/tmp";
    TempFile file;
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        file.handle_ = fd;
        return file;
    }
#endif
    std::string name = folder + "/quorvane-XXXXXX";
    int named = mkostemp(name.data(), O_CLOEXEC);
    if (named < 0) return os_error(errno);
    ::unlink(name.c_str());
    file.handle_ = named;
    return file;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        close_fd(handle_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

TempFile::~TempFile() { close_fd(handle_); }

Result<std::string> TempFile::read_all() const {
    struct stat info {};
    if (fstat(int(handle_), &info) != 0) return os_error(errno);
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t got = ::pread(int(handle_), text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return os_error(errno);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

Result<Process> Process::start(const ProcessSpec& spec) {
    std::vector<PipePair> opened;
    auto close_all = [&] {
        for (auto& p : opened) {
            if (p.read_end != -1) ::close(p.read_end);
            if (p.write_end != -1) ::close(p.write_end);
        }
    };
    PipePair in, out, err;
    if (spec.stdin_mode == StdioMode::Pipe) {
        auto p = make_pipe();
        if (!p) return make_error(p.error());
        in = *p;
        opened.push_back(in);
    }
    if (spec.stdout_mode == StdioMode::Pipe) {
        auto p = make_pipe();
        if (!p) {
            close_all();
            return make_error(p.error());
        }
        out = *p;
#ifdef F_SETPIPE_SZ
        // A larger buffer lets a child with much output write on with fewer waits for us.
        fcntl(out.write_end, F_SETPIPE_SZ, 1 << 20);
#endif
        opened.push_back(out);
    }
    if (spec.stderr_mode == StdioMode::Pipe) {
        auto p = make_pipe();
        if (!p) {
            close_all();
            return make_error(p.error());
        }
        err = *p;
        opened.push_back(err);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!spec.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.working_folder.c_str());
    auto connect = [&](StdioMode mode, int pipe_end, int target, int null_flags) {
        if (mode == StdioMode::Pipe) posix_spawn_file_actions_adddup2(&actions, pipe_end, target);
        else if (mode == StdioMode::Null) posix_spawn_file_actions_addopen(&actions, target, "/dev/null", null_flags, 0);
    };
    connect(spec.stdin_mode, in.read_end, 0, O_RDONLY);
    if (spec.stdout_mode == StdioMode::File) posix_spawn_file_actions_adddup2(&actions, int(spec.stdout_file), 1);
    else connect(spec.stdout_mode, out.write_end, 1, O_WRONLY);
    connect(spec.stderr_mode, err.write_end, 2, O_WRONLY);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t empty_set, default_set;
    sigemptyset(&empty_set);
    posix_spawnattr_setsigmask(&attributes, &empty_set);
    sigemptyset(&default_set);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&default_set, s);
    posix_spawnattr_setsigdefault(&attributes, &default_set);

    std::vector<std::string> argv_text;
    argv_text.reserve(spec.arguments.size() + 1);
    argv_text.push_back(spec.program);
    for (const auto& a : spec.arguments) argv_text.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = make_environment(spec);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, spec.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // The child's ends are closed here in every case; ours stay open on success.
    if (in.read_end != -1) ::close(in.read_end);
    if (out.write_end != -1) ::close(out.write_end);
    if (err.write_end != -1) ::close(err.write_end);
    if (rc != 0) {
        if (in.write_end != -1) ::close(in.write_end);
        if (out.read_end != -1) ::close(out.read_end);
        if (err.read_end != -1) ::close(err.read_end);
        return os_error(rc);
    }
    Process process;
    process.handle_ = pid;
    if (in.write_end != -1) process.stdin_ = PipeWriter(in.write_end);
    if (out.read_end != -1) process.stdout_ = PipeReader(out.read_end);
    if (err.read_end != -1) process.stderr_ = PipeReader(err.read_end);
    return process;
}

Result<std::optional<int>> Process::try_wait() {
    if (exit_code_) return exit_code_;
    if (handle_ == -1) return make_error(describe_os_error(ECHILD));
    int status = 0;
    for (;;) {
        pid_t got = waitpid(static_cast<pid_t>(handle_), &status, WNOHANG);
        if (got == 0) return std::optional<int>{};
        if (got > 0) {
            exit_code_ = exit_code_of(status);
            return exit_code_;
        }
        if (errno != EINTR) return os_error(errno);
    }
}

Result<int> Process::wait() {
    if (exit_code_) return *exit_code_;
    if (handle_ == -1) return make_error(describe_os_error(ECHILD));
    int status = 0;
    for (;;) {
        pid_t got = waitpid(static_cast<pid_t>(handle_), &status, 0);
        if (got > 0) {
            exit_code_ = exit_code_of(status);
            return *exit_code_;
        }
        if (errno != EINTR) return os_error(errno);
    }
}

void Process::kill() {
    if (!running()) return;
    // The child leads its own group: this reaches the processes it started as well.
    ::kill(-static_cast<pid_t>(handle_), SIGKILL);
    ::kill(static_cast<pid_t>(handle_), SIGKILL);
}

void Process::kill_group() {
    // While any member lives the group id cannot be handed to another process.
    if (handle_ != -1) ::kill(-static_cast<pid_t>(handle_), SIGKILL);
}

Process::~Process() {
    stdin_.close();
    stdout_.close();
    stderr_.close();
    if (running()) {
        kill();
        (void)wait();
    }
}

#else

// ---- Windows ----

namespace {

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
        if (arg[i] == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        line += arg[i];
    }
    line += L'"';
}

void close_handle(long long& handle) {
    if (handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle));
        handle = -1;
    }
}

}  // namespace

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}
void PipeReader::close() { close_handle(handle_); }
Result<std::size_t> PipeReader::read(char* buffer, std::size_t size) {
    if (handle_ == -1) return std::size_t{0};
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(size), &got, nullptr)) {
        DWORD code = GetLastError();
        if (code == ERROR_BROKEN_PIPE) return std::size_t{0};
        return os_error(static_cast<int>(code));
    }
    return static_cast<std::size_t>(got);
}
Result<void> PipeReader::read_to_end(std::string& out) {
    char buffer[65536];
    for (;;) {
        auto got = read(buffer, sizeof buffer);
        if (!got) return make_error(got.error());
        if (*got == 0) return {};
        out.append(buffer, *got);
    }
}
PipeWriter& PipeWriter::operator=(PipeWriter&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}
void PipeWriter::close() { close_handle(handle_); }
Result<void> PipeWriter::write_all(std::string_view data) {
    while (!data.empty()) {
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data.data(), static_cast<DWORD>(data.size()), &written,
                       nullptr))
            return os_error(static_cast<int>(GetLastError()));
        if (written == 0) return make_error("failed to write whole buffer");
        data.remove_prefix(written);
    }
    return {};
}

Result<TempFile> TempFile::create() { return make_error("temporary files are not supported here"); }
TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) handle_ = std::exchange(other.handle_, -1);
    return *this;
}
TempFile::~TempFile() {}
Result<std::string> TempFile::read_all() const { return make_error("temporary files are not supported here"); }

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
            SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
        } else if (mode == StdioMode::Null) {
            HANDLE h = null_device(input ? GENERIC_READ : GENERIC_WRITE);
            if (h == INVALID_HANDLE_VALUE) return GetLastError();
            child = h;
        } else if (mode == StdioMode::File) {
            HANDLE h = reinterpret_cast<HANDLE>(spec.stdout_file);
            if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &child, 0, TRUE, DUPLICATE_SAME_ACCESS))
                return GetLastError();
        } else {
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
    for (DWORD code : {make(spec.stdin_mode, true, child_in, our_in, STD_INPUT_HANDLE),
                       make(spec.stdout_mode, false, child_out, our_out, STD_OUTPUT_HANDLE),
                       make(spec.stderr_mode, false, child_err, our_err, STD_ERROR_HANDLE)}) {
        if (code) {
            close_made();
            return os_error(static_cast<int>(code));
        }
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
    for (const auto& name : spec.environment_remove) drop(widen(name));
    std::wstring env_block;
    for (const auto& e : entries) env_block += e + L'\0';
    env_block += L'\0';

    // The child inherits its three standard handles and nothing else: the pipes of children that
    // other threads start at the same time must not stay open in this one.
    std::vector<HANDLE> inherited;
    for (HANDLE h : {child_in, child_out, child_err})
        if (h && std::find(inherited.begin(), inherited.end(), h) == inherited.end()) inherited.push_back(h);
    SIZE_T attribute_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::vector<char> attribute_buffer(attribute_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_buffer.data());
    bool listed = !inherited.empty() && InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size);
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
    BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, listed ? TRUE : FALSE, flags, env_block.data(),
                             folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
    DWORD code = ok ? 0 : GetLastError();
    if (listed) DeleteProcThreadAttributeList(attributes);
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

Result<std::optional<int>> Process::try_wait() {
    if (exit_code_) return exit_code_;
    DWORD r = WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), 0);
    if (r == WAIT_TIMEOUT) return std::optional<int>{};
    DWORD code = 0;
    if (r != WAIT_OBJECT_0 || !GetExitCodeProcess(reinterpret_cast<HANDLE>(handle_), &code))
        return os_error(static_cast<int>(GetLastError()));
    exit_code_ = static_cast<int>(code);
    return exit_code_;
}

Result<int> Process::wait() {
    if (exit_code_) return *exit_code_;
    WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
    auto done = try_wait();
    if (!done) return make_error(done.error());
    return done->value_or(-1);
}

void Process::kill() {
    if (!running()) return;
    if (group_handle_ != -1) TerminateJobObject(reinterpret_cast<HANDLE>(group_handle_), 1);
    TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
}

void Process::kill_group() {
    if (group_handle_ != -1) TerminateJobObject(reinterpret_cast<HANDLE>(group_handle_), 1);
}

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

#endif

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      thread_handle_(std::exchange(other.thread_handle_, -1)),
      group_handle_(std::exchange(other.group_handle_, -1)),
      exit_code_(std::exchange(other.exit_code_, std::nullopt)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        this->~Process();
        new (this) Process(std::move(other));
    }
    return *this;
}

Result<ProcessOutput> run_process(const ProcessSpec& spec, std::string_view input,
                                  const std::function<void(const std::string&)>& on_output) {
    auto started = Process::start(spec);
    if (!started) return make_error(started.error());
    Process& child = *started;
    PipeWriter in = child.take_stdin();
    PipeReader out = child.take_stdout();
    PipeReader err = child.take_stderr();
    ProcessOutput result;
#ifndef _WIN32
    // One thread: poll the input, output and error pipes until all three are done.
    if (in.is_open()) fcntl(static_cast<int>(in.native_handle()), F_SETFL, O_NONBLOCK);
    std::string_view pending = input;
    if (in.is_open() && pending.empty()) in.close();
    std::string* targets[2] = {&result.stdout_bytes, &result.stderr_bytes};
    std::vector<char> chunk(read_chunk);
    PipeReader* readers[2] = {&out, &err};
    std::string read_error;
    while (in.is_open() || out.is_open() || err.is_open()) {
        pollfd fds[3];
        int count = 0;
        int which[3];
        for (int i = 0; i < 2; ++i) {
            if (readers[i]->is_open()) {
                fds[count] = {static_cast<int>(readers[i]->native_handle()), POLLIN, 0};
                which[count++] = i;
            }
        }
        if (in.is_open()) {
            fds[count] = {static_cast<int>(in.native_handle()), POLLOUT, 0};
            which[count++] = 2;
        }
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            read_error = describe_os_error(errno);
            break;
        }
        for (int k = 0; k < count; ++k) {
            if (!fds[k].revents) continue;
            if (which[k] == 2) {
                ssize_t written = write_without_sigpipe(fds[k].fd, pending.data(), std::min<std::size_t>(pending.size(), 65536));
                if (written > 0) pending.remove_prefix(static_cast<std::size_t>(written));
                else if (written < 0 && errno != EINTR && errno != EAGAIN) pending = {};  // the child stopped reading
                if (pending.empty()) in.close();
                continue;
            }
            std::string& target = *targets[which[k]];
            auto got = readers[which[k]]->read(chunk.data(), chunk.size());
            if (got && *got) target.append(chunk.data(), *got);
            if (!got || *got == 0) readers[which[k]]->close();
            else if (which[k] == 0 && on_output) on_output(target);
        }
    }
    if (!read_error.empty()) {
        child.kill();
        (void)child.wait();
        return make_error(read_error);
    }
#else
    std::string read_error;
    std::thread error_reader([&] {
        auto r = err.read_to_end(result.stderr_bytes);
        (void)r;
    });
    std::thread writer([&] {
        if (in.is_open()) {
            auto r = in.write_all(input);
            (void)r;
            in.close();
        }
    });
    auto r = out.read_to_end(result.stdout_bytes);
    if (!r) read_error = r.error();
    if (on_output) on_output(result.stdout_bytes);
    writer.join();
    error_reader.join();
    if (!read_error.empty()) {
        child.kill();
        (void)child.wait();
        return make_error(read_error);
    }
#endif
    auto code = child.wait();
    if (!code) return make_error(code.error());
    result.exit_code = *code;
    return result;
}

}  // namespace quorvane::platform
