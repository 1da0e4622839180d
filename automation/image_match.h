// The image-template test of the script instructions: a region of the screen,
// cut out and encoded again, equals a template file's bytes exactly. Templates
// are cut by the same code (cutTemplate, used by the screenshot assistant), so a template matches
// exactly the screens on which its rectangle is the same pixel for pixel.
#pragma once

#include <string>

#include "core/png_image.h"

// 1 when the region of the decoded screen encodes to template's bytes, else 0.
// A screen without pixels, an empty region or an empty template never match.
int matchDecodedRegion(const RgbaImage& screen, const std::string& templateBytes, int x, int y, int x1, int y1);
// The same on the screenshot's PNG bytes.
int matchImageRegion(const std::string& screenshot, const std::string& templateBytes, int x, int y, int x1, int y1);
