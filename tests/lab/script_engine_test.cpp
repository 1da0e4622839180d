// The script-engine client through WinHTTP's COM request object against the
// lab's engine stand-in on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "device/adb_device.h"
#include "platform/files.h"
#include "tests/support/device_lab_support.h"
#include "tests/support/temp_folder.h"

namespace {

// The engine listens here for the tests that build their addresses with url(); no test starts one
// on kNothing.
constexpr int kEnginePort = 26300;
constexpr int kNothing = 26301;

struct Request {
    std::string line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::vector<std::string> headerNames() const {
        std::vector<std::string> names;
        for (const auto& h : headers) names.push_back(h.first);
        return names;
    }
    std::string header(const std::string& name) const {
        for (const auto& h : headers) {
            if (h.first == name) return h.second;
        }
        return "<none>";
    }
};

// Splits the engine's log into requests, oldest first. A record is a decimal byte count, a
// newline, then that many raw bytes. For "18\nGET / HTTP/1.1\r\n\r\n" the newline is at 2, the 18
// bytes start at 3 and the next record at 21. The count, not a separator, ends a record, so a body
// may hold newlines or zero bytes. An empty log gives no requests.
std::vector<Request> requestsIn(const std::string& logPath) {
    std::string log;
    platform::readWholeFile(logPath, log);
    std::vector<Request> out;
    for (size_t from = 0; from < log.size();) {
        size_t newline = log.find('\n', from);
        if (newline == std::string::npos) break;
        const size_t size = std::stoul(log.substr(from, newline - from));
        const std::string raw = log.substr(newline + 1, size);
        from = newline + 1 + size;
        Request r;
        const size_t headEnd = raw.find("\r\n\r\n");
        const std::string head = raw.substr(0, headEnd);
        r.body = headEnd == std::string::npos ? "" : raw.substr(headEnd + 4);
        size_t at = head.find("\r\n");
        r.line = head.substr(0, at);
        while (at != std::string::npos) {
            size_t next = head.find("\r\n", at + 2);
            // Takes the text between two line ends. In "A\r\nB: 1\r\nC: 2" at is 1 and next is 7,
            // so 4 characters from 3 give "B: 1". The last header has no line end after it, and
            // npos takes the rest.
            const std::string h = head.substr(at + 2, next == std::string::npos ? next : next - at - 2);
            const size_t colon = h.find(':');
            std::string value = colon == std::string::npos ? "" : h.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            r.headers.emplace_back(h.substr(0, colon), value);
            at = next;
        }
        out.push_back(r);
    }
    return out;
}

// The order in which names occur in all, for the names of wanted.
std::vector<std::string> orderOf(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& n : all) {
        if (std::find(wanted.begin(), wanted.end(), n) != wanted.end()) out.push_back(n);
    }
    return out;
}

// A test starts the engine on a port, sends requests through the client, then reads what arrived
// from the log. The token is a stored setting, so the old one is kept and put back.
class ScriptEngine : public ::testing::Test {
protected:
    void SetUp() override {
        oldToken = readSetting("scriptEngineAuthToken");
        writeSetting("scriptEngineAuthToken", "eyIyGIImQrP0e4liszK4");
    }
    void TearDown() override {
        engine.stop();
        writeSetting("scriptEngineAuthToken", oldToken);
    }
    void start(int port) {
        // The log path is quoted because it may hold blanks.
        engine = devlab::LabProcess(devlab::kLabDeviceFolder + "scriptengine.exe " + std::to_string(port) + " \"" +
                                    log + "\"");
        ASSERT_TRUE(engine.started());
        // The engine answers once it listens; its probes are logged and dropped.
        ASSERT_TRUE(devlab::waitFor([&] {
            // Until the engine listens the client gives "", so only the engine's own answer to an
            // unknown path ends the wait.
            return scriptEngineRequest("http://127.0.0.1:" + std::to_string(port) + "/ping") == "not found";
        }));
        // Deleted after the last probe has been answered, so that the request counts and indexes
        // in the tests start at the test's own first request.
        platform::deleteFile(log);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(kEnginePort) + path; }

