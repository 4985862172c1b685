/*
 * Runs child processes with posix_spawn and moves data through their pipes. Process::start creates
 * the pipes, describes the child's streams, signals and group, and keeps the parent's pipe ends in
 * the Process. run_process takes those ends and serves them all from one poll loop, then collects
 * the exit code. A descriptor of -1 means closed or absent throughout, and an exit code, once
 * collected, is stored because the system gives it only once.
 */
#include "platform/process.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvane::platform {

std::string describe_os_error(int code) { return os_error_text(code); }

namespace {

Error os_error(int code) { return make_error(describe_os_error(code)); }

constexpr std::size_t read_chunk = 65536;

// Resetting to -1 makes a second close harmless; the number may by then belong to another open
// file.
void close_fd(long long& fd) {
    if (fd != -1) {
        ::close(static_cast<int>(fd));
        fd = -1;
    }
}

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// "PATH=/bin" gives "PATH"; an entry without "=" is all name.
std::string name_of(const char* entry) {
    const char* eq = std::strchr(entry, '=');
    return eq ? std::string(entry, eq) : std::string(entry);
}

std::vector<std::string> make_environment(const ProcessSpec& spec) {
    // Names about to be set are dropped from the inherited entries too, so the child never sees an
    // old and a new value of the same name.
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
        // Only the last setting of a name is written: with A=1 and then A=2, the first finds a
        // later one and is skipped.
        for (std::size_t j = i + 1; j < spec.environment_set.size(); ++j) later |= spec.environment_set[j].first == name;
        if (!later) result.push_back(name + "=" + value);
    }
    return result;
}

// Writes to a pipe whose reader may be gone: SIGPIPE is blocked for this thread during the
// write and a signal raised by it is taken back, so EPIPE comes back as an error (or as a short
// write followed by EPIPE).
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipe_set, old_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A SIGPIPE that was pending before the write is not ours to take back, so it is remembered
    // and left alone.
    bool was_pending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    ssize_t written = ::write(fd, data, size);
    // The signal calls below may change errno, which the callers inspect after a failed write.
    int saved = errno;
    // The reader may go away in the middle of a write: the kernel then raises SIGPIPE and still
    // returns the bytes written so far, so look at what is pending, not at the result.
    sigset_t after;
    sigemptyset(&after);
    sigpending(&after);
    if (!was_pending && sigismember(&after, SIGPIPE)) {
        // The zero timeout takes the pending signal without waiting. This must happen before the
        // old mask returns, or the signal would be delivered then.
        timespec zero{0, 0};
        while (sigtimedwait(&pipe_set, nullptr, &zero) == -1 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
    errno = saved;
    return written;
}

// The two descriptors of one pipe; -1 stands for a stream that has no pipe.
struct PipePair {
    int read_end = -1;
    int write_end = -1;
};

Result<PipePair> make_pipe() {
    int fds[2];
    // Close-on-exec keeps these ends out of other children. A stray copy of a write end would stop
    // the reader from ever seeing the end of the output.
    if (pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
    return PipePair{fds[0], fds[1]};
}

}  // namespace

void PipeReader::close() { close_fd(handle_); }

Result<std::size_t> PipeReader::read(char* buffer, std::size_t size) {
    // A closed or taken reader answers like one at the end of its output.
    if (handle_ == -1) return std::size_t{0};
    for (;;) {
        ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return os_error(errno);
    }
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
        // A short write only moves the view on: with 4 of 10 bytes written, the next round sends
        // the other 6.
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
    // O_TMPFILE makes a file without a name. Where the folder's file system or the kernel refuses
    // it, the named way below is used.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        file.handle_ = fd;
        return file;
    }
#endif
    // mkostemp replaces the X characters in this string. The name is removed right after opening,
    // so the file lasts only as long as its descriptors.
    std::string name = folder + "/quorvane-XXXXXX";
    int named = mkostemp(name.data(), O_CLOEXEC);
    if (named < 0) return os_error(errno);
    ::unlink(name.c_str());
    file.handle_ = named;
    return file;
}

void TempFile::close() { close_fd(handle_); }

