#include "platform/process.h"

#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvane::platform {

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

TempFile::~TempFile() { close(); }

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

Result<void> PipeReader::read_to_end(std::string& out) {
    std::vector<char> chunk(65536);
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


Result<void> spawn_detached(ProcessSpec spec) {
    spec.stdin_mode = StdioMode::Inherit;
    spec.stdout_mode = StdioMode::Inherit;
    spec.stderr_mode = StdioMode::Inherit;
    auto started = Process::start(spec);
    if (!started) return make_error(started.error());
    // A thread of its own collects the child's end. It is no counted worker (the child may outlive
    // the program) and touches nothing but the child, which it shares with no one.
    auto child = std::make_shared<Process>(std::move(*started));
    try {
        std::thread([child] { (void)child->wait(); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child is still let go: forgetting it beats killing it.
        child->release();
    }
    return {};
}

}  // namespace quorvane::platform
