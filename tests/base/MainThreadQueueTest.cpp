/*
 * Checks that drain() runs tasks in posting order and returns how many it ran, and that several
 * threads may post at once.
 */
#include "engine/base/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(MainThreadQueue, RunsInOrderAndDefersWhatIsPostedWhileDraining) {
    mp::MainThreadQueue q;
    std::vector<int> order;
    q.post([&] { order.push_back(1); });
    q.post([&] {
        order.push_back(2);
        // Posted during the first drain, so it waits for the second; that keeps a drain finite
        // even if tasks post again.
        q.post([&] { order.push_back(3); });
    });
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueue, AcceptsPostsFromManyThreads) {
    mp::MainThreadQueue q;
    int total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) q.post([&] { ++total; });
        });
    // Joining first means all 8000 tasks are queued before the drain.
    for (auto& th : threads) th.join();
    q.drain();
    EXPECT_EQ(total, 8000);
}
