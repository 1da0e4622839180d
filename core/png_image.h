// PNG pictures as pixels and back, with one encoder and fixed settings: the
// same rectangle of the same screen always encodes to the same bytes, which
// is what the image-template test compares.
#pragma once

#include <string>
#include <vector>

// Pixels as RGBA bytes, row by row from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
};

// False (and an empty image) when the bytes are no PNG picture.
bool decodePng(const std::string& bytes, RgbaImage& image);

// The rectangle between the corners (x, y) and (x1, y1), in either order; the
// far corner lies outside it, so "0,0,10,10" gives 10 x 10 pixels. Cut to the
// image; empty when nothing of it is inside.
RgbaImage cropImage(const RgbaImage& image, int x, int y, int x1, int y1);

// "" for an empty image.
std::string encodePng(const RgbaImage& image);

// The rectangle as template bytes, cropped and encoded as above: how the
// screenshot assistant saves a template and how a script line's image test
// cuts the screen it compares; "" when the rectangle holds no pixel.
std::string cutTemplate(const RgbaImage& screen, int x, int y, int x1, int y1);
std::string cutTemplate(const std::string& screenshotPng, int x, int y, int x1, int y1);
