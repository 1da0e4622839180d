// A made-up phone screen for image tests and timings: status bar, title bar,
// a photo card with gradients and noise, list rows of text-like glyphs with
// anti-aliased edges, a navigation bar. Integer arithmetic and our own random
// numbers only, so a seed gives the same pixels in both builds; a real
// screenshot's mix of flat and busy areas matters to the PNG decoder's speed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/png_image.h"

namespace synthetic {

struct Colour {
    int r, g, b;
};

class Random {
public:
    explicit Random(std::uint32_t seed) : state((seed ^ 0xA5A5A5A5u) * 2654435761u) {
        if (state == 0) state = 1;
    }
    std::uint32_t next() {  // xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state;
};

class Canvas {
public:
    Canvas(int width, int height) {
        image.width = std::max(width, 0);
        image.height = std::max(height, 0);
        image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
    }
    void set(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        unsigned char* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
        p[0] = static_cast<unsigned char>(std::clamp(c.r, 0, 255));
        p[1] = static_cast<unsigned char>(std::clamp(c.g, 0, 255));
        p[2] = static_cast<unsigned char>(std::clamp(c.b, 0, 255));
    }
    void fill(int left, int top, int right, int bottom, Colour c) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) set(x, y, c);
    }
    RgbaImage image;
};

inline Colour blend(Colour a, Colour b, int weight256) {
    return {a.r + (b.r - a.r) * weight256 / 256, a.g + (b.g - a.g) * weight256 / 256,
            a.b + (b.b - a.b) * weight256 / 256};
}

// A line of "characters": 5 x 7 random cells each, edge pixels half blended
// as a font renderer's anti-aliasing would.
inline void drawText(Canvas& canvas, Random& random, int x, int y, int glyphHeight, int characters, Colour ink,
                     Colour paper) {
    const int glyphWidth = std::max(glyphHeight * 5 / 7, 1);
    for (int n = 0; n < characters; ++n, x += glyphWidth + glyphWidth / 3) {
        if (random.below(6) == 0) continue;  // a blank between words
        const std::uint32_t bits = random.next();
        for (int py = 0; py < glyphHeight; ++py) {
            for (int px = 0; px < glyphWidth; ++px) {
                const int cx = px * 5 / glyphWidth, cy = py * 7 / glyphHeight;
                if (!((bits >> ((cy * 5 + cx) % 32)) & 1u)) continue;
                const bool edge = (px + 1) * 5 / glyphWidth != cx || (py + 1) * 7 / glyphHeight != cy;
                canvas.set(x + px, y + py, edge ? blend(paper, ink, 140) : ink);
            }
        }
    }
}

inline RgbaImage phoneScreen(int width, int height, std::uint32_t seed) {
    Canvas canvas(width, height);
    Random random(seed);
    const int w = canvas.image.width, h = canvas.image.height;
    if (w == 0 || h == 0) return canvas.image;
    const int status = std::max(h / 28, 1), title = std::max(h / 12, 1), nav = std::max(h / 14, 1);
    const Colour statusInk{240, 240, 240}, statusBar{28, 36, 48}, titleBar{33, 112, 198}, page{246, 247, 249};

    // Page background: a faint vertical gradient, in bands as 8-bit colour gives it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int shade = 12 * y / h;
            canvas.set(x, y, {page.r - shade, page.g - shade, page.b - shade / 2});
        }
    canvas.fill(0, 0, w, status, statusBar);
    drawText(canvas, random, w / 60, status / 5, status * 3 / 5, 5, statusInk, statusBar);        // clock
    drawText(canvas, random, w - w / 8, status / 5, status * 3 / 5, 6, statusInk, statusBar);      // icons
    canvas.fill(0, status, w, status + title, titleBar);
    drawText(canvas, random, w / 20, status + title / 3, title / 3, 14, {255, 255, 255}, titleBar);

    // Photo card on the left: two gradients, a few soft discs, sensor noise.
    const int top = status + title + h / 40, bottom = h - nav - h / 40;
    const int cardLeft = w / 40, cardRight = w * 2 / 5;
    const int discs = 4;
    int discX[discs], discY[discs], discR[discs];
    for (int i = 0; i < discs; ++i) {
        discX[i] = cardLeft + random.below(std::max(cardRight - cardLeft, 1));
        discY[i] = top + random.below(std::max(bottom - top, 1));
        discR[i] = 4 + random.below(std::max(h / 6, 1));
    }
    for (int y = top; y < bottom; ++y)
        for (int x = cardLeft; x < cardRight; ++x) {
            const int u = 255 * (x - cardLeft) / std::max(cardRight - cardLeft, 1);
            const int v = 255 * (y - top) / std::max(bottom - top, 1);
            Colour c{60 + u / 2, 90 + v / 3, 160 - v / 2};
            for (int i = 0; i < discs; ++i) {
                const int dx = x - discX[i], dy = y - discY[i], r = discR[i];
                const int d2 = dx * dx + dy * dy;
                if (d2 < r * r) c = blend(c, {250, 210, 120}, 256 - 256 * d2 / (r * r));
            }
            const int noise = random.below(9) - 4;
            canvas.set(x, y, {c.r + noise, c.g + noise, c.b + noise});
        }

    // List rows on the right: an icon, a title line, a grey detail line, a separator.
    const int rowHeight = std::max(h / 9, 4), listLeft = cardRight + w / 40;
    for (int y = top; y + rowHeight <= bottom; y += rowHeight) {
        const int icon = rowHeight * 2 / 3;
        const Colour iconColour{random.below(200), random.below(200), random.below(200)};
        canvas.fill(listLeft, y + rowHeight / 6, listLeft + icon, y + rowHeight / 6 + icon, iconColour);
        const int textLeft = listLeft + icon + w / 80;
        drawText(canvas, random, textLeft, y + rowHeight / 6, rowHeight / 4, 10 + random.below(20), {30, 30, 30}, page);
        drawText(canvas, random, textLeft, y + rowHeight / 2, rowHeight / 5, 20 + random.below(30), {120, 120, 120},
                 page);
        canvas.fill(textLeft, y + rowHeight - 1, w - w / 40, y + rowHeight, {220, 220, 224});
    }

    // Navigation bar: three keys.
    canvas.fill(0, h - nav, w, h, {0, 0, 0});
    for (int k = 1; k <= 3; ++k) {
        const int cx = w * k / 4, cy = h - nav / 2, r = std::max(nav / 4, 1);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) canvas.set(x, y, {200, 200, 200});
    }
    return canvas.image;
}

}  // namespace synthetic
