// The boot worker against fakes: which names one poll takes, where each boot
// runs and what is dropped; what one boot shows and runs; how long its wait
// for the device lasts.
#include "automation/boot_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "automation/boot_queue.h"
#include "platform/threads.h"

namespace {

using Names = std::vector<std::string>;

// Fakes for all that a poll calls, together with the queue it empties. The callbacks from
// sources() hold a pointer to this object, so it must stay in place and outlive them.
struct Worker {
    std::string bootOrder;
    std::set<std::string> rows = {"a", "b", "c"};
    // When false, startThread refuses and drops the body, as if the system could give no thread.
    bool threadsStart = true;
    Names events;  // "here NAME" booted in the poll, "thread NAME" handed to a thread
    // Bodies handed over are only kept here. They run when a test calls runThreads, so it can
    // check in between that nothing has booted yet.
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
        // Both ways of booting log the same text. A test tells them apart by time: an event
        // present before runThreads was booted inside the poll.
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
        // Runs the bodies on the test's own thread in the order they were handed over, which keeps
        // the order of events fixed. Clearing afterwards stops a later call from booting them
        // again.
        for (auto& thread : threads) thread();
        threads.clear();
    }
};

// With boot order "1" three names need three polls: the first boots a and leaves two queued. The
// setting is read again in each poll, so a changed order takes effect at the next one.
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

// An empty setting and the value "2" behave like "0", so a missing boot order means all at once.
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

// The lookup of a queues c in the middle of the poll. The poll still handles just the two names it
// found at its start, so steady appending cannot keep one poll running forever.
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
        // Four polls are enough for four names even if an unknown name uses up a whole poll. In
        // the one-by-one order runThreads finds nothing to do.
        for (int poll = 0; poll < 4; ++poll) {
            pollBootQueue(worker.queue, worker.sources());
            worker.runThreads();
        }
        EXPECT_EQ(worker.events, (Names{"boot a", "boot a"})) << order;
        EXPECT_EQ(worker.queue.count(), 0) << order;
    }
}

// The poll returns before it reads the boot order, so an idle worker costs no settings access.
TEST(BootWorker, AnEmptyQueueReadsNothing) {
    Worker worker;
    pollBootQueue(worker.queue, worker.sources());
    EXPECT_EQ(worker.settingReads, 0);
    EXPECT_TRUE(worker.events.empty());
}

