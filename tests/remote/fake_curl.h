#pragma once
// A stand-in `curl` for tests: a shell script first on PATH that records each call (the address,
// the arguments and what it read on standard input) and answers from files the test wrote, keyed
// by the address. Nothing reaches the network.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace quorvane::testing {

class FakeCurl {
public:
    FakeCurl() : path_("PATH", search_path(dir_).c_str()) {
        dir_.write("bin/curl",
                   "#!/bin/sh\n"
                   "dir='" + dir_.path().string() + "'\n"
                   "for url; do :; done\n"
                   "key=$(printf '%s' \"$url\" | tr -c 'A-Za-z0-9' '_')\n"
                   "printf '%s\\0' \"$@\" > \"$dir/args.$key\"\n"
                   "cat > \"$dir/stdin.$key\"\n"
                   "printf '%s\\n' \"$url\" >> \"$dir/urls\"\n"
                   "while [ -e \"$dir/hold\" ]; do sleep 0.02; done\n"
                   "if [ -e \"$dir/out.$key\" ]; then cat \"$dir/out.$key\"; fi\n"
                   "if [ -e \"$dir/err.$key\" ]; then cat \"$dir/err.$key\" >&2; fi\n"
                   "code=0\n"
                   "if [ -e \"$dir/exit.$key\" ]; then code=$(cat \"$dir/exit.$key\"); fi\n"
                   "exit $code\n");
        std::filesystem::permissions(dir_ / "bin/curl", std::filesystem::perms::owner_all);
    }

    // A response with this body and HTTP status, as curl's --write-out gives it.
    void respond(const std::string& url, const std::string& body, int status = 200) const {
        respond_raw(url, body + "\n" + std::to_string(status));
    }
    void respond_raw(const std::string& url, const std::string& out, const std::string& err = "",
                     int exit_code = 0) const {
        dir_.write("out." + key(url), out);
        if (!err.empty()) dir_.write("err." + key(url), err);
        if (exit_code != 0) dir_.write("exit." + key(url), std::to_string(exit_code));
    }

    // Addresses requested so far, in the order the calls read their input.
    std::vector<std::string> urls() const {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / "urls");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> args(const std::string& url) const {
        std::vector<std::string> out;
        std::string all = read_file("args." + key(url));
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
            out.push_back(all.substr(start, end - start));
        return out;
    }
    std::string input(const std::string& url) const { return read_file("stdin." + key(url)); }

    // While held, every call waits after reading its input.
    void hold() const { dir_.write("hold", ""); }
    void release() const { std::filesystem::remove(dir_ / "hold"); }

    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    static std::string key(const std::string& url) {
        std::string k = url;
        for (char& c : k)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
        return k;
    }
    static std::string search_path(const TempDir& dir) {
        const char* old = std::getenv("PATH");
        return (dir.path() / "bin").string() + ":" + (old ? old : "/usr/bin:/bin");
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir dir_;
    ScopedEnv path_;
};

// Counts the frame requests of workers, so that a test can wait until a worker has finished.
// Workers may outlive a failed test: they share the count, not the counter.
class FrameCounter {
public:
    std::function<void()> request() const {
        return [state = state_] {
            std::lock_guard lock(state->mutex);
            ++state->count;
            state->changed.notify_all();
        };
    }
    // True when `n` requests have arrived (waits a generous while at most).
    bool wait_for(int n) const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state_->count >= n; });
    }
    int count() const {
        std::lock_guard lock(state_->mutex);
        return state_->count;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int count = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorvane::testing
