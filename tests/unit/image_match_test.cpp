#include "automation/image_match.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/png_image.h"
#include "platform/threads.h"

namespace {

// The case tables below write 64 and 48 out as plain numbers, and the pinned PNG size and hash
// depend on them too, so a new size must be carried into all of these.
constexpr int kWidth = 64, kHeight = 48;

// Neighbouring pixels all differ, so a cut one pixel off shows in its bytes.
RgbaImage patternScreen() {
    RgbaImage image;
    image.width = kWidth;
    image.height = kHeight;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The first two channels alone identify a pixel: x * 4 ends at 252 and y * 5 at 235,
            // so neither wraps in a byte. More than 64 columns or 52 rows would make values
            // repeat.
            image.pixels.push_back(static_cast<unsigned char>(x * 4));
            image.pixels.push_back(static_cast<unsigned char>(y * 5));
            image.pixels.push_back(static_cast<unsigned char>((x * 7 + y * 3) & 255));
            image.pixels.push_back(255);
        }
    }
    return image;
}

struct Point {
    int x, y;
};
// Two opposite corners in either order. The greater coordinate on each axis is exclusive: {10, 10,
// 30, 20} covers columns 10 to 29 and rows 10 to 19.
struct Rect {
    int x, y, x1, y1;
};

// Rows follow each other at four bytes a pixel, so (15, 12) on a screen 64 wide starts at (12 * 64
// + 15) * 4 = 3132. The point is not range checked, and the pointer holds only until the pixels
// are resized.
unsigned char* pixelAt(RgbaImage& image, Point p) {
    return &image.pixels[(static_cast<std::size_t>(p.y) * image.width + p.x) * 4];
}

struct RegionCase {
    const char* name;
    std::optional<Point> changed;  // one pixel of the screen made different before matching
    Rect templateRect;             // where the template was cut, from the unchanged screen
    Rect matchRect;
    int expected;
};

TEST(ImageMatch, RegionCases) {
    const RgbaImage original = patternScreen();
    const std::string originalPng = encodePng(original);
    const Rect r{10, 10, 30, 20};
    // Pixel (29, 19) is the last one inside r and must spoil the match; (30, 20) is just past it
    // and must not. The clipped template {50, 40, 90, 90} keeps columns 50 to 63 and rows 40 to
    // 47, the same 14 x 8 pixels as its match region.
    const RegionCase cases[] = {
        {"cut from the same screen", std::nullopt, r, r, 1},
        {"one pixel changed inside", Point{15, 12}, r, r, 0},
        {"near corner changed", Point{10, 10}, r, r, 0},
        {"last pixel inside changed", Point{29, 19}, r, r, 0},
        {"one pixel changed outside", Point{40, 30}, r, r, 1},
        {"far corner lies outside", Point{30, 20}, r, r, 1},
        {"same size one pixel to the right", std::nullopt, r, {11, 10, 31, 20}, 0},
        {"same size one pixel down", std::nullopt, r, {10, 11, 30, 21}, 0},
        {"corners swapped", std::nullopt, r, {30, 20, 10, 10}, 1},
        {"other diagonal", std::nullopt, r, {10, 20, 30, 10}, 1},
        {"template cut with swapped corners", std::nullopt, {30, 10, 10, 20}, r, 1},
        {"clipped region matches its clipped template", std::nullopt, {50, 40, 90, 90}, {50, 40, 64, 48}, 1},
    };
    for (const auto& c : cases) {
        RgbaImage screen = original;
        // Flipping the lowest bit of the green byte is the smallest change there is, 60 to 61 at
        // (15, 12), so these cases show that matching allows no tolerance.
        if (c.changed) pixelAt(screen, *c.changed)[1] ^= 0x01;
        const std::string templ =
            cutTemplate(originalPng, c.templateRect.x, c.templateRect.y, c.templateRect.x1, c.templateRect.y1);
        ASSERT_FALSE(templ.empty()) << c.name;
        const Rect m = c.matchRect;
        EXPECT_EQ(matchDecodedRegion(screen, templ, m.x, m.y, m.x1, m.y1), c.expected) << c.name;
        EXPECT_EQ(matchImageRegion(encodePng(screen), templ, m.x, m.y, m.x1, m.y1), c.expected) << c.name;
    }
}

