// One boot against the lab's MEmu instances, adb and a device simulator on
// the first instance's port: a product switch while the automatic script
// waits, and a wait for a device whose adb never ends (the lab's hang switch).
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "automation/boot_queue.h"
#include "automation/boot_worker.h"
#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "catalogue/instance_monitor.h"
#include "catalogue/switches.h"
#include "lab/device/devsim_protocol.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"
#include "tests/support/device_lab_support.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kMemuPort = 21503;  // the lab's instance "MEmu"

std::string adbRunsLog() {
    return platform::programFolder() + "\\adb\\adb-runs.log";
}

std::string fileText(const std::string& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

// The feedback texts that reached the row, in order, from whichever thread.
class Shown {
public:
    std::function<bool(const std::string&)> wrap(std::function<bool(const std::string&)> show) {
        return [this, show](const std::string& text) {
            const bool written = show(text);
            std::lock_guard<std::mutex> guard(lock);
            if (written) texts.push_back(text);
            return written;
        };
    }
    Texts all() const {
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }

private:
    mutable std::mutex lock;
    Texts texts;
};

class BootLab : public ::testing::Test {
protected:
    void SetUp() override {
        MonitorSources sources = productMonitorSources();
        sources.waitingBootCount = [](const std::vector<std::string>&) { return 0; };
        installMonitorSources(sources);
        switchProduct(EmulatorKind::Memu);
        ASSERT_GE(instanceList().findRow("MEmu"), 0) << "the lab's MEmu instances are missing";
        ASSERT_EQ(instanceList().cellOfName("MEmu", kColumnAdbPort), std::to_string(kMemuPort));
        for (int row = 0; row < instanceList().rowCount(); ++row) instanceList().setCell(row, kColumnFeedback, "");
        platform::deleteFile(adbRunsLog());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", nullptr);
        platform::setToolLimitsForTests(platform::kCommandLimitMs, platform::kInstallLimitMs);
        setBootProbeForTests(BootProbe{});
        installMonitorSources({});
    }

    // The program's boot of name, but the instance is not launched: the
    // device simulator stands for it.
    BootSources sourcesFor(const std::string& name, Shown& shown) {
        BootSources sources = bootSources(name);
        sources.showFeedback = shown.wrap(sources.showFeedback);
        sources.launchAndWait = [name] { return awaitBoot(name); };
        sources.readSetting = [](const std::string& key) {
            if (key == "autoAdbState") return std::string("1");
            if (key == "autoAdb") return std::string("demo");
            return std::string();
        };
        return sources;
    }
};

TEST_F(BootLab, AProductSwitchDuringTheScriptsPauseEndsTheScript) {
    devlab::LabProcess sim(devlab::kLabDeviceFolder + "devicesim.exe " + std::to_string(kMemuPort));
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(devlab::waitFor([] { return labdev::listening(kMemuPort); }));
    platform::createFolder(platform::programFolder() + "\\adbscript");
    ASSERT_TRUE(platform::writeWholeFile(platform::programFolder() + "\\adbscript\\demo.txt",
                                         "shell input tap 11 22\r\nshell input tap 33 44"));
    const struct {
        bool switchDuringPause;
        Texts shown;
        bool tapsReachTheDevice;
    } cases[] = {
        {false,
         {"正在开机中", "开机完成", "运行脚本:demo", "正在解析", "脚本已执行50%", "脚本已执行100%", "脚本执行完成"},
         true},
        {true, {"正在开机中", "开机完成", "运行脚本:demo"}, false},
    };
    for (const auto& c : cases) {
        switchProduct(EmulatorKind::Memu);
        labdev::labControl(kMemuPort, {"reset"});
        platform::deleteFile(adbRunsLog());
        Shown shown;
        BootSources sources = sourcesFor("MEmu", shown);
        sources.pause = [&](int) {
            if (c.switchDuringPause) switchProduct(EmulatorKind::Nox);
        };
        bootInstance(sources);
        EXPECT_EQ(shown.all(), c.shown) << c.switchDuringPause;
        const std::string runs = fileText(adbRunsLog());
        EXPECT_EQ(runs.find(" -s 127.0.0.1 "), std::string::npos) << "a command without a port:\n" << runs;
        EXPECT_EQ(runs.find("input tap") != std::string::npos, c.tapsReachTheDevice) << runs;
        int taps = 0;
        for (const auto& entry : labdev::logEntries(kMemuPort)) taps += entry.size() > 2 && entry[1] == "input";
        EXPECT_EQ(taps, c.tapsReachTheDevice ? 2 : 0) << c.switchDuringPause;
    }
}

TEST_F(BootLab, AnInstanceWhosePortCannotBeReadIsNeverAddressed) {
    // A row of the list whose machine files are gone: the port reader gives "".
    std::array<std::string, kColumnCount> cells;
    cells[kColumnName] = "MEmu_gone";
    instanceList().appendRow(cells);
    setBootProbeForTests({3, 10, 60000});
    Shown shown;
    BootSources sources = sourcesFor("MEmu_gone", shown);
    bootInstance(sources);
    EXPECT_EQ(shown.all(), (Texts{"正在开机中", "开机超时"}));
    EXPECT_EQ(fileText(adbRunsLog()), "") << "adb ran for a device without a port";
}

// With adb hung, each try of the wait lasts a whole tool limit.
class HungAdb : public BootLab {
protected:
    void SetUp() override {
        BootLab::SetUp();
        platform::setToolLimitsForTests(kToolLimitMs, 2 * kToolLimitMs);
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", L"adb");
    }
    static constexpr int kToolLimitMs = 2000;
};

TEST_F(HungAdb, ABootEndsAtItsLimitAndTheQueueMovesOn) {
    setBootProbeForTests({300, 1000, 3000});
    BootQueue queue;
    queue.append("MEmu");
    queue.append("MEmu_1");
    Shown shown;
    BootWorkerSources worker;
    worker.readSetting = [](const std::string& key) { return key == "startType" ? "1" : ""; };
    worker.findInstanceRow = findInstanceRow;
    worker.bootInstance = [&](const std::string& name) { bootInstance(sourcesFor(name, shown)); };
    std::vector<long long> took;
    platform::JoinableThread polls([&] {
        for (int poll = 0; poll < 2; ++poll) {
            const auto start = platform::monotonicMs();
            pollBootQueue(queue, worker);
            took.push_back(static_cast<long long>(platform::monotonicMs() - start));
        }
    });
    // 300 tries of two hung runs each would take about 25 minutes per boot.
    const bool ended = devlab::waitFor(
        [&] { return instanceList().cellOfName("MEmu_1", kColumnFeedback) == "开机超时"; }, 120000, 100);
    EXPECT_TRUE(ended) << "the second boot never ended";
    polls.join();
    EXPECT_EQ(shown.all(), (Texts{"正在开机中", "开机超时", "正在开机中", "开机超时"}));
    for (long long ms : took) std::printf("a boot with its adb hung took %lld ms (limit 3000 ms)\n", ms);
}

TEST_F(HungAdb, ABootWhoseRowGoesEndsAtOnceAndWritesNothing) {
    // A limit far beyond what the row's end may take.
    setBootProbeForTests({300, 1000, 60000});
    Shown shown;
    std::atomic<bool> ended{false};
    platform::JoinableThread boot([&] {
        bootInstance(sourcesFor("MEmu", shown));
        ended = true;
    });
    ASSERT_TRUE(devlab::waitFor([] { return fileText(adbRunsLog()).find("connect 127.0.0.1:21503") != std::string::npos; }))
        << "the wait never ran adb";
    switchProduct(EmulatorKind::Nox);
    const auto switched = platform::monotonicMs();
    // The try in flight ends at its tool limit; no further try starts.
    EXPECT_TRUE(devlab::waitFor([&] { return ended.load(); }, 20000)) << "the boot went on without its row";
    const long long took = static_cast<long long>(platform::monotonicMs() - switched);
    boot.join();
    EXPECT_EQ(shown.all(), (Texts{"正在开机中"}));
    const std::string runs = fileText(adbRunsLog());
    size_t starts = 0;
    for (size_t at = runs.find(" start "); at != std::string::npos; at = runs.find(" start ", at + 1)) ++starts;
    EXPECT_LE(starts, 2u) << runs;
    std::printf("the boot ended %lld ms after its row went\n", took);
}

}  // namespace
