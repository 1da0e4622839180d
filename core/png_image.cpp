#include "core/png_image.h"

#include <algorithm>
#include <climits>
#include <cstddef>

// stb's code lives in this file only, and static: its knobs (compression
// level, filter, flips) are ours alone, so nothing else in the program can
// change what the encoder writes. Failure strings are off, so a decode
// writes no state shared between threads.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

constexpr int kChannels = 4;
// Templates on disk were written with these: changing either changes every
// template's bytes, and old templates would never match again.
constexpr int kCompressionLevel = 8;
constexpr int kAdaptiveFilter = -1;  // stb picks each row's filter from its pixels alone

bool consistent(const RgbaImage& image) {
    return !image.empty() &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * kChannels;
}

void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

bool decodePng(const std::string& bytes, RgbaImage& image) {
    image = RgbaImage{};
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    int width = 0, height = 0, channelsInFile = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                            &width, &height, &channelsInFile, kChannels);
    if (!pixels) return false;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels);
    stbi_image_free(pixels);
    return true;
}

RgbaImage cropImage(const RgbaImage& image, int x, int y, int x1, int y1) {
    RgbaImage cut;
    if (!consistent(image)) return cut;
    const int left = std::clamp(std::min(x, x1), 0, image.width);
    const int right = std::clamp(std::max(x, x1), 0, image.width);
    const int top = std::clamp(std::min(y, y1), 0, image.height);
    const int bottom = std::clamp(std::max(y, y1), 0, image.height);
    if (left >= right || top >= bottom) return cut;
    cut.width = right - left;
    cut.height = bottom - top;
    const std::size_t rowBytes = static_cast<std::size_t>(cut.width) * kChannels;
    const std::size_t stride = static_cast<std::size_t>(image.width) * kChannels;
    cut.pixels.resize(rowBytes * static_cast<std::size_t>(cut.height));
    for (int row = 0; row < cut.height; ++row) {
        const auto from = image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top + row) * stride +
                                                                              static_cast<std::size_t>(left) * kChannels);
        std::copy(from, from + static_cast<std::ptrdiff_t>(rowBytes),
                  cut.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * rowBytes));
    }
    return cut;
}

std::string encodePng(const RgbaImage& image) {
    // stb reads these globals at each encode; setting them under the guard of
    // a function-local static orders the writes before every thread's first
    // encode, so 20 threads encoding at once never race on them.
    static const bool configured = [] {
        stbi_write_png_compression_level = kCompressionLevel;
        stbi_write_force_png_filter = kAdaptiveFilter;
        return true;
    }();
    (void)configured;
    std::string png;
    // stb sizes its buffers with int: a row filter byte per row plus the pixels.
    if (!consistent(image) ||
        (static_cast<long long>(image.width) * kChannels + 1) * image.height > INT_MAX / 2) {
        return png;
    }
    if (!stbi_write_png_to_func(appendBytes, &png, image.width, image.height, kChannels, image.pixels.data(),
                                image.width * kChannels)) {
        png.clear();
    }
    return png;
}

std::string cutTemplate(const RgbaImage& screen, int x, int y, int x1, int y1) {
    return encodePng(cropImage(screen, x, y, x1, y1));
}

std::string cutTemplate(const std::string& screenshotPng, int x, int y, int x1, int y1) {
    RgbaImage screen;
    if (!decodePng(screenshotPng, screen)) return "";
    return cutTemplate(screen, x, y, x1, y1);
}
