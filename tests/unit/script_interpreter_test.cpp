// One script line on a scripted fake device: what it captures, taps, runs and
// how long it pauses, in order.
#include "automation/script_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "automation/image_match.h"
#include "core/png_image.h"

namespace {

using Events = std::vector<std::string>;

// A 40 x 12 screen with two marks: image 1 at 0,0-10,10 and image 2 at
// 20,0-30,10; a mark that is off shows other pixels there.
std::string screenPng(bool first, bool second) {
    RgbaImage image;
    image.width = 40;
    image.height = 12;
    // The value fills all four bytes of a pixel, so the background is an even grey that looks like
    // neither mark.
    image.pixels.assign(static_cast<size_t>(image.width * image.height * 4), 90);
    // Paints a 10 x 10 mark whose third byte changes with the position, so it is not one flat
    // colour. The largest value is 29 * 7 + 9 = 212, which fits a byte.
    auto paint = [&](int left, unsigned char red, unsigned char green) {
        for (int y = 0; y < 10; ++y) {
            for (int x = left; x < left + 10; ++x) {
                unsigned char* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
                p[0] = red, p[1] = green, p[2] = static_cast<unsigned char>(x * 7 + y), p[3] = 255;
            }
        }
    };
    // A mark that is off differs in one channel only, 10 instead of 250. Its pattern in the third
    // byte stays the same.
    paint(0, first ? 250 : 10, 10);
    paint(20, 10, second ? 250 : 10);
    return encodePng(image);
}

// Records the calls made on it in events and answers from prepared data, so a test compares one
// ordered list. Reading a template is the one call that leaves no event.
class FakeDevice : public ScriptTarget {
public:
    // Screens handed out by successive captures; the last one repeats.
    std::vector<std::string> screens;
    // How many focus queries pass before the component has the focus (-1: never).
    int focusAfter = -1;
    // The answer to a focus query once focusAfter earlier queries have passed; until then the
    // launcher's name is returned.
    std::string component;
    std::map<std::string, std::string> templates;
    Events events;

    void runCommand(const std::string& command) override { events.push_back("run " + command); }
    void tap(int x, int y) override { events.push_back("tap " + std::to_string(x) + " " + std::to_string(y)); }
    std::string captureScreen() override {
        events.push_back("capture");
        // Must come before the index is worked out: with no screens, size() - 1 would wrap round
        // to a huge number.
        if (screens.empty()) return {};
        // With three screens the captures use 0, 1, 2 and then 2 again, so one screen is enough
        // for a picture that does not change.
        const std::string screen = screens[std::min(captures, screens.size() - 1)];
        ++captures;
        return screen;
    }
    std::string focusedActivity() override {
        events.push_back("focus");
        // With focusAfter 1 the first query compares 0 >= 1 and gives the launcher, the second
        // compares 1 >= 1 and gives the component. At -1 the counter is not even reached.
        return focusAfter >= 0 && focusQueries++ >= focusAfter ? component : "com.android.launcher3/.Launcher";
    }
    std::string readTemplate(const std::string& path) override {
        // A path that is not in the map gives an empty string, which is how a missing file looks
        // to the interpreter.
        auto found = templates.find(path);
        return found == templates.end() ? std::string() : found->second;
    }
    // Only noted, not waited for, so ten passes of 800 ms cost no time.
    void pause(int ms) override { events.push_back("pause " + std::to_string(ms)); }

private:
    size_t captures = 0;
    int focusQueries = 0;
};

// Spells out a run in which the same pass happens several times over.
Events repeated(const Events& pass, int times) {
    Events all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), pass.begin(), pass.end());
    return all;
}

