// Threads of the program: each one started runs, also one started the moment
// another has ended (which winpthreads' std::thread under Wine sometimes
// never runs), and a joinable one is waited for.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Whether counter passes from before within five seconds.
bool advances(const std::atomic<int>& counter, int before) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (counter.load() == before && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    return counter.load() != before;
}

TEST(Threads, EachDetachedThreadRunsAlsoRightAfterAnotherEnded) {
    std::atomic<int> ran{0};
    int missed = 0;
    for (int i = 0; i < 1000; ++i) {
        const int before = ran.load();
        ASSERT_TRUE(platform::startDetachedThread([&ran] { ++ran; }));
        if (!advances(ran, before)) ++missed;
    }
    EXPECT_EQ(missed, 0);
}

TEST(Threads, JoinWaitsForTheBody) {
    std::atomic<bool> done{false};
    platform::JoinableThread thread;
    ASSERT_TRUE(thread.start([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
    }));
    EXPECT_FALSE(thread.start([] {})) << "one thread per owner";
    thread.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(thread.joinable());
    platform::JoinableThread moved;
    ASSERT_TRUE(moved.start([] {}));
    platform::JoinableThread target = std::move(moved);
    EXPECT_FALSE(moved.joinable());
    EXPECT_TRUE(target.joinable());
}

}  // namespace
