// The adb server against a device command that passes its limit: adb's client
// starts the server as a detached process of its own, and that server serves
// every instance. The lab's server switch (MNQ_LAB_ADB_SERVER) makes each run
// of the lab's adb start one when none runs, as the real client does. Its own
// program: the server is started by the first device command of a process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "device/adb_device.h"
#include "platform/handle.h"
#include "platform/tool_runs.h"
#include "tests/support/lab_processes.h"
#include "tests/support/wait_for.h"

namespace {

constexpr int kLimitMs = 2000;
constexpr int kNothing = 26199;  // nothing listens there, not that a hung adb gets so far

// The switch's value, and the name of what the lab's server holds while it runs.
const std::wstring kSwitch = L"limits-" + std::to_wstring(GetCurrentProcessId());
const std::wstring kServer = L"mnq-lab-adb-server-" + kSwitch;

bool serverRuns() {
    platform::UniqueHandle held(OpenMutexW(SYNCHRONIZE, FALSE, kServer.c_str()));
    return held.valid();
}

std::string runningToolsBelowUs() {
    std::string names;
    for (const labtest::Started& s : labtest::descendants()) {
        if (_wcsicmp(s.exe.c_str(), L"cmd.exe") == 0 || _wcsicmp(s.exe.c_str(), L"adb.exe") == 0)
            names += std::to_string(s.id) + " ";
    }
    return names;
}

class AdbServer : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"MNQ_LAB_ADB_SERVER", kSwitch.c_str());
        platform::setToolLimitsForTests(kLimitMs, 2 * kLimitMs);
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"MNQ_LAB_HANG", nullptr);
        SetEnvironmentVariableW(L"MNQ_LAB_ADB_SERVER", nullptr);
        platform::setToolLimitsForTests(platform::kCommandLimitMs, platform::kInstallLimitMs);
        // The server leaves with the test, not with the prefix.
        platform::UniqueHandle held(OpenMutexW(SYNCHRONIZE, FALSE, kServer.c_str()));
        platform::UniqueHandle stop(OpenEventW(EVENT_MODIFY_STATE, FALSE, (kServer + L"-stop").c_str()));
        if (stop.valid()) SetEvent(stop.get());
        // Abandoned once the server has ended.
        if (held.valid()) WaitForSingleObject(held.get(), 10000);
    }
};

TEST_F(AdbServer, OutlivesADeviceCommandThatPassedItsLimit) {
    ASSERT_FALSE(serverRuns());
    SetEnvironmentVariableW(L"MNQ_LAB_HANG", L"adb");
    AdbDevice device;
    device.attach("127.0.0.1", std::to_string(kNothing));
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(device.runCommand("shell input tap 1 1"), "");
    const ULONGLONG tookMs = GetTickCount64() - start;
    EXPECT_GE(tookMs + 50, static_cast<ULONGLONG>(kLimitMs)) << "the command's run hung until its limit";
    EXPECT_TRUE(waitFor([] { return runningToolsBelowUs().empty(); }, 10000))
        << "cmd or adb of the run still running: " << runningToolsBelowUs();
    EXPECT_TRUE(serverRuns()) << "the adb server was ended with the run";
}

}  // namespace
