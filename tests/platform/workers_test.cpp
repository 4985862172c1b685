// Counted workers: the end of the program waits for them, and what they hold is gone by then.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#ifndef _WIN32
#include "fixtures/no_threads.h"
#endif
#include "platform/workers.h"

namespace quorvane::platform {
namespace {

using namespace std::chrono_literals;

TEST(Workers, TheWaitEndsWhenTheLastWorkerHasEndedAndReleasedWhatItHeld) {
    ASSERT_TRUE(wait_for_workers(5s));
    auto go = std::make_shared<std::atomic<bool>>(false);
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    // A worker may hold what can only be moved.
    ASSERT_TRUE(start_worker([go, held = std::make_unique<std::shared_ptr<int>>(std::move(held))] {
        while (!*go) std::this_thread::sleep_for(1ms);
    }));
    EXPECT_EQ(running_workers(), 1u);
    EXPECT_FALSE(wait_for_workers(50ms));
    EXPECT_FALSE(watch.expired());
    *go = true;
    EXPECT_TRUE(wait_for_workers(5s));
    EXPECT_EQ(running_workers(), 0u);
    EXPECT_TRUE(watch.expired());
}

// Refusing threads takes the POSIX thread attributes.
#ifndef _WIN32
TEST(Workers, AWorkerWithoutAThreadIsAnErrorUncountedAndReleasesWhatItHeld) {
    ASSERT_TRUE(wait_for_workers(5s));
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    Result<void> started;
    {
        testing::NoThreads refuse;
        started = start_worker([held = std::move(held), &ran] { ran = true; });
    }
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().find("os error"), std::string::npos) << started.error();
    EXPECT_EQ(running_workers(), 0u);
    EXPECT_TRUE(wait_for_workers(0ms));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ran);
}
#endif

}  // namespace
}  // namespace quorvane::platform