Result<std::string> TempFile::read_all() const {
    struct stat info {};
    if (fstat(int(handle_), &info) != 0) return os_error(errno);
    // The size is taken once, so bytes written after this point are left out; if the file shrinks,
    // the text is cut to what was read.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        // pread leaves the file offset alone. A child that writes through an inherited copy of the
        // descriptor shares that offset, and moving it would misplace its output.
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
    // Used while pipes are still being made: if a later one fails, both ends of the earlier ones
    // are closed.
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
    // The actions run in the child in the order they are added, so the folder changes before the
    // streams are connected.
    if (!spec.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.working_folder.c_str());
    auto connect = [&](StdioMode mode, int pipe_end, int target, int null_flags) {
        // The duplicate made by dup2 does not carry close-on-exec, so it survives into the program
        // while the original pipe ends close. For Inherit nothing is added and the child keeps the
        // parent's stream.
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
    // Group 0 means a new group whose id is the child's process id; kill and kill_group rely on
    // this when they signal the negated id.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t empty_set, default_set;
    sigemptyset(&empty_set);
    // Blocked and ignored signals would otherwise pass on to the new program, which could then
    // miss a request to end.
    posix_spawnattr_setsigmask(&attributes, &empty_set);
    sigemptyset(&default_set);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&default_set, s);
    posix_spawnattr_setsigdefault(&attributes, &default_set);

    std::vector<std::string> argv_text;
    // All strings are in place before pointers to them are taken: growing the vector afterwards
    // could move them and leave argv pointing at freed memory.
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
    // posix_spawnp returns the error code itself, so `rc` is reported and not errno.
    int rc = posix_spawnp(&pid, spec.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // The child's ends are closed here in every case; ours stay open on success.
    if (in.read_end != -1) ::close(in.read_end);
    // If the parent kept this write end, reading the output would never reach its end, even after
    // the child had gone.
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
    // From here the Process owns the parent's ends and closes them unless they are taken.
    if (in.write_end != -1) process.stdin_ = PipeWriter(in.write_end);
    if (out.read_end != -1) process.stdout_ = PipeReader(out.read_end);
    if (err.read_end != -1) process.stderr_ = PipeReader(err.read_end);
    return process;
}

Result<std::optional<int>> Process::try_wait() {
    // waitpid can collect a child only once; later calls answer from the stored code instead of
    // failing with ECHILD.
    if (exit_code_) return exit_code_;
    if (handle_ == -1) return make_error(describe_os_error(ECHILD));
    int status = 0;
    for (;;) {
        pid_t got = waitpid(static_cast<pid_t>(handle_), &status, WNOHANG);
        // With WNOHANG, 0 means that the child exists but has not ended.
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
            // `handle_` stays set after the child is collected, so kill_group can still name the
            // group.
            exit_code_ = exit_code_of(status);
            return *exit_code_;
        }
        if (errno != EINTR) return os_error(errno);
    }
}

void Process::kill() {
    // Once the child has been collected its id may be given to another process, so nothing is
    // signalled.
    if (!running()) return;
    // The child leads its own group: this reaches the processes it started as well.
    ::kill(-static_cast<pid_t>(handle_), SIGKILL);
    ::kill(static_cast<pid_t>(handle_), SIGKILL);
}

void Process::kill_group() {
    // While any member lives the group id cannot be handed to another process.
    if (handle_ != -1) ::kill(-static_cast<pid_t>(handle_), SIGKILL);
}

void Process::release() {
    // With no handle, running() is false and the destructor neither kills nor waits. The pipes are
    // still owned and close as usual.
    handle_ = -1;
    exit_code_.reset();
}

Process::~Process() {
    stdin_.close();
    stdout_.close();
    stderr_.close();
    if (running()) {
        // Killing first keeps the wait from lasting as long as the child would; waiting then
        // leaves no zombie.
        kill();
        (void)wait();
    }
}

Result<ProcessOutput> run_process(const ProcessSpec& spec, std::string_view input,
                                  const std::function<bool(const std::string&)>& on_output) {
    auto started = Process::start(spec);
    if (!started) return make_error(started.error());
    Process& child = *started;
    PipeWriter in = child.take_stdin();
    PipeReader out = child.take_stdout();
    PipeReader err = child.take_stderr();
    ProcessOutput result;
    // One thread: poll the input, output and error pipes until all three are done.
    if (in.is_open()) fcntl(static_cast<int>(in.native_handle()), F_SETFL, O_NONBLOCK);
    std::string_view pending = input;
    // With nothing to send, the input closes at once so that a child reading it sees the end.
    if (in.is_open() && pending.empty()) in.close();
    std::string* targets[2] = {&result.stdout_bytes, &result.stderr_bytes};
    std::vector<char> chunk(read_chunk);
    PipeReader* readers[2] = {&out, &err};
    std::string read_error;
    while (in.is_open() || out.is_open() || err.is_open()) {
        pollfd fds[3];
        int count = 0;
        // Closed pipes are left out of the poll, so `which` maps each slot back to its stream: 0
        // output, 1 error, 2 input. With only error and input open, slot 0 is stream 1.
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
            // Any event counts, not just the one asked for: a hang-up or error must also lead to
            // the read or write that closes the pipe.
            if (!fds[k].revents) continue;
            if (which[k] == 2) {
                // The descriptor is non-blocking, so a piece larger than the free room is written
                // in part. A blocking write could wait on a child that is itself waiting for its
                // output to be read.
                ssize_t written = write_without_sigpipe(fds[k].fd, pending.data(), std::min<std::size_t>(pending.size(), 65536));
                if (written > 0) pending.remove_prefix(static_cast<std::size_t>(written));
                else if (written < 0 && errno != EINTR && errno != EAGAIN) pending = {};  // the child stopped reading
                // Closing is what tells the child that its input is complete.
                if (pending.empty()) in.close();
                continue;
            }
            std::string& target = *targets[which[k]];
            auto got = readers[which[k]]->read(chunk.data(), chunk.size());
            if (got && *got) target.append(chunk.data(), *got);
            // A read error closes the pipe just as the end does, and what was read before it is
            // kept.
            if (!got || *got == 0) readers[which[k]]->close();
            else if (which[k] == 0 && on_output && !on_output(target)) result.stopped = true;
        }
        if (result.stopped) {
            // Closing all three pipes ends the loop without waiting for any process that still
            // holds the other ends; the wait below collects the child.
            child.kill();
            in.close();
            out.close();
            err.close();
        }
    }
    // Only a failed poll comes here. The child is ended first, since nobody would empty its pipes
    // and the wait might never finish.
    if (!read_error.empty()) {
        child.kill();
        (void)child.wait();
        return make_error(read_error);
    }
    // A child may close its streams and run on, so the end of the pipes does not yet mean that it
    // has ended.
    auto code = child.wait();
    if (!code) return make_error(code.error());
    result.exit_code = *code;
    return result;
}


}  // namespace quorvane::platform