    // Declared before log, which is built from it, and before engine, so the folder is destroyed
    // after both.
    TempFolder folder{"engine"};
    const std::string log = folder / "requests.log";
    devlab::LabProcess engine;
    std::string oldToken;
};

const std::vector<std::string> kFixed = {"auth", "Connection", "User-Agent", "TE"};

TEST_F(ScriptEngine, RequestsCarryTheHeadersInOrderAndTheBody) {
    // The length is given because the second byte is zero; without it the string would end after
    // one byte.
    const std::string kBytes("\x01\x00\x02 bytes", 9);
    start(kEnginePort);
    EXPECT_EQ(scriptEngineRequest(url("/setLuaPath"), 1, "{\"path\":\"x\"}"), "ok");
    EXPECT_EQ(scriptEngineRequest(url("/runLua"), 1, "text body", "sid=42", kBytes), "not found")
        << "POST /runLua is not the engine's";
    EXPECT_EQ(scriptEngineRequest(url("/runLua"), 2), "ok");
    EXPECT_EQ(scriptEngineRequest(url("/runLua"), 1, "text body", "", std::string()), "not found");

    const auto requests = requestsIn(log);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].line, "POST /setLuaPath HTTP/1.1");
    // Cookie is among the wanted names but not in kFixed, so this also proves that no Cookie
    // header is sent when none is given.
    EXPECT_EQ(orderOf(requests[0].headerNames(), {"Cookie", "auth", "Connection", "User-Agent", "TE"}), kFixed);
    EXPECT_EQ(requests[0].header("auth"), "eyIyGIImQrP0e4liszK4");
    EXPECT_EQ(requests[0].header("User-Agent"), "LuaSocket 3.0-rc1");
    EXPECT_EQ(requests[0].header("TE"), "trailers");
    EXPECT_EQ(requests[0].body, "{\"path\":\"x\"}");

    EXPECT_EQ(orderOf(requests[1].headerNames(), {"Cookie", "auth", "Connection", "User-Agent", "TE"}),
              (std::vector<std::string>{"Cookie", "auth", "Connection", "User-Agent", "TE"}));
    EXPECT_EQ(requests[1].header("Cookie"), "sid=42");
    EXPECT_EQ(requests[1].body, kBytes) << "bytes go instead of the text";

    EXPECT_EQ(requests[2].line, "GET /runLua HTTP/1.1") << "method 2 is GET";
    EXPECT_EQ(requests[2].header("Cookie"), "<none>");
    EXPECT_EQ(requests[3].body, "text body") << "empty bytes send the text";
}

TEST_F(ScriptEngine, RunLuaScriptSetsThePathThenRuns) {
    // runLuaScript is given no port, so the engine has to stand on the one the device code calls.
    start(50005);
    AdbDevice device;
    device.runLuaScript("a.lua");
    const auto requests = requestsIn(log);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].line, "POST /setLuaPath HTTP/1.1");
    EXPECT_EQ(requests[0].body, "{\"path\":\"/var/mobile/Media/TouchSprite/lua/a.lua\"}");
    EXPECT_EQ(requests[1].line, "GET /runLua HTTP/1.1");
    EXPECT_EQ(requests[1].body, "");
    // The filter leaves Cookie out, so this checks the four fixed headers only.
    for (const auto& r : requests) EXPECT_EQ(orderOf(r.headerNames(), kFixed), kFixed);
}

// A refused connection and an address that cannot be parsed both come back as "", not as an
// exception.
TEST_F(ScriptEngine, NothingListeningGivesEmptyText) {
    EXPECT_EQ(scriptEngineRequest("http://127.0.0.1:" + std::to_string(kNothing) + "/runLua"), "");
    EXPECT_EQ(scriptEngineRequest("not a url"), "");
}

}  // namespace
