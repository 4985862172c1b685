/*
 * Exercises FileWatcher against real folders by changing files on disk and comparing what it
 * reports. The first three tests go through Watched, which holds the watcher and answers saw() and
 * drain(); the other three create the watcher directly, to supply their own handler or look at a
 * failure. Whatever must exist beforehand is made before the watch starts, since later changes are
 * the ones expected as events. The handler can run on the watcher's thread, so what it shares with
 * a test is an atomic or a channel.
 */
#include "platform/watcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "fixtures/temp_dir.h"
#include "base/channel.h"
#include "platform/watched.h"

using namespace quorvane;
using namespace quorvane::platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using quorvane::testing::Watched;
using quorvane::testing::touch;

TEST(FileWatcher, ReportsChangesInTheTreeByKind) {
    quorvane::testing::TempDir dir;
    fs::create_directories(dir / "sub");
    touch(dir / "sub" / "old.txt");
    // The watch starts after old.txt exists, so the later write to that file is expected as Modify
    // and not as Create.
    Watched w(dir.path());

    touch(dir / "new.txt");
    EXPECT_TRUE(w.saw(dir / "new.txt", WatchEventKind::Create));
    touch(dir / "sub" / "old.txt", "changed");
    EXPECT_TRUE(w.saw(dir / "sub" / "old.txt", WatchEventKind::Modify));
    fs::rename(dir / "sub" / "old.txt", dir / "sub" / "renamed.txt");
    EXPECT_TRUE(w.saw(dir / "sub" / "renamed.txt", WatchEventKind::Rename));
    fs::remove(dir / "new.txt");
    EXPECT_TRUE(w.saw(dir / "new.txt", WatchEventKind::Remove));
}

TEST(FileWatcher, WatchesFoldersThatAppearLater) {
    quorvane::testing::TempDir dir;
    Watched w(dir.path());
    std::size_t before = w.watcher->watched_folders();

    // Made in one go: the inner file may exist before its folder is watched, and is reported anyway.
    fs::create_directories(dir / "a" / "b");
    touch(dir / "a" / "b" / "early.txt");
    EXPECT_TRUE(w.saw(dir / "a" / "b" / "early.txt"));
    w.drain();
    // The folders a and b add one watch each. Comparing with the earlier count keeps the check
    // independent of what the root itself counts for.
    EXPECT_EQ(w.watcher->watched_folders(), before + 2);

    touch(dir / "a" / "b" / "late.txt");
    EXPECT_TRUE(w.saw(dir / "a" / "b" / "late.txt"));
}

TEST(FileWatcher, FollowsFoldersMovedInAndOutOfTheTree) {
    quorvane::testing::TempDir dir;
    quorvane::testing::TempDir outside;
    fs::create_directories(outside / "moved" / "inner");
    fs::create_directories(dir / "leaving");
    Watched w(dir.path());

    // The folder arrives with a child already in it, and a rename gives no separate event for that
    // child, so inner has to be found and watched before f.txt can be reported.
    fs::rename(outside / "moved", dir / "moved");
    EXPECT_TRUE(w.saw(dir / "moved"));
    w.drain();
    touch(dir / "moved" / "inner" / "f.txt");
    EXPECT_TRUE(w.saw(dir / "moved" / "inner" / "f.txt"));

    fs::rename(dir / "leaving", outside / "left");
    EXPECT_TRUE(w.saw(dir / "leaving"));
    w.drain();
    touch(outside / "left" / "g.txt");
    // The marker is written after g.txt, so its arrival shows that events still flow and that the
    // absence of g.txt is not mere silence.
    touch(dir / "marker.txt");
    auto paths = w.drain();
    EXPECT_TRUE(paths.count(dir / "marker.txt"));
    for (const auto& p : paths) EXPECT_EQ(p.filename().string().find("g.txt"), std::string::npos) << p;
}

TEST(FileWatcher, RefusesAFolderThatCannotBeWatched) {
    quorvane::testing::TempDir dir;
    auto created = FileWatcher::create([](const Result<WatchEvent>&) {});
    ASSERT_TRUE(created);
    auto watched = created.value()->watch_recursive(dir / "missing");
    EXPECT_FALSE(watched);
    EXPECT_FALSE(watched.error().empty());
}

TEST(FileWatcher, StopsDeliveringOnceDropped) {
    quorvane::testing::TempDir dir;
    auto calls = std::make_shared<std::atomic<int>>(0);
    {
        auto created = FileWatcher::create([calls](const Result<WatchEvent>&) { ++*calls; });
        ASSERT_TRUE(created);
        ASSERT_TRUE(created.value()->watch_recursive(dir.path()));
        touch(dir / "a.txt");
    }
    // Read only after the scope has destroyed the watcher. How often a.txt was reported by then
    // does not matter, only that the count stays put afterwards.
    int after_drop = *calls;
    touch(dir / "b.txt");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(*calls, after_drop);
}

TEST(FileWatcher, ReportsARescanOfTheRootWhenTheSystemLosesEvents) {
    long queue_limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
    // A limit of 0 means the file could not be read. A very high one would need too many files:
    // the loop below makes 4000 more than the limit, so 16384 already means 20384.
    if (queue_limit <= 0 || queue_limit > 100000) GTEST_SKIP() << "queue limit " << queue_limit;
    quorvane::testing::TempDir dir;

    // The handler holds the watcher's thread until the kernel's queue has overflowed.
    auto [tx, rx] = make_channel<WatchEvent>();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto created = FileWatcher::create([tx = std::move(tx), release](const Result<WatchEvent>& event) {
        while (!*release) std::this_thread::sleep_for(5ms);
        if (event) tx.send(*event);
    });
    ASSERT_TRUE(created);
    ASSERT_TRUE(created.value()->watch_recursive(dir.path()));
    for (long i = 0; i < queue_limit + 4000; ++i) touch(dir / ("f" + std::to_string(i)), "");
    *release = true;

    bool rescan = false;
    // One deadline covers the whole loop, so a long run of ordinary events cannot extend the wait
    // beyond 20 seconds.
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