struct NoMatchCase {
    const char* name;
    std::string screenshot, templ;
    Rect region;
};

TEST(ImageMatch, NothingToCompareIsNeverFound) {
    const std::string png = encodePng(patternScreen());
    const std::string templ = cutTemplate(png, 0, 0, 10, 10);
    ASSERT_FALSE(templ.empty());
    // Where capture or region yields nothing and the template is missing as well, both sides are
    // empty. A plain comparison would call them equal, so emptiness has to be ruled out first.
    const NoMatchCase cases[] = {
        {"failed capture and missing template", "", "", {0, 0, 10, 10}},
        {"failed capture", "", templ, {0, 0, 10, 10}},
        {"not a PNG", "adb: device offline\r\n", templ, {0, 0, 10, 10}},
        {"PNG cut short", png.substr(0, png.size() / 2), templ, {0, 0, 10, 10}},
        {"missing template", png, "", {0, 0, 10, 10}},
        {"region wholly outside, missing template", png, "", {64, 48, 80, 60}},
        {"region wholly outside", png, templ, {100, 100, 110, 110}},
        {"region left of the screen", png, templ, {-20, 0, 0, 10}},
        {"zero width", png, templ, {10, 0, 10, 10}},
        {"zero height", png, templ, {0, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        const Rect r = c.region;
        EXPECT_EQ(matchImageRegion(c.screenshot, c.templ, r.x, r.y, r.x1, r.y1), 0) << c.name;
        RgbaImage screen;
        // The result goes unchecked because several captures here cannot be decoded; the screen
        // then has no pixels, and the decoded match must answer 0 for that too.
        decodePng(c.screenshot, screen);
        EXPECT_EQ(matchDecodedRegion(screen, c.templ, r.x, r.y, r.x1, r.y1), 0) << c.name;
    }
    EXPECT_EQ(cutTemplate(png, 64, 0, 70, 10), "") << "no pixel inside";
    EXPECT_EQ(cutTemplate(png, 5, 5, 5, 5), "") << "no pixel inside";
    EXPECT_EQ(cutTemplate("GIF89a", 0, 0, 10, 10), "") << "no screen";
}

struct CropCase {
    const char* name;
    Rect region;
    int left, top, width, height;  // of the expected cut; 0 x 0 for none
};

TEST(CropImage, CornersAndClipping) {
    const RgbaImage screen = patternScreen();
    const std::string png = encodePng(screen);
    // Clipping drops what lies outside without moving the rest: {-5, -3, 3, 4} keeps columns 0 to
    // 2 and rows 0 to 3, a 3 x 4 cut that starts at the screen's own corner.
    const CropCase cases[] = {
        {"far corner outside", {0, 0, 10, 10}, 0, 0, 10, 10},
        {"corners swapped", {10, 10, 0, 0}, 0, 0, 10, 10},
        {"inside", {5, 7, 12, 20}, 5, 7, 7, 13},
        {"partly beyond right and bottom", {60, 40, 80, 60}, 60, 40, 4, 8},
        {"partly beyond left and top", {-5, -3, 3, 4}, 0, 0, 3, 4},
        {"larger than the screen", {-1, -1, 100, 100}, 0, 0, kWidth, kHeight},
        {"one pixel at the far end", {63, 47, 64, 48}, 63, 47, 1, 1},
        {"starts at the right edge", {64, 0, 70, 10}, 0, 0, 0, 0},
        {"wholly above", {0, -10, 10, 0}, 0, 0, 0, 0},
        {"zero width", {5, 5, 5, 20}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Rect r = c.region;
        const RgbaImage cut = cropImage(screen, r.x, r.y, r.x1, r.y1);
        if (c.width == 0) {
            EXPECT_TRUE(cut.empty()) << c.name;
            EXPECT_TRUE(cut.pixels.empty()) << c.name;
            continue;
        }
        // Through the template's bytes, as the screenshot assistant writes them.
        RgbaImage decoded;
        ASSERT_TRUE(decodePng(cutTemplate(png, r.x, r.y, r.x1, r.y1), decoded)) << c.name;
        const RgbaImage* images[] = {&cut, &decoded};
        for (const RgbaImage* image : images) {
            ASSERT_EQ(image->width, c.width) << c.name;
            ASSERT_EQ(image->height, c.height) << c.name;
            // These size checks must stop the test on failure, since the loops below index the
            // pixels by the expected width and height and would run past a smaller cut.
            ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4) << c.name;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(image->pixels[(static_cast<std::size_t>(y) * c.width + x) * 4 + k],
                                  screen.pixels[(static_cast<std::size_t>(c.top + y) * kWidth + c.left + x) * 4 + k])
                            << c.name << " at " << x << "," << y;
        }
    }
}

TEST(DecodePng, GivesRgbaWhateverTheFileHolds) {
    // 2 x 2, 8-bit RGB without alpha (colour type 2), as some devices capture.
    static const unsigned char kRgbPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x13, 0x49,
        0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc2, 0x0c, 0xff, 0xb9, 0x44, 0xe4, 0x00, 0x1a,
        0x58, 0x03, 0x3a, 0xe2, 0x92, 0x6e, 0xd9, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    RgbaImage image;
    ASSERT_TRUE(decodePng(std::string(reinterpret_cast<const char*>(kRgbPng), sizeof kRgbPng), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // Alpha is filled in as 255 where the file has none, so four pixels give 16 bytes, row by row.
    EXPECT_EQ(image.pixels, (std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}));

    // The image still holds the pixels of the good decode, which is what gives the two checks
    // after this one their meaning.
    EXPECT_FALSE(decodePng("not a picture", image));
    EXPECT_TRUE(image.empty()) << "a failed decode leaves no old pixels behind";
    EXPECT_TRUE(image.pixels.empty());
}

// 64-bit FNV-1a; the product wraps modulo 2^64, which is defined for unsigned types. Reading each
// byte as unsigned char keeps values above 127 from being sign-extended into the hash.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

TEST(EncodePng, SameBytesEveryTimeOnEveryThreadAndInBothBuilds) {
    const RgbaImage screen = patternScreen();
    const std::string reference = encodePng(screen);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(encodePng(screen), reference);
    // Templates cut by one build (or an older release) must match in the other:
    // these are the bytes of the fixed settings. A change here breaks every
    // template users have saved.
    EXPECT_EQ(reference.size(), 336u);
    // Catches a change in the bytes that happens to leave the length at 336.
    EXPECT_EQ(fnv1a(reference), 13543886450505029544ull);

    // Cut here from decoded pixels, but from PNG bytes in the threads, so the two forms of
    // cutTemplate must also agree byte for byte.
    const std::string templateReference = cutTemplate(screen, 7, 9, 41, 33);
    constexpr int kThreads = 8, kEncodes = 50;
    std::atomic<int> wrong{0};
    {
        std::vector<platform::JoinableThread> threads(kThreads);
        for (auto& thread : threads) {
            ASSERT_TRUE(thread.start([&] {
                for (int i = 0; i < kEncodes; ++i) {
                    if (encodePng(screen) != reference) ++wrong;
                    if (cutTemplate(reference, 7, 9, 41, 33) != templateReference) ++wrong;
                }
            }));
        }
        // Joining first makes the count final, and keeps the strings the threads hold by reference
        // alive while they run.
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);

    EXPECT_EQ(encodePng(RgbaImage{}), "");
    RgbaImage truncated = screen;
    // The size calls for 64 * 48 * 4 = 12288 bytes; a single missing one must give no PNG at all.
    truncated.pixels.pop_back();
    EXPECT_EQ(encodePng(truncated), "") << "pixels that do not fill the size";
}

}  // namespace
