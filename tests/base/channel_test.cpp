/*
 * Exercises both ends of a channel. Values sent before the sender goes away still arrive in order,
 * closing the receiver makes sends fail, and a timed receive either runs out or picks up what a
 * worker thread sends.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorvane;
using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderAndReportsDisconnection) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_FALSE(rx.try_receive());
    EXPECT_EQ(rx.status(), ReceiveStatus::Empty);
    tx.send(1);
    tx.send(2);
    { auto dropped = std::move(tx); }
    EXPECT_EQ(rx.try_receive(), 1);
    EXPECT_EQ(rx.try_receive(), 2);
    EXPECT_TRUE(rx.disconnected());
    EXPECT_FALSE(rx.receive());  // returns at once once disconnected
}

TEST(Channel, SendFailsOnceReceiverIsGone) {
    auto [tx, rx] = make_channel<int>();
    rx.close();
    EXPECT_FALSE(tx.send(1));
    EXPECT_FALSE(tx.receiver_alive());
}

TEST(Channel, DeadlineReceiveWaitsForValueOrTimesOut) {
    auto [tx, rx] = make_channel<int>();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rx.receive_for(30ms));
    // Leaves 5 ms of slack under the 30 ms asked for, so a slightly early wake-up passes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
    std::thread worker([tx = std::move(tx)] {
        std::this_thread::sleep_for(10ms);
        tx.send(7);
    });
    EXPECT_EQ(rx.receive_for(5s), 7);
    worker.join();
}
