// The boot worker's polls against fakes: which names one poll takes, where
// each boot runs, and what is dropped.
#include "automation/boot_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include "automation/boot_queue.h"
#include "platform/processes.h"

namespace {

using Names = std::vector<std::string>;

struct Worker {
    std::string bootOrder;
    std::set<std::string> rows = {"a", "b", "c"};
    bool threadsStart = true;
    Names events;  // "here NAME" booted in the poll, "thread NAME" handed to a thread
    std::vector<std::function<void()>> threads;
    int settingReads = 0;
    BootQueue queue;

    BootWorkerSources sources() {
        BootWorkerSources s;
        s.readSetting = [this](const std::string& key) {
            ++settingReads;
            return key == "startType" ? bootOrder : std::string();
        };
        s.findInstanceRow = [this](const std::string& name) { return rows.count(name) ? 0 : -1; };
        s.bootInstance = [this](const std::string& name) { events.push_back("boot " + name); };
        s.startThread = [this](std::function<void()> body) {
            if (!threadsStart) return false;
            threads.push_back(std::move(body));
            return true;
        };
        return s;
    }
    void queueNames(const Names& names) {
        for (const std::string& name : names) queue.append(name);
    }
    void runThreads() {
        for (auto& thread : threads) thread();
        threads.clear();
    }
};

TEST(BootWorker, OneAfterAnotherTakesOneNamePerPollAndBootsItInThePoll) {
    Worker worker;
    worker.bootOrder = "1";
    worker.queueNames({"a", "b", "c"});
    pollBootQueue(worker.queue, worker.sources());
    EXPECT_EQ(worker.events, (Names{"boot a"}));
    EXPECT_TRUE(worker.threads.empty());
    EXPECT_EQ(worker.queue.count(), 2);
    pollBootQueue(worker.queue, worker.sources());
    pollBootQueue(worker.queue, worker.sources());
    EXPECT_EQ(worker.events, (Names{"boot a", "boot b", "boot c"}));
    EXPECT_EQ(worker.settingReads, 3);
}

TEST(BootWorker, AllAtOnceTakesEveryNameOfThePollEachInAThread) {
    for (const char* order : {"0", "", "2"}) {
        Worker worker;
        worker.bootOrder = order;
        worker.queueNames({"a", "b", "c"});
        pollBootQueue(worker.queue, worker.sources());
        EXPECT_EQ(worker.queue.count(), 0) << order;
        EXPECT_TRUE(worker.events.empty()) << "nothing boots in the worker itself: " << order;
        ASSERT_EQ(worker.threads.size(), 3u) << order;
        worker.runThreads();
        EXPECT_EQ(worker.events, (Names{"boot a", "boot b", "boot c"})) << order;
        EXPECT_EQ(worker.settingReads, 1) << "the boot order is read once per poll";
    }
}

TEST(BootWorker, NamesQueuedDuringAPollWaitForTheNext) {
    Worker worker;
    worker.queueNames({"a", "b"});
    BootWorkerSources sources = worker.sources();
    sources.findInstanceRow = [&worker](const std::string& name) {
        if (name == "a") worker.queue.append("c");  // the API queues meanwhile
        return worker.rows.count(name) ? 0 : -1;
    };
    pollBootQueue(worker.queue, sources);
    EXPECT_EQ(worker.threads.size(), 2u);
    EXPECT_EQ(worker.queue.count(), 1);
}

TEST(BootWorker, UnknownNamesAreDroppedDuplicatesBootTwice) {
    for (const char* order : {"1", "0"}) {
        Worker worker;
        worker.bootOrder = order;
        worker.queueNames({"x", "a", "gone", "a"});
        for (int poll = 0; poll < 4; ++poll) {
            pollBootQueue(worker.queue, worker.sources());
            worker.runThreads();
        }
        EXPECT_EQ(worker.events, (Names{"boot a", "boot a"})) << order;
        EXPECT_EQ(worker.queue.count(), 0) << order;
    }
}

TEST(BootWorker, AnEmptyQueueReadsNothing) {
    Worker worker;
    pollBootQueue(worker.queue, worker.sources());
    EXPECT_EQ(worker.settingReads, 0);
    EXPECT_TRUE(worker.events.empty());
}

TEST(BootWorker, ABootWithoutThreadRunsInThePoll) {
    Worker worker;
    worker.threadsStart = false;
    worker.queueNames({"a", "b"});
    pollBootQueue(worker.queue, worker.sources());
    EXPECT_EQ(worker.events, (Names{"boot a", "boot b"}));
}

TEST(BootWorker, ManyAppendersAndOneTakerLoseNothing) {
    // The API, the power-on button and the plan append while the worker takes.
    BootQueue queue;
    std::mutex bootedLock;
    std::multiset<std::string> booted;
    BootWorkerSources sources;
    sources.readSetting = [](const std::string&) { return std::string("0"); };
    sources.findInstanceRow = [](const std::string&) { return 0; };
    sources.bootInstance = [&](const std::string& name) {
        std::lock_guard<std::mutex> guard(bootedLock);
        booted.insert(name);
    };
    sources.startThread = [](std::function<void()> body) {
        body();
        return true;
    };
    constexpr int kAppenders = 4, kNames = 500;
    std::atomic<int> finished{0};
    std::vector<platform::JoinableThread> appenders;
    for (int t = 0; t < kAppenders; ++t) {
        appenders.emplace_back([&, t] {
            for (int i = 0; i < kNames; ++i) queue.append(std::to_string(t) + "-" + std::to_string(i));
            ++finished;
        });
    }
    while (finished < kAppenders || queue.count() > 0) pollBootQueue(queue, sources);
    for (auto& thread : appenders) thread.join();
    ASSERT_EQ(booted.size(), static_cast<size_t>(kAppenders * kNames));
    for (int t = 0; t < kAppenders; ++t)
        for (int i = 0; i < kNames; ++i) EXPECT_EQ(booted.count(std::to_string(t) + "-" + std::to_string(i)), 1u);
}

TEST(BootQueue, WaitingCountsQueuedAndLaunchingNamesNotYetRunning) {
    BootQueue queue;
    for (const char* name : {"b", "b", "c", "a", "a"}) queue.append(name);
    std::string taken;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.takeForBoot(taken));  // b twice at once, and c
    EXPECT_EQ(queue.waitingCount({"c"}), 3) << "a, a and b: c runs and counts as running already";
    {
        BootUnderway first(queue, "b");
        BootUnderway again(queue, "b");
    }
    EXPECT_EQ(queue.waitingCount({}), 3) << "a, a and c: the boots of b ended";
    queue.endBoot("nobody");
    EXPECT_EQ(queue.waitingCount({}), 3);
}