// A refused thread must not lose the name, which has already left the queue: the poll boots it
// itself.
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
    // A multiset keeps repeats, so a name taken twice would show as a count of 2.
    std::multiset<std::string> booted;
    BootWorkerSources sources;
    sources.readSetting = [](const std::string&) { return std::string("0"); };
    sources.findInstanceRow = [](const std::string&) { return 0; };
    sources.bootInstance = [&](const std::string& name) {
        std::lock_guard<std::mutex> guard(bootedLock);
        booted.insert(name);
    };
    // Runs the body at once on the polling thread, so each boot has ended when its poll returns
    // and the result can be checked without more waiting.
    sources.startThread = [](std::function<void()> body) {
        body();
        return true;
    };
    constexpr int kAppenders = 4, kNames = 500;
    // Raised only after an appender's last name. The loop below tests it before the queue count,
    // and that order matters: once all four have finished, an empty queue is final. Tested the
    // other way round, names appended between the two reads could be left behind.
    std::atomic<int> finished{0};
    std::vector<platform::JoinableThread> appenders;
    for (int t = 0; t < kAppenders; ++t) {
        // t is captured by value because the loop changes it while the threads run.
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

// One boot's world: the settings, the script files, the product, the row and
// the device, and everything the boot did to them, in order.
struct Boot {
    std::map<std::string, std::string> settings = {{"autoAdbState", "1"}, {"autoAdb", "demo"}};
    std::map<std::string, std::string> files;  // script path -> bytes
    ProbeEnd probe = ProbeEnd::Answered;
    bool ldPlayer = false;
    bool rowGoesDuringPause = false;
    bool rowGone = false;
    Names events;  // "text T" for each text written, "pause MS", "attach PORT", "line L"

    BootSources sources() {
        BootSources s;
        s.readSetting = [this](const std::string& key) { return settings.count(key) ? settings[key] : ""; };
        s.showFeedback = [this](const std::string& text) {
            if (rowGone) return false;
            events.push_back("text " + text);
            return true;
        };
        s.launchAndWait = [this] { return probe; };
        s.scriptPath = [](const std::string& script) { return "S\\" + script + ".txt"; };
        s.fileExists = [this](const std::string& path) { return files.count(path) > 0; };
        s.readFile = [this](const std::string& path) { return files.count(path) ? files[path] : ""; };
        s.adbRefused = [this] { return ldPlayer; };
        s.rowPort = [this] { return rowGone ? "" : "21503"; };
        s.pause = [this](int ms) {
            events.push_back("pause " + std::to_string(ms));
            if (rowGoesDuringPause) rowGone = true;
        };
        s.attach = [this](const std::string& port) { events.push_back("attach " + port); };
        s.runLine = [this](const std::string& line) { events.push_back("line " + line); };
        return s;
    }
};

TEST(BootInstance, WhatEachBootShowsAndRuns) {
    const std::string script = "S\\demo.txt";
    const struct Case {
        const char* what;
        std::function<void(Boot&)> setUp;
        Names events;
    } cases[] = {
        {"no automatic script", [](Boot& b) { b.settings["autoAdbState"] = "0"; },
         {"text 正在开机中", "text 开机完成"}},
        {"the automatic script on, no script named", [](Boot& b) { b.settings["autoAdb"] = ""; },
         {"text 正在开机中", "text 开机完成"}},
        {"the device never answered", [](Boot& b) { b.probe = ProbeEnd::GaveUp; },
         {"text 正在开机中", "text 开机超时"}},
        {"the row went while the boot waited", [](Boot& b) { b.probe = ProbeEnd::RowGone; }, {"text 正在开机中"}},
        {"a missing file: no wait", [](Boot&) {},
         {"text 正在开机中", "text 开机完成", "text 运行脚本:demo", "text 脚本“demo”不存在"}},
        {"LDPlayer: refused after the wait",
         [&](Boot& b) {
             b.ldPlayer = true;
             b.files[script] = "shell input tap 1 2";
         },
         {"text 正在开机中", "text 开机完成", "text 运行脚本:demo", "pause 3000", "text 雷电暂不支持ADB批处理"}},
        {"an empty file: no line", [&](Boot& b) { b.files[script] = ""; },
         {"text 正在开机中", "text 开机完成", "text 运行脚本:demo", "pause 3000", "text 正在解析", "attach 21503",
          "text 脚本执行完成"}},
        {"three lines, each after its percentage",
         [&](Boot& b) { b.files[script] = "shell input tap 1 2\r\n# note\r\nqozDelay 5"; },
         {"text 正在开机中", "text 开机完成", "text 运行脚本:demo", "pause 3000", "text 正在解析", "attach 21503",
          "text 脚本已执行33%", "line shell input tap 1 2", "text 脚本已执行66%", "line # note",
          "text 脚本已执行100%", "line qozDelay 5", "text 脚本执行完成"}},
        {"the row went during the wait before the script: nothing more",
         [&](Boot& b) {
             b.files[script] = "shell input tap 1 2";
             b.rowGoesDuringPause = true;
         },
         {"text 正在开机中", "text 开机完成", "text 运行脚本:demo", "pause 3000"}},
    };
    for (const Case& c : cases) {
        Boot boot;
        c.setUp(boot);
        bootInstance(boot.sources());
        EXPECT_EQ(boot.events, c.events) << c.what;
    }
}

// A clock that moves only when the wait pauses or a probe takes its time.
struct Wait {
    long long now = 0;
    int probeMs = 0;          // how long each probe takes
    int answerAt = 0;         // the try that answers (from 1); 0: none does
    int rowGoneAfter = 0;     // tries after which the row is gone; 0: it stays
    int tries = 0;
    std::vector<int> pauses;

    ProbeSources sources() {
        ProbeSources s;
        s.probeOnce = [this] {
            now += probeMs;
            return ++tries == answerAt;
        };
        s.rowPresent = [this] { return rowGoneAfter == 0 || tries < rowGoneAfter; };
        s.pause = [this](int ms) {
            pauses.push_back(ms);
            now += ms;
        };
        s.nowMs = [this] { return now; };
        return s;
    }
};

TEST(AwaitBoot, EndsAtTheAnswerTheLastTryTheLimitOrTheRowsEnd) {
    const struct Case {
        const char* what;
        BootProbe probe;
        Wait wait;
        ProbeEnd end;
        int tries;
        long long pausedMs;
    } cases[] = {
        {"answer at the third try", {}, [] { Wait w; w.answerAt = 3; w.probeMs = 300; return w; }(),
         ProbeEnd::Answered, 3, 2000},
        {"no answer: 300 tries, each with its pause", {}, [] { Wait w; w.probeMs = 300; return w; }(),
         ProbeEnd::GaveUp, 300, 300000},
        // Each try a connect and a probe that hang until their 30 s limits.
        {"hung tool: ten minutes, not five hours", {}, [] { Wait w; w.probeMs = 60000; return w; }(),
         ProbeEnd::GaveUp, 10, 9000},
        {"the limit shortens the last pause", {300, 1000, 2500}, Wait{}, ProbeEnd::GaveUp, 3, 2500},
        {"the row went after the second try", {}, [] { Wait w; w.rowGoneAfter = 2; return w; }(),
         ProbeEnd::RowGone, 2, 1000},
        {"the row went with the last try", {2, 1000, 600000}, [] { Wait w; w.rowGoneAfter = 2; return w; }(),
         ProbeEnd::RowGone, 2, 1000},
    };
    for (const Case& c : cases) {
        Wait wait = c.wait;
        EXPECT_EQ(awaitBoot(c.probe, wait.sources()), c.end) << c.what;
        EXPECT_EQ(wait.tries, c.tries) << c.what;
        long long paused = 0;
        for (int ms : wait.pauses) paused += ms;
        EXPECT_EQ(paused, c.pausedMs) << c.what;
    }
}

TEST(AwaitBoot, TheDefaultIsThreeHundredTriesASecondApartWithinTenMinutes) {
    const BootProbe probe;
    EXPECT_EQ(probe.tries, 300);
    EXPECT_EQ(probe.pauseMs, 1000);
    EXPECT_EQ(probe.limitMs, 600000);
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