// Puts unequal passes together, such as two misses with their pauses followed by the capture that
// finds the image.
Events joined(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The templates are cut from a screen with both marks on, so they match only where a mark is on.
// The paths must stay the same as those in clickLine.
FakeDevice deviceWithTemplates() {
    FakeDevice device;
    const std::string both = screenPng(true, true);
    device.templates["image/one.png"] = cutTemplate(both, 0, 0, 10, 10);
    device.templates["image/two.png"] = cutTemplate(both, 20, 0, 30, 10);
    return device;
}

// One region for each template in the order of the images, with the same corners the templates
// were cut at.
constexpr const char* kRegions = "\"0,0,10,10|20,0,30,10\"";

// The pass count goes in without quotes, the other fields with them, so a test can leave the count
// empty or put text there.
std::string clickLine(const std::string& passes, const std::string& taps, const std::string& exits) {
    return "qozClickImage \"image/one.png|image/two.png\"," + passes + "," + kRegions + ",\"" + taps + "\",\"" +
           exits + "\"";
}

// Exits are image positions counted from 0 and compared as text, so "0" ends the line once the
// first image is found and " 0" does not. The other images of that pass are still handled first,
// which is why exit 1 gives both taps. A pass that ends the line has no pause after it; the others
// do, including the last. A tap with -1 in either number is left out.
TEST(QozClickImage, Passes) {
    const std::string none = screenPng(false, false), first = screenPng(true, false), second = screenPng(false, true),
                      both = screenPng(true, true);
    const Events capture = {"capture"}, pause = {"pause 800"};
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> screens;
        Events events;
    } cases[] = {
        {"image 1 found at once: no tap, the line ends", clickLine("10", "-1,-1|55,55", "0"), {first}, capture},
        {"only image 2 found: tapped, the passes go on", clickLine("10", "-1,-1|55,55", "0"), {second},
         repeated({"capture", "tap 55 55", "pause 800"}, 10)},
        {"never found: ten passes, each with its pause", clickLine("10", "-1,-1|55,55", "0"), {none},
         repeated({"capture", "pause 800"}, 10)},
        {"found on the third pass", clickLine("10", "-1,-1|55,55", "0"), {none, none, first},
         joined({repeated({"capture", "pause 800"}, 2), capture})},
        {"exit 1 with both found: both taps, then the end", clickLine("10", "5,6|55,55", "1"), {both},
         {"capture", "tap 5 6", "tap 55 55"}},
        {"exit \" 0\" is another text: never ends early", clickLine("3", "5,6|-1,-1", " 0"), {first},
         repeated({"capture", "tap 5 6", "pause 800"}, 3)},
        {"a tap of -1 is no tap", clickLine("2", "-1,7|-1,-1", ""), {both}, repeated({"capture", "pause 800"}, 2)},
        {"a tap with one number is no tap", clickLine("1", "9|-1,-1", "0"), {first}, capture},
        {"pass count 0: nothing at all", clickLine("0", "5,6|55,55", "0"), {both}, {}},
        {"pass count empty: nothing at all", clickLine("", "5,6|55,55", "0"), {both}, {}},
        {"pass count not a number: nothing at all", clickLine("x", "5,6|55,55", "0"), {both}, {}},
        {"a capture without picture finds nothing", clickLine("2", "5,6|55,55", "0"), {""},
         repeated({"capture", "pause 800"}, 2)},
        {"fewer regions and taps than images: the rest is never found",
         "qozClickImage \"image/one.png|image/two.png\",2,\"0,0,10,10\",\"-1,-1\",\"1\"", {both},
         repeated({"capture", "pause 800"}, 2)},
        {"a region of three numbers is never found",
         "qozClickImage \"image/one.png\",1,\"0,0,10\",\"5,5\",\"0\"", {both}, {"capture", "pause 800"}},
        {"typographic quotes work as ASCII ones",
         "qozClickImage \xA1\xB0image/one.png\xA1\xB1,1,\xA1\xB0" "0,0,10,10\xA1\xB1,\xA1\xB0" "3,4\xA1\xB1,\xA1\xB0"
         "0\xA1\xB1",
         {first}, {"capture", "tap 3 4"}},
    };
    for (const Case& c : cases) {
        // A new device for each case, since the capture counter decides which screen comes next.
        FakeDevice device = deviceWithTemplates();
        device.screens = c.screens;
        executeScriptLine(device, c.line);
        EXPECT_EQ(device.events, c.events) << c.what;
    }
}

// An empty template against an empty capture must not count as a match. The line does not stop
// early either: both passes run, each with its pause.
TEST(QozClickImage, MissingTemplateAndFailedCaptureFindNothing) {
    FakeDevice device;  // no template files at all
    device.screens = {""};
    executeScriptLine(device, "qozClickImage \"image/gone.png\",2,\"0,0,10,10\",\"5,5\",\"0\"");
    EXPECT_EQ(device.events, repeated({"capture", "pause 800"}, 2));
}

