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
#include <string>
#include <thread>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_monitor.h"
#include "catalogue/launch_close.h"
#include "device/adb_device.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/processes.h"

namespace {

constexpr int kLimitMs = 2000;
constexpr int kNothing = 26199;  // nothing listens there, not that a hung adb gets so far

struct Started {
    DWORD id;
    std::wstring exe;
};

// The running processes that this one started, directly or through others.
std::vector<Started> descendants() {
    std::vector<PROCESSENTRY32W> all;
    platform::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        all.push_back(entry);
    std::vector<Started> found;
    std::vector<DWORD> parents = {GetCurrentProcessId()};
    for (size_t i = 0; i < parents.size(); ++i) {
        for (const auto& e : all) {
            // Wine starts its desktop process below whichever process first needs it.
            if (lstrcmpiW(e.szExeFile, L"explorer.exe") == 0) continue;
            if (e.th32ParentProcessID == parents[i] && e.th32ProcessID != parents[i]) {
                found.push_back({e.th32ProcessID, e.szExeFile});
                parents.push_back(e.th32ProcessID);
            }
        }
    }
    return found;
}

// The processes of one hung run, held open so that their end can be seen.
class HungRun {
public:
    ~HungRun() { end(); }

    // Waits until toolExe runs below this process, then opens it and everything
    // else started below it (cmd.exe and its console host).
    bool catchTool(const std::wstring& toolExe, int timeoutMs) {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        for (;;) {
            const std::vector<Started> running = descendants();
            for (const Started& s : running) {
                if (lstrcmpiW(s.exe.c_str(), toolExe.c_str()) != 0) continue;
                for (const Started& p : running) {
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
    std::vector<platform::UniqueHandle> processes;
    std::vector<std::string> names;
};

class HangingTools : public ::testing::Test {
protected:
    void SetUp() override { platform::setToolLimitsForTests(kLimitMs, 2 * kLimitMs); }
    void TearDown() override {
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", nullptr);
        platform::setToolLimitsForTests(platform::kCommandLimitMs, platform::kInstallLimitMs);
        installMonitorSources({});
        productState().reset();
    }
};

TEST_F(HangingTools, EachCallReturnsAfterItsLimitAndEndsWhatHung) {
    const struct {
        const char* what;
        const wchar_t* hang;  // the switch's value: the tool that never ends
        const wchar_t* exe;
        std::function<std::string()> call;  // what it answers: a hung tool's answer is ""
    } cases[] = {
        {"device command", L"adb", L"adb.exe",
         [] {
             AdbDevice device;
             device.attach("127.0.0.1", std::to_string(kNothing));
             return device.runCommand("shell pm clear com.a");
         }},
        {"list cycle of MEmu", L"MEmuManage", L"MEmuManage.exe",
         [] {
             selectEmulatorKind(kMemuName);
             installMonitorSources(productMonitorSources());
             monitorInstanceList(1);
             return std::string();
         }},
        {"close of a MEmu instance", L"MEmuManage", L"MEmuManage.exe",
         [] {
             selectEmulatorKind(kMemuName);
             closeInstance("MEmu_1");
             return std::string();
         }},
    };
    for (const auto& c : cases) {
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
