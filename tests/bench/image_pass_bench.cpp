// Not a test: times one image pass of the interpreter beyond the capture
// (decode the screen's PNG, cut the region, encode it, compare with the
// template) on a made-up 1280x720 phone screen, or on a capture given as
// SCREEN.png, and the decode alone. Every pass decodes afresh, as the
// interpreter does. Both builds:
//   BUILD/tests/bench/image_pass_bench [RUNS [SCREEN.png]]
//   BUILD/wine-run.sh BUILD/tests/bench/image_pass_bench.exe [RUNS [SCREEN.png]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>  // std::chrono's clocks; <chrono> itself does not compile as GBK
#include <vector>

#include "automation/image_match.h"
#include "core/png_image.h"
#include "platform/files.h"
#include "tests/support/synthetic_screen.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSeed = 1;
constexpr int kX = 600, kY = 200, kX1 = 700, kY1 = 240;  // 100 x 40, on list text

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Times {
    double median, p90;
};

template <typename Work>
Times time(int runs, Work work) {
    for (int i = 0; i < 3; ++i) work();  // the heap's first growth is no pass's cost
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        work();
        times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[(times.size() * 9 + 9) / 10 - 1]};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    std::string png;
    char origin[160];
    if (argc > 2) {
        platform::readWholeFile(argv[2], png);
        std::snprintf(origin, sizeof origin, "capture %s", argv[2]);
    } else {
        const double start = nowMs();
        png = encodePng(synthetic::phoneScreen(kWidth, kHeight, kSeed));
        std::snprintf(origin, sizeof origin, "synthetic phone screen (seed %d), encoded by our encoder (encodePng) in %.0f ms",
                      kSeed, nowMs() - start);
    }
    RgbaImage screen;
    if (!decodePng(png, screen)) {
        std::fprintf(stderr, "%s: no PNG picture\n", origin);
        return 1;
    }
    const std::string templ = cutTemplate(screen, kX, kY, kX1, kY1);

    bool ok = !png.empty() && !templ.empty();
    const Times decode = time(runs, [&] {
        RgbaImage decoded;
        ok = decodePng(png, decoded) && decoded.width == screen.width && ok;
    });
    const Times pass = time(runs, [&] { ok = matchImageRegion(png, templ, kX, kY, kX1, kY1) == 1 && ok; });
    const Times cut = time(runs, [&] { ok = matchDecodedRegion(screen, templ, kX, kY, kX1, kY1) == 1 && ok; });

    std::printf("screen: %dx%d %s, %zu bytes\n", screen.width, screen.height, origin, png.size());
    std::printf("region: %dx%d at %d,%d; template %zu bytes; runs: %d\n", kX1 - kX, kY1 - kY, kX, kY, templ.size(), runs);
    std::printf("decode alone:                        median %6.2f ms, p90 %6.2f ms\n", decode.median, decode.p90);
    std::printf("crop + encode + compare:             median %6.2f ms, p90 %6.2f ms\n", cut.median, cut.p90);
    std::printf("pass (decode+crop+encode+compare):   median %6.2f ms, p90 %6.2f ms (aim: at most 15 ms)\n",
                pass.median, pass.p90);
    if (!ok) std::printf("some runs gave wrong results\n");
    return ok ? 0 : 1;
}