// A try is a start followed by one focus query, and the pause comes only if the query fails. With
// two tries that both fail, the second one is paused after as well.
TEST(QozRun, StartsUntilFocused) {
    struct Case {
        const char* what;
        const char* line;
        int focusAfter;
        Events events;
    } cases[] = {
        {"focused at once: one start, no pause", "qozRun \"com.a/.Main\",3", 0,
         {"run shell am start -n com.a/.Main", "focus"}},
        {"focused on the second try", "qozRun \"com.a/.Main\",3", 1,
         {"run shell am start -n com.a/.Main", "focus", "pause 1000", "run shell am start -n com.a/.Main", "focus"}},
        {"never focused: every try and its pause", "qozRun \"com.a/.Main\",2", -1,
         repeated({"run shell am start -n com.a/.Main", "focus", "pause 1000"}, 2)},
        {"typographic quotes", "qozRun \xA1\xB0" "com.a/.Main\xA1\xB1,3", 0,
         {"run shell am start -n com.a/.Main", "focus"}},
        {"try count 0: nothing", "qozRun \"com.a/.Main\",0", 0, {}},
        {"no try count: nothing", "qozRun \"com.a/.Main\"", 0, {}},
    };
    for (const Case& c : cases) {
        FakeDevice device;
        // The same component as in the lines, so the line can end as soon as the fake reports it.
        device.component = "com.a/.Main";
        device.focusAfter = c.focusAfter;
        executeScriptLine(device, c.line);
        EXPECT_EQ(device.events, c.events) << c.what;
    }
}

// This instruction only waits: finding the image ends the line without a tap or a last pause. The
// region is four bare numbers here instead of one quoted field, so a line one number short does
// nothing at all.
TEST(QozCompareImage, WaitsForTheImage) {
    const std::string none = screenPng(false, false), first = screenPng(true, false);
    struct Case {
        const char* what;
        const char* line;
        std::vector<std::string> screens;
        Events events;
    } cases[] = {
        {"found on the second pass", "qozCompareImage \"image/one.png\",5,0,0,10,10", {none, first},
         {"capture", "pause 800", "capture"}},
        {"spaces after the commas", "qozCompareImage \"image/one.png\", 5, 0, 0, 10, 10", {first}, {"capture"}},
        {"never found: every pass paused", "qozCompareImage \"image/one.png\",2,0,0,10,10", {none},
         repeated({"capture", "pause 800"}, 2)},
        {"fewer than six fields: nothing", "qozCompareImage \"image/one.png\",5,0,0,10", {first}, {}},
        {"pass count 0: nothing", "qozCompareImage \"image/one.png\",0,0,0,10,10", {first}, {}},
    };
    for (const Case& c : cases) {
        FakeDevice device = deviceWithTemplates();
        device.screens = c.screens;
        executeScriptLine(device, c.line);
        EXPECT_EQ(device.events, c.events) << c.what;
    }
}

// A delay without a usable number gives no pause at all, not one of 0. An indented or differently
// capitalised instruction goes to the device as a command, with its leading spaces intact.
TEST(ScriptLines, OtherKinds) {
    struct Case {
        const char* line;
        Events events;
    } cases[] = {
        {"qozDelay 1000", {"pause 1000"}},
        {"qozDelay", {}},
        {"qozDelay abc", {}},
        {"   qozDelay 1000", {"run    qozDelay 1000"}},
        {"shell input tap 100 200", {"run shell input tap 100 200"}},
        // Adb lines go as written, typographic quotes included.
        {"shell echo \xA1\xB0x\xA1\xB1", {"run shell echo \xA1\xB0x\xA1\xB1"}},
        {"qozclickimage \"a\"", {"run qozclickimage \"a\""}},
        {"   # a comment", {}},
        {"", {}},
        {"  ", {}},
    };
    for (const Case& c : cases) {
        FakeDevice device;
        // No screens or templates are prepared, because none of these lines reads a picture.
        executeScriptLine(device, c.line);
        EXPECT_EQ(device.events, c.events) << c.line;
    }
}

}  // namespace
