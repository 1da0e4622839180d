// Tools that never end, against the lab: with the lab's hang switch
// (MNQ_LAB_HANG) naming adb or the MEmu management tool, a device command, a
// list cycle and a close each return once their limit has passed, and the hung
// cmd.exe and tool are ended with them.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "catalogue/instance_monitor.h"
#include "catalogue/launch_close.h"
#include "catalogue/window_search.h"
#include "device/adb_device.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/other_windows.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"
#include "tests/support/device_lab_support.h"
#include "tests/support/lab_processes.h"
#include "tests/support/wait_for.h"

namespace {

constexpr int kLimitMs = 2000;
constexpr int kDevice = 26141;  // a device simulator of the test's own

std::string clearOnDevice() {
    AdbDevice device;
    device.attach("127.0.0.1", std::to_string(kDevice));
    return device.runCommand("shell pm clear com.a");
}

// The processes of one hung run, held open so that their end can be seen.
class HungRun {
public:
    // What runs below this process already (the test's device) is no part of the run.
    HungRun() {
        for (const labtest::Started& s : labtest::descendants()) before.insert(s.id);
    }
    ~HungRun() { end(); }

    // Waits until toolExe runs below this process, then opens it and everything
    // else started below it since (cmd.exe and its console host).
    bool catchTool(const std::wstring& toolExe, int timeoutMs) {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        for (;;) {
            const std::vector<labtest::Started> running = labtest::descendants();
            for (const labtest::Started& s : running) {
                if (lstrcmpiW(s.exe.c_str(), toolExe.c_str()) != 0 || before.count(s.id)) continue;
                for (const labtest::Started& p : running) {
                    if (before.count(p.id)) continue;
                    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, p.id);
                    if (h) {
                        processes.emplace_back(h);
                        names.push_back(platform::narrow(p.exe));
                    }
                }
                return true;
            }
            if (GetTickCount64() >= end) return false;
            Sleep(20);
        }
    }
    // The names of those still running after timeoutMs ("" when none).
    std::string stillRunning(DWORD timeoutMs) const {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        std::string left;
        for (size_t i = 0; i < processes.size(); ++i) {
            const ULONGLONG now = GetTickCount64();
            const DWORD wait = now < end ? static_cast<DWORD>(end - now) : 0;
            if (WaitForSingleObject(processes[i].get(), wait) != WAIT_OBJECT_0) left += names[i] + " ";
        }
        return left;
    }
    std::string caught() const {
        std::string all;
        for (const auto& name : names) all += name + " ";
        return all;
    }
    // A failing test leaves nothing behind.
    void end() {
        for (const auto& process : processes) TerminateProcess(process.get(), 1);
    }

private:
    std::set<DWORD> before;
    std::vector<platform::UniqueHandle> processes;
    std::vector<std::string> names;
};

// Starts a lab MEmu instance and waits for its window; its process, held open, or null.
platform::UniqueHandle launchMemu(const std::string& name, const std::string& title) {
    selectEmulatorKind(kMemuName);
    launchSelectedInstance(name);
    platform::WindowHandle window = -1;
    if (!waitFor([&] { return (window = findTopWindow("MEmu.exe", "Qt5QWindowIcon", title)) > 0; })) return {};
    return platform::UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, getWindowProcessId(window)));
}

std::string listedNames() {
    std::string names;
    for (const InstanceRow& row : instanceList().snapshot()) names += row.name() + " ";
    return names;
}

class HangingTools : public ::testing::Test {
protected:
    void SetUp() override { platform::setToolLimitsForTests(kLimitMs, 2 * kLimitMs); }
    void TearDown() override {
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", nullptr);
        platform::setToolLimitsForTests(platform::kCommandLimitMs, platform::kInstallLimitMs);
        installMonitorSources({});
        labtest::endLabInstances();
        productState().reset();
    }
};

