#include "automation/image_match.h"

int matchDecodedRegion(const RgbaImage& screen, const std::string& templateBytes, int x, int y, int x1, int y1) {
    // A missing template reads as no bytes, and an empty region cuts to no
    // bytes: both must stay "not found", never "equal".
    if (screen.empty() || templateBytes.empty()) return 0;
    const std::string region = cutTemplate(screen, x, y, x1, y1);
    return !region.empty() && region == templateBytes ? 1 : 0;
}

int matchImageRegion(const std::string& screenshot, const std::string& templateBytes, int x, int y, int x1, int y1) {
    if (templateBytes.empty()) return 0;  // no decode for a template that cannot match
    RgbaImage screen;
    if (!decodePng(screenshot, screen)) return 0;
    return matchDecodedRegion(screen, templateBytes, x, y, x1, y1);
}
