// libFuzzer target: an ADB batch script's text split into lines, each line's
// instruction and fields, its regions and the screenshot assistant's range,
// and each line run against a fake device with a small screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/script_interpreter.h"
#include "automation/script_line.h"
#include "core/png_image.h"
#include "device/screenshot_tool.h"

namespace {

// Passes and tries are the script's to choose; a few show every path.
constexpr int kMostPasses = 3;

std::string smallScreen() {
    RgbaImage image;
    image.width = 8;
    image.height = 6;
    for (int i = 0; i < image.width * image.height; ++i) {
        const unsigned char v = static_cast<unsigned char>(i * 5);
        image.pixels.insert(image.pixels.end(), {v, static_cast<unsigned char>(255 - v), 7, 255});
    }
    return encodePng(image);
}

class FakeDevice : public ScriptTarget {
public:
    explicit FakeDevice(const std::string& screen) : screen(screen), corner(cutTemplate(screen, 0, 0, 4, 3)) {}
    void runCommand(const std::string& command) override { lastCommand = command; }
    void tap(int, int) override {}
    std::string captureScreen() override { return screen; }
    std::string focusedActivity() override { return lastCommand.substr(lastCommand.rfind(' ') + 1); }
    std::string readTemplate(const std::string& path) override { return path == "a.png" ? corner : path; }
    void pause(int ms) override {
        if (ms < 0) std::abort();
    }

private:
    const std::string& screen;
    std::string corner;
    std::string lastCommand;
};

bool boundedRun(const std::string& line) {
    const ScriptLineKind kind = scriptLineKind(line);
    const std::string arguments = instructionArguments(line, kind);
    switch (kind) {
        case ScriptLineKind::ClickImage: {
            const ClickImageLine parsed = parseClickImage(arguments);
            for (const std::string& region : parsed.regions) {
                int x = 0, y = 0, x1 = 0, y1 = 0;
                parseRegion(region, x, y, x1, y1);
            }
            return parsed.passes <= kMostPasses;
        }
        case ScriptLineKind::Run:
            return parseRun(arguments).tries <= kMostPasses;
        case ScriptLineKind::CompareImage:
            return parseCompareImage(arguments).passes <= kMostPasses;
        case ScriptLineKind::Delay:
            parseDelay(arguments);
            return true;
        default:
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string screen = smallScreen();
    static RgbaImage decoded;
    if (decoded.empty()) decodePng(screen, decoded);
    const std::string text(reinterpret_cast<const char*>(data), size);
    FakeDevice device(screen);
    for (const std::string& line : splitScriptLines(text)) {
        if (boundedRun(line)) executeScriptLine(device, line);
        if (const std::optional<CaptureRange> range = parseCaptureRange(line)) {
            cutTemplate(decoded, range->x, range->y, range->x1, range->y1);
        }
        templateFilePath("C:\\mnq\\", line);
        std::string rest = line;
        takeQuotedField(rest);
    }
    return 0;
}
