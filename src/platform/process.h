#pragma once
// Child processes without a shell: one string per argument, a working folder, environment
// changes, and standard streams that are the null device, a pipe or the parent's own. The child
// starts in a process group of its own so that kill() also ends the processes it started.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quorvane::platform {

// File: the standard output goes to `ProcessSpec::stdout_file` (an open file of the caller).
enum class StdioMode { Null, Pipe, Inherit, File };

struct ProcessSpec {
    std::string program;                // found on the search path when it has no separator
    std::vector<std::string> arguments;  // without the program name
    std::filesystem::path working_folder;  // empty: the parent's
    std::vector<std::pair<std::string, std::string>> environment_set;  // applied in order
    std::vector<std::string> environment_remove;
    StdioMode stdin_mode = StdioMode::Null;
    StdioMode stdout_mode = StdioMode::Pipe;
    StdioMode stderr_mode = StdioMode::Pipe;
    long long stdout_file = -1;  // with StdioMode::File for the standard output
    bool no_window = true;  // no console window on Windows; nothing elsewhere
};

// An anonymous temporary file, open for reading and writing, that disappears when closed.
class TempFile {
public:
    static Result<TempFile> create();
    TempFile() = default;
    TempFile(TempFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    long long native_handle() const { return handle_; }
    // Everything written to the file so far.
    Result<std::string> read_all() const;

private:
    void close();

    long long handle_ = -1;
};

// os_error_text of an error code: its message, followed by " (os error N)".
std::string describe_os_error(int code);

// The reading end of a child's output pipe; owned by one thread at a time.
class PipeReader {
public:
    PipeReader() = default;
    explicit PipeReader(long long handle) : handle_(handle) {}
    PipeReader(PipeReader&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    PipeReader& operator=(PipeReader&& other) noexcept;
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() { close(); }

    bool is_open() const { return handle_ != -1; }
    // Waits for data; 0 at the end of the output. Interrupted reads are retried.
    Result<std::size_t> read(char* buffer, std::size_t size);
    // Reads everything up to the end of the output, appending to `out`.
    Result<void> read_to_end(std::string& out);
    void close();
    long long native_handle() const { return handle_; }

private:
    long long handle_ = -1;
};

// The writing end of a child's input pipe.
class PipeWriter {
public:
    PipeWriter() = default;
    explicit PipeWriter(long long handle) : handle_(handle) {}
    PipeWriter(PipeWriter&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    PipeWriter& operator=(PipeWriter&& other) noexcept;
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter() { close(); }

    bool is_open() const { return handle_ != -1; }
    // Writes every byte, retrying interrupted and short writes. A child that closed its input
    // gives an error (never a signal that ends this program).
    Result<void> write_all(std::string_view data);
    void close();
    long long native_handle() const { return handle_; }

private:
    long long handle_ = -1;
};

// A started child. Dropping it while the child runs kills the child's process group and waits.
class Process {
public:
    static Result<Process> start(const ProcessSpec& spec);

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // The pipes asked for in the spec; each can be taken once and handed to another thread.
    PipeWriter take_stdin() { return std::move(stdin_); }
    PipeReader take_stdout() { return std::move(stdout_); }
    PipeReader take_stderr() { return std::move(stderr_); }

    // The exit code when the child has ended, without waiting. A child ended by a signal gives
    // 128 + the signal number.
    Result<std::optional<int>> try_wait();
    // Waits for the end of the child and returns its exit code.
    Result<int> wait();
    // Ends the child and every process in its group at once. Does nothing once it has ended.
    void kill();
    // Ends whatever is left of the child's process group, also after the child itself has ended
    // (a background task it started that still holds its output open).
    void kill_group();
    // Forgets the child without ending it or waiting for it.
    void release();

    bool running() const { return handle_ != -1 && !exit_code_; }
    long long id() const { return handle_; }

private:
    long long handle_ = -1;  // process id, or the process handle on Windows
    long long thread_handle_ = -1;
    long long group_handle_ = -1;  // the job object holding the child's processes on Windows
    std::optional<int> exit_code_;
    PipeWriter stdin_;
    PipeReader stdout_;
    PipeReader stderr_;
};

struct ProcessOutput {
    int exit_code = 0;
    std::string stdout_bytes;
    std::string stderr_bytes;
    bool stopped = false;  // `on_output` asked to stop: the child was ended, exit_code is not its own
};

// Starts the child, writes `input` to its standard input when `spec` asks for a pipe there
// (then closes it), reads standard output and error to their ends at the same time, and waits.
// Streams that are not pipes stay empty in the result.
// `on_output`, when given, is called with all standard output so far after each read of it, on
// the calling thread, so that a caller can work on the output while the child still writes; when
// it answers false the child's process group is ended and the output so far is the result.
Result<ProcessOutput> run_process(const ProcessSpec& spec, std::string_view input = {},
                                  const std::function<bool(const std::string&)>& on_output = {});

// Starts the child with the program's own standard streams and lets it go: it is not waited for
// here, and once it ends it leaves nothing behind (no zombie). Fails only when it cannot start.
Result<void> spawn_detached(ProcessSpec spec);

#ifdef _WIN32
// The file Process::start runs for a program name: a name with a separator as it is, else the
// first match in the folders of PATH, never in the current folder. ".exe" is added to a name
// without an extension.
std::optional<std::wstring> find_program(const std::wstring& program);
#endif

}  // namespace quorvane::platform