// The run plan counts between a poll's take and the boot's launch: the name
// must be queued or booting at every moment, never neither.
TEST(BootWorker, ATakenNameCountsUntilItsBootEndsIt) {
    for (const char* order : {"1", "0"}) {
        Worker worker;
        worker.bootOrder = order;
        worker.queueNames({"a", "gone"});
        Names seen;
        BootWorkerSources sources = worker.sources();
        sources.findInstanceRow = [&](const std::string& name) {
            seen.push_back("find " + name + " " + std::to_string(worker.queue.waitingCount({})));
            return worker.rows.count(name) ? 0 : -1;
        };
        sources.bootInstance = [&](const std::string& name) {
            seen.push_back("boot " + name + " " + std::to_string(worker.queue.waitingCount({})));
            BootUnderway underway(worker.queue, name);  // as bootInstance holds it over the launch
        };
        const bool oneAfterAnother = std::string(order) == "1";
        for (int poll = 0; poll < 2; ++poll) pollBootQueue(worker.queue, sources);
        if (!oneAfterAnother) {
            EXPECT_EQ(worker.queue.waitingCount({}), 1) << "a is handed to its thread, not yet booted";
        }
        worker.runThreads();
        const Names expected = oneAfterAnother ? Names{"find a 2", "boot a 2", "find gone 1"}
                                               : Names{"find a 2", "find gone 2", "boot a 1"};
        EXPECT_EQ(seen, expected) << order;
        EXPECT_EQ(worker.queue.waitingCount({}), 0) << "a dropped name and an ended boot count no more: " << order;
    }
}

}  // namespace
