// Client of the device-side Lua script engine, reached over HTTP on port 50005
// of the device host.
#include "core/settings.h"
#include "device/adb_device.h"
#include "platform/com_http_request.h"
#include "platform/files.h"

namespace {

constexpr const char* kEnginePort = ":50005";
constexpr const char* kUploadFolder = "/sdcard/TouchSprite/lua/";
constexpr const char* kEngineScriptFolder = "/var/mobile/Media/TouchSprite/lua/";

}  // namespace

std::vector<std::pair<std::string, std::string>> scriptEngineHeaders(const std::string& cookie) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
    // The engine's authorisation value is configured per user, never built in.
    headers.emplace_back("auth", readSetting("scriptEngineAuthToken"));
    headers.emplace_back("Connection", "close, TE");
    headers.emplace_back("User-Agent", "LuaSocket 3.0-rc1");
    headers.emplace_back("TE", "trailers");
    return headers;
}

std::string scriptEngineRequest(const std::string& url, int method, const std::string& bodyText,
                                const std::string& cookie, const std::string& bodyBytes) {
    platform::ComHttpRequest request;
    request.method = method == 1 ? "POST" : "GET";
    request.url = url;
    request.headers = scriptEngineHeaders(cookie);
    request.bodyText = bodyText;
    request.bodyBytes = bodyBytes;
    return platform::sendComHttpRequest(request);
}

void AdbDevice::runLuaScript(const std::string& scriptName) {
    const std::string base = "http://" + deviceHost + kEnginePort;
    const std::string body = std::string("{\"path\":\"") + kEngineScriptFolder + scriptName + "\"}";
    scriptEngineRequest(base + "/setLuaPath", 1, body);
    scriptEngineRequest(base + "/runLua");
}

void AdbDevice::uploadLuaScript(const std::string& scriptName, const std::string& scriptSource) {
    std::string script = scriptSource;
    if (scriptSource.size() <= 255 && platform::fileExists(scriptSource)) platform::readWholeFile(scriptSource, script);
    writeDeviceFile(script, kUploadFolder + scriptName);
}

void AdbDevice::sendLuaInput(const std::string& message) {
    // The single quotes are the device shell's; the double quotes keep the
    // host's interpreter from reading the message, and adb drops them.
    if (message.find_first_of("\"'") != std::string::npos) return;
    runCommand("shell am broadcast -a LUA_INPUT --es msg \"'" + message + "'\"");
}

void AdbDevice::forwardScriptPort() {
    runCommand("forward tcp:50005 tcp:50005");
}
