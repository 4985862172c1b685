/*
 * Checks on Windows that FileWatcher reports real file changes with their kind and path, names
 * outside ASCII included, and announces a rescan when changes were lost. The first test goes
 * through Watched. The second blocks the handler on an atomic flag while it makes more changes
 * than the buffer holds, then sets the flag and reads the events from a channel.
 */
#include "platform/watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/channel.h"
#include "fixtures/temp_dir.h"
#include "platform/watched.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::TempDir;
using quorvane::testing::touch;
using quorvane::testing::Watched;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(WindowsWatcher, ReportsChangesByKindWithWideNames) {
    // Each name gets a fresh folder and watcher, so no event of an earlier round can satisfy a
    // later expectation.
    for (const wchar_t* name : {L"plain.txt", L"ação.txt", L"日本.txt"}) {
        TempDir dir;
        touch(dir.path() / L"before.txt");
        Watched w(dir.path());
        const fs::path file = dir.path() / name;
        touch(file);
        EXPECT_TRUE(w.saw(file, WatchEventKind::Create));
        touch(dir.path() / L"before.txt", "changed");
        EXPECT_TRUE(w.saw(dir.path() / L"before.txt", WatchEventKind::Modify));
        fs::rename(file, dir.path() / L"renamed");
        EXPECT_TRUE(w.saw(dir.path() / L"renamed", WatchEventKind::Rename));
        fs::remove(dir.path() / L"renamed");
        EXPECT_TRUE(w.saw(dir.path() / L"renamed", WatchEventKind::Remove));
    }
}

// More changes than the system's buffer of the watch holds while the watcher's thread is busy:
// what was lost is told as a rescan of the whole tree.
TEST(WindowsWatcher, ReportsARescanOfTheRootWhenTheSystemLosesEvents) {
    TempDir dir;
    auto [tx, rx] = make_channel<WatchEvent>();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto created = FileWatcher::create([tx = std::move(tx), release](const Result<WatchEvent>& event) {
        while (!*release) std::this_thread::sleep_for(5ms);
        if (event) tx.send(*event);
    });
    ASSERT_TRUE(created) << created.error();
    ASSERT_TRUE(created.value()->watch_recursive(dir.path()));
    touch(dir / "first");
    // Gives the watcher time to pick up the first change and block in the handler, so that the
    // flood below meets a thread that is not emptying the buffer.
    std::this_thread::sleep_for(200ms);
    // About 300 bytes a change: a few times the 64 KiB the watch keeps.
    const std::string long_name(120, 'n');
    // The longest names have 124 characters, which is 248 bytes in UTF-16 before any record
    // header. At about 300 bytes each, 1500 changes need some 450000 bytes against the 65536
    // available.
    for (int i = 0; i < 1500; ++i) touch(dir / (long_name + std::to_string(i)), "");
    *release = true;

    bool rescan = false;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (auto event = rx.receive_until(deadline)) {
        if (event->kind == WatchEventKind::Rescan) {
            EXPECT_EQ(event->paths, std::vector<fs::path>{dir.path()});
            rescan = true;
            break;
        }
    }
    EXPECT_TRUE(rescan);
}

}  // namespace
}  // namespace quorvane::platform