TEST_F(HangingTools, EachCallReturnsAfterItsLimitAndEndsWhatHung) {
    devlab::LabProcess device(devlab::kLabDeviceFolder + "devicesim.exe " + std::to_string(kDevice));
    ASSERT_TRUE(device.started()) << "devicesim.exe missing: run scripts/lab-setup.sh";
    const struct {
        const char* what;
        const wchar_t* hang;  // the switch's value: the tool that never ends
        const wchar_t* exe;
        std::function<bool()> prepare;       // before the hang is switched on
        std::function<std::string()> call;  // what it answers: a hung tool's answer is ""
    } cases[] = {
        // Answered, the device says "Success". The program's one start of the
        // adb server comes first, so that the adb caught below is the command's.
        {"device command", L"adb", L"adb.exe", [] { return waitFor([] { return clearOnDevice() == "Success\r\n"; }); },
         clearOnDevice},
        // Answered by the tool, the cycle would list the three lab instances.
        {"list cycle of MEmu", L"MEmuManage", L"MEmuManage.exe", [] { return true; },
         [] {
             selectEmulatorKind(kMemuName);
             installMonitorSources(productMonitorSources());
             monitorInstanceList(1);
             return listedNames();
         }},
        // Answered by the tool, the close would end the running instance.
        {"close of a MEmu instance", L"MEmuManage", L"MEmuManage.exe",
         [] { return launchMemu("MEmu_1", "memubox1").valid(); },
         [] {
             selectEmulatorKind(kMemuName);
             return std::string(closeInstance("MEmu_1") ? "closed" : "");
         }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.prepare()) << c.what;
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", c.hang);
        HungRun hung;
        std::atomic<bool> returned{false};
        ULONGLONG tookMs = 0;
        std::string answer;
        platform::JoinableThread caller([&] {
            const ULONGLONG start = GetTickCount64();
            answer = c.call();
            tookMs = GetTickCount64() - start;
            returned = true;
        });
        const bool caught = hung.catchTool(c.exe, 20000);
        const ULONGLONG deadline = GetTickCount64() + kLimitMs + 20000;
        while (!returned && GetTickCount64() < deadline) Sleep(20);
        const bool returnedInTime = returned;
        if (!returnedInTime) hung.end();
        caller.join();
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", nullptr);

        EXPECT_TRUE(caught) << c.what << ": the tool never ran";
        EXPECT_TRUE(returnedInTime) << c.what;
        EXPECT_EQ(answer, "") << c.what;
        // The hang really held the call up to its limit, and no further than a margin past it.
        EXPECT_GE(tookMs + 50, static_cast<ULONGLONG>(kLimitMs)) << c.what;
        EXPECT_LT(tookMs, static_cast<ULONGLONG>(kLimitMs) + 10000) << c.what;
        EXPECT_EQ(hung.stillRunning(5000), "") << c.what << " (caught: " << hung.caught() << ")";
        std::printf("%s: returned after %lld ms; hung: %s\n", c.what, static_cast<long long>(tookMs),
                    hung.caught().c_str());
    }
}

// A title query that times out tells nothing of the instance: a window search
// for its empty title would find whichever MEmu window comes first.
TEST_F(HangingTools, AMemuCloseWithoutItsTitleEndsNoOtherInstance) {
    const platform::UniqueHandle other = launchMemu("MEmu_2", "逍遥多开2");
    ASSERT_TRUE(other.valid());
    SetEnvironmentVariableW(L"MNQ_LAB_HANG", L"MEmuManage");
    EXPECT_FALSE(closeInstance("MEmu_1"));
    SetEnvironmentVariableW(L"MNQ_LAB_HANG", nullptr);
    // The close ends a process before it returns; give a stray end time to show.
    EXPECT_EQ(WaitForSingleObject(other.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT)) << "MEmu_2 was closed";
    // Its own close, with the tool answering, does end it: the check above can fail.
    EXPECT_TRUE(closeInstance("MEmu_2"));
    EXPECT_EQ(WaitForSingleObject(other.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace

namespace {

// A program run without the interpreter (the APK install's) has the same
// limit, and what hung is ended with it.
TEST_F(HangingTools, ARunWithoutTheInterpreterReturnsAfterItsLimit) {
    const AdbDevice device;  // writes the lab's adb next to the program
    SetEnvironmentVariableW(L"MNQ_LAB_HANG", L"adb");
    HungRun hung;
    std::atomic<bool> returned{false};
    ULONGLONG tookMs = 0;
    std::string answer = "unset";
    platform::JoinableThread caller([&] {
        const ULONGLONG start = GetTickCount64();
        answer = platform::runProgramCapture(device.tool(), {"devices"}, kLimitMs);
        tookMs = GetTickCount64() - start;
        returned = true;
    });
    const bool caught = hung.catchTool(L"adb.exe", 20000);
    const ULONGLONG deadline = GetTickCount64() + kLimitMs + 20000;
    while (!returned && GetTickCount64() < deadline) Sleep(20);
    const bool returnedInTime = returned;
    if (!returnedInTime) hung.end();
    caller.join();

    EXPECT_TRUE(caught) << "adb never ran";
    EXPECT_TRUE(returnedInTime);
    EXPECT_EQ(answer, "");
    EXPECT_GE(tookMs + 50, static_cast<ULONGLONG>(kLimitMs));
    EXPECT_EQ(hung.stillRunning(5000), "") << "caught: " << hung.caught();
    std::printf("run without the interpreter: returned after %lld ms; hung: %s\n", static_cast<long long>(tookMs),
                hung.caught().c_str());
}

}  // namespace
