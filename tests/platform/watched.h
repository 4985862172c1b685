#pragma once
// A watcher whose events are collected on a channel, for the watcher tests.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/channel.h"
#include "platform/watcher.h"

namespace quorvane::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::FileWatcher;
using platform::WatchEvent;
using platform::WatchEventKind;

// A wait for one path to be reported, and the paths reported until things are quiet.
struct Watched {
    Receiver<WatchEvent> events;
    std::unique_ptr<FileWatcher> watcher;

    explicit Watched(const fs::path& root) {
        auto [tx, rx] = make_channel<WatchEvent>();
        events = std::move(rx);
        auto created = FileWatcher::create([tx = std::move(tx)](const Result<WatchEvent>& event) {
            if (event) tx.send(*event);
        });
        EXPECT_TRUE(created) << created.error();
        watcher = std::move(created.value());
        auto watched = watcher->watch_recursive(root);
        EXPECT_TRUE(watched) << watched.error();
    }

    // True once an event of `kind` (any kind when nullopt) names `path`, within a generous time.
    bool saw(const fs::path& path, std::optional<WatchEventKind> kind = std::nullopt) {
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (auto event = events.receive_until(deadline)) {
            if (kind && event->kind != *kind) continue;
            for (const auto& p : event->paths) {
                if (p == path) return true;
            }
        }
        return false;
    }

    // Every path reported until nothing arrives for a short while.
    std::set<fs::path> drain() {
        std::set<fs::path> paths;
        while (auto event = events.receive_for(300ms)) paths.insert(event->paths.begin(), event->paths.end());
        return paths;
    }
};

inline void touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

}  // namespace quorvane::testing
