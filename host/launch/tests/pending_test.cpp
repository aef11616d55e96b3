/*
 * Exercises PendingValues on its own. The tests cover order and duplicates, rejection of empty
 * values, sharing through shared_ptr, and concurrent writers with a single draining reader. The
 * concurrency test checks completeness and per-writer order rather than any global interleaving.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvane/launch/routing.hpp"

using namespace orvane::launch;

namespace {

TEST(PendingValues, KeepsOrderAndDuplicatesAndEmptiesOnTake) {
    PendingHandoffTickets queue;
    EXPECT_TRUE(queue.take().empty());
    EXPECT_TRUE(queue.push("b"));
    EXPECT_TRUE(queue.push("a"));
    EXPECT_TRUE(queue.push("b"));
    EXPECT_EQ(queue.take(), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_TRUE(queue.take().empty());
    EXPECT_TRUE(queue.push("c"));
    EXPECT_EQ(queue.take(), std::vector<std::string>{"c"});
}

TEST(PendingValues, NeverHoldsAnEmptyValue) {
    PendingSsoResults queue;
    EXPECT_FALSE(queue.push(""));
    EXPECT_TRUE(queue.take().empty());
}

// Both pointers refer to one object, so a take through either handle drains the queue for both.
TEST(PendingValues, HandlesShareOneQueue) {
    auto queue = std::make_shared<PendingSsoResults>();
    std::shared_ptr<PendingSsoResults> other = queue;
    queue->push("x");
    EXPECT_EQ(other->take(), std::vector<std::string>{"x"});
    EXPECT_TRUE(queue->take().empty());
}

// Writers push while a reader keeps taking: every value arrives exactly once, and each writer's
// values arrive in the order it pushed them.
TEST(PendingValues, ConcurrentPushesAndTakesLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kPerWriter = 5000;
    auto queue = std::make_shared<PendingHandoffTickets>();
    std::atomic<int> writers_done{0};
    std::vector<std::string> taken;

    std::thread reader([&] {
        for (;;) {
            // The flag is read before the take. A round that starts after every writer has
            // finished therefore still drains whatever those writers pushed, and only then does
            // the loop stop.
            const bool last_round = writers_done.load() == kWriters;
            auto batch = queue->take();
            taken.insert(taken.end(), batch.begin(), batch.end());
            if (last_round) break;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            // Each value encodes its writer and its index, such as "2:17", so the checks below can
            // rebuild the per-writer order.
            for (int i = 0; i < kPerWriter; ++i) queue->push(std::to_string(w) + ":" + std::to_string(i));
            ++writers_done;
        });
    }
    for (auto& t : writers) t.join();
    reader.join();

    // A count of 4 × 5000 = 20000 shows that no value was lost or duplicated by the interleaved
    // swaps.
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kWriters * kPerWriter));
    std::vector<int> next(kWriters, 0);
    for (const auto& value : taken) {
        const auto colon = value.find(':');
        const int writer = std::stoi(value.substr(0, colon));
        const int index = std::stoi(value.substr(colon + 1));
        // Within one writer the indices must run 0, 1, 2, … without gaps, because each writer's
        // pushes are serialised by the same lock.
        ASSERT_EQ(index, next[writer]) << value;
        ++next[writer];
    }
    EXPECT_TRUE(queue->take().empty());
}

}  // namespace
