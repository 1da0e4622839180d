#include "api/api_handler.h"

#include <gtest/gtest.h>

#include "api/http_connection.h"
#include "automation/boot_queue.h"
#include "catalogue/instance_list.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "tests/support/http_test_support.h"
#include "platform/files.h"

namespace {

struct Reply {
    std::string statusLine;
    std::string body;
};

Reply request(const std::string& target) {
    RecordingSockets sockets;
    {
        HttpConnection connection(sockets);
        connection.parseRequest("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:8088\r\n", "", "");
        connection.setSocket(7);
        handleHttpRequest(connection);
    }
    const std::string sent = sockets.allSent();
    const size_t lineEnd = sent.find("\r\n");
    const size_t bodyStart = sent.find("\r\n\r\n");
    return {sent.substr(0, lineEnd), bodyStart == std::string::npos ? "" : sent.substr(bodyStart + 4)};
}

class ApiHandler : public ::testing::Test {
protected:
    void SetUp() override {
        clearList();
        bootQueue().clear();
        // Both rows are built in this one array. Columns not set here stay empty, and the second
        // row overwrites each column the first one filled.
        std::array<std::string, kColumnCount> row{};
        row[kColumnName] = "MEmu";
        row[kColumnTitle] = "逍遥模拟器";
        row[kColumnRunState] = "已关机";
        instanceList().appendRow(row);
        row[kColumnName] = "MEmu_1";
        row[kColumnTitle] = "逍遥模拟器1";
        // The run state decides the last field of a list entry: this text gives 1 in the
        // getMnqList reply, the shut-down text above gives 0.
        row[kColumnRunState] = "开机中";
        instanceList().appendRow(row);
    }
    void TearDown() override {
        clearList();
        bootQueue().clear();
    }
    static void clearList() {
        while (instanceList().rowCount() > 0) instanceList().deleteRow(0);
    }
};

// Pins what is matched exactly: the parameter name may be in upper case, but the method's value
// and the path may not. What is not recognised still answers 200 OK, only with an empty body,
// while closing an unknown instance reports success. A list reply is "1|" and then name, title and
// state for each row, so the first row becomes "MEmu,逍遥模拟器,0|".
TEST_F(ApiHandler, MethodReplies) {
    struct Case {
        const char* target;
        std::string body;
    } cases[] = {
        {"/api?method=getMnqList", "1|MEmu,逍遥模拟器,0|MEmu_1,逍遥模拟器1,1|"},
        {"/api?METHOD=getMnqList", "1|MEmu,逍遥模拟器,0|MEmu_1,逍遥模拟器1,1|"},
        {"/api?method=GetMnqList", ""},
        {"/api", ""},
        {"/API?method=start&id=MEmu", ""},
        {"/api?method=close&id=nobody", "1|调用成功"},
        {"/nothing", ""},
    };
    for (const Case& c : cases) {
        Reply reply = request(c.target);
        EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK") << c.target;
        EXPECT_EQ(reply.body, c.body) << c.target;
    }
}

// Numbers that name no product or boot order answer as a success and change nothing.
TEST_F(ApiHandler, UnknownSwitchNumbersLeaveTheSettingsAlone) {
    // Both settings start from known values that none of the requests below would write, so an
    // unwanted write shows.
    writeSetting("mnqDefault", "xy");
    writeSetting("startType", "1");
    for (const char* target : {"/api?method=setType&type=4", "/api?method=setType&type=0",
                               "/api?method=startType&type=3", "/api?method=startType&type=0"}) {
        const std::vector<InstanceRow> before = instanceList().snapshot();
        EXPECT_EQ(request(target).body, "1|调用成功") << target;
        EXPECT_EQ(readSetting("mnqDefault"), "xy") << target;
        EXPECT_EQ(readSetting("startType"), "1") << target;
        EXPECT_EQ(instanceList().snapshot().size(), before.size()) << target;
    }
}

TEST_F(ApiHandler, SuccessReplyBytes) {
    const Reply reply = request("/api?method=start&id=MEmu");
    // Written as bytes, so the check does not depend on how the compiler encodes literals: one
    // byte each for "1" and "|", then two for each of the four characters.
    EXPECT_EQ(reply.body, "\x31\x7c\xb5\xf7\xd3\xc3\xb3\xc9\xb9\xa6");
}

TEST_F(ApiHandler, StartQueuesAnyNameAsGiven) {
    request("/api?method=start&id=MEmu_1");
    request("/api?method=start&id=MEmu_1");
    request("/api?method=start&id=ghost");
    std::string name;
    std::vector<std::string> queued;
    while (bootQueue().takeForBoot(name)) queued.push_back(name);
    EXPECT_EQ(queued, (std::vector<std::string>{"MEmu_1", "MEmu_1", "ghost"}));
}

// Percent escapes are decoded with hex digits of either case, so %41%4a gives AJ, and a plus sign
// stays a plus sign. The six escaped UTF-8 bytes of the first case become two characters.
TEST_F(ApiHandler, LogWritesDecodedTextIntoTheFeedbackColumn) {
    struct Case {
        const char* str;
        std::string shown;
    } cases[] = {
        {"&str=%E5%93%88%E5%96%BD", "哈喽"},
        {"&str=a+b", "a+b"},
        {"&str=%41%4a", "AJ"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Without this text the last case would prove nothing: a missing str must overwrite the
        // cell with an empty text, not leave it alone.
        instanceList().setCell(0, kColumnFeedback, "before");
        EXPECT_EQ(request(std::string("/api?method=log&id=MEmu") + c.str).body, "1|调用成功");
        EXPECT_EQ(instanceList().cell(0, kColumnFeedback), c.shown) << c.str;
    }
    // A name that no row has writes into no row.
    instanceList().setCell(0, kColumnFeedback, "row 0");
    instanceList().setCell(1, kColumnFeedback, "row 1");
    EXPECT_EQ(request("/api?method=log&id=ghost&str=x").body, "1|调用成功");
    EXPECT_EQ(request("/api?method=log&id=memu&str=x").body, "1|调用成功") << "names are exact";
    EXPECT_EQ(instanceList().cell(0, kColumnFeedback), "row 0");
    EXPECT_EQ(instanceList().cell(1, kColumnFeedback), "row 1");
}

TEST_F(ApiHandler, EmptyListGivesOnlyThePrefix) {
    clearList();
    EXPECT_EQ(request("/api?method=getMnqList").body, "1|");
}

// The source files as the server must send them: GBK with CR LF line ends.
std::string sourceFile(const std::string& relative) {
#ifdef _WIN32
    // Wine shows the host's root as drive Z: by default, so a host path like /src becomes Z:/src.
    const std::string path = std::string("Z:") + MNQ_SOURCE_DIR + "/" + relative;
#else
    const std::string path = std::string(MNQ_SOURCE_DIR) + "/" + relative;
#endif
    std::string bytes;
    // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(platform::readWholeFile(path, bytes)) << path;
    return bytes;
}

// Drops each CR and then puts one before each LF, so "a\nb" and "a\r\nb" both become "a\r\nb" and
// the result does not depend on the line ends of the checkout.
std::string asServedPage(const std::string& utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return utf8ToGbk(crlf);
}

TEST_F(ApiHandler, HelpPagesAndIcon) {
    struct Case {
        const char* path;
        const char* source;
    } cases[] = {{"/help", "resources/help/api_help.html"}, {"/qoz", "resources/help/qoz_help.html"}};
    for (const Case& c : cases) {
        Reply reply = request(c.path);
        EXPECT_EQ(reply.statusLine, "HTTP/1.1 200") << c.path;
        EXPECT_EQ(reply.body, asServedPage(sourceFile(c.source))) << c.path;
        EXPECT_EQ(reply.body.find("\n\n"), std::string::npos);
    }
    EXPECT_NE(request("/help").body.find("<title>栖桐群控模拟器API接口</title>"), std::string::npos);
    EXPECT_NE(request("/help").body.find("/api?method=log&amp;id=MEmu&amp;str=哈喽"), std::string::npos);
    // The contact number is no one's we know: the page names none.
    EXPECT_NE(request("/qoz").body.find("如果遇到不理解之处，请联系客服QQ：</div>"), std::string::npos);
    const Reply icon = request("/favicon.ico");
    EXPECT_EQ(icon.body, sourceFile("resources/icons/app.ico"));
    ASSERT_GT(icon.body.size(), 6u);
    EXPECT_EQ(icon.body.substr(0, 4), std::string("\0\0\1\0", 4));  // ICO header
}

}  // namespace
