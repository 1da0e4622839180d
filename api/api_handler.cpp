#include "api/api_handler.h"

#include "api/api_pages.h"
#include "api/http_connection.h"
#include "api/percent_decode.h"
#include "automation/boot_queue.h"
#include "catalogue/instance_list.h"
#include "catalogue/launch_close.h"
#include "catalogue/switches.h"
#include "core/text_utils.h"

namespace {

constexpr const char* kSuccess = "1|调用成功";

std::string instanceListReply() {
    std::string reply = "1|";
    // Works on one snapshot, so the reply describes a single state of the list. A running row with
    // name 3 and title Game gives "1|3,Game,1|".
    for (const InstanceRow& row : instanceList().snapshot()) {
        reply += row.cells[kColumnName] + "," + row.cells[kColumnTitle] + "," +
                 (row.cells[kColumnRunState] == "开机中" ? "1" : "0") + "|";
    }
    return reply;
}

void answerApiMethod(HttpConnection& connection) {
    const std::string method = connection.getQueryParam("method");
    if (method == "start") {
        bootQueue().append(connection.getQueryParam("id"));
        connection.writeText(kSuccess);
    } else if (method == "close") {
        const std::string id = connection.getQueryParam("id");
        // Only names of listed rows reach the products' programs.
        if (findApiInstanceRow(id) >= 0) closeInstance(id);
        connection.writeText(kSuccess);
    } else if (method == "log") {
        // Query values are stored undecoded, so the percent escapes must become UTF-8 bytes before
        // those can be converted to GBK.
        const std::string text = utf8ToGbk(percentDecode(connection.getQueryParam("str")));
        instanceList().setCellOfName(connection.getQueryParam("id"), kColumnFeedback, text);
        connection.writeText(kSuccess);
    } else if (method == "setType") {
        // An unknown type number leaves the product as it is, yet the reply is still kSuccess.
        if (const EmulatorKindInfo* kind = findKindByApiTypeNumber(connection.getQueryParam("type"))) {
            switchProduct(kind->kind);
        }
        connection.writeText(kSuccess);
    } else if (method == "startType") {
        const std::string type = connection.getQueryParam("type");
        if (type == "1") setBootOrder(true);
        else if (type == "2") setBootOrder(false);
        connection.writeText(kSuccess);
    } else if (method == "getMnqList") {
        connection.writeText(instanceListReply());
    }
}

}  // namespace

int findApiInstanceRow(const std::string& name) {
    return instanceList().findRow(name);
}

void handleHttpRequest(HttpConnection& connection) {
    const std::string path = connection.getPath();
    if (path == "help") {
        connection.setStatus("200");
        connection.writeText(apiHelpPage());
    } else if (path == "qoz") {
        connection.setStatus("200");
        connection.writeText(instructionHelpPage());
    } else if (path == "favicon.ico") {
        connection.writeBytes(appIconFile());
    } else if (path == "api") {
        answerApiMethod(connection);
    }
}
