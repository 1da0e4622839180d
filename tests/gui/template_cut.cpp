// template_cut.exe: GUI test equipment for image templates.
//
//   template_cut cut SCREEN.png X Y X1 Y1 OUT.png   writes the template the
//       program cuts from that region (cutTemplate's bytes)
//   template_cut screen OUT.png W H SEED            writes a made-up phone screen
//       (tests/support/synthetic_screen.h), the same for the same arguments
//
// Exit codes: 0 done, 1 failed (unreadable screen, no pixel in the region,
// file not written), 2 usage.
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "automation/image_match.h"
#include "core/png_image.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/support/synthetic_screen.h"

namespace {

constexpr int kFailed = 1, kUsage = 2;

bool toInt(const std::wstring& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoll(text.c_str(), &end, 10);
    return errno == 0 && *end == L'\0' && value >= low && value <= high;
}

int cut(const std::vector<std::wstring>& args) {
    long long corner[4];
    for (int i = 0; i < 4; ++i) {
        if (!toInt(args[3 + i], INT32_MIN, INT32_MAX, corner[i])) return kUsage;
    }
    std::string screen;
    if (!platform::readWholeFile(platform::narrowPath(args[2]), screen)) return kFailed;
    const std::string templ = cutTemplate(screen, static_cast<int>(corner[0]), static_cast<int>(corner[1]),
                                          static_cast<int>(corner[2]), static_cast<int>(corner[3]));
    if (templ.empty()) return kFailed;
    return platform::writeWholeFile(platform::narrowPath(args[7]), templ) ? 0 : kFailed;
}

int screen(const std::vector<std::wstring>& args) {
    long long width = 0, height = 0, seed = 0;
    if (!toInt(args[3], 1, 8192, width) || !toInt(args[4], 1, 8192, height) || !toInt(args[5], 0, UINT32_MAX, seed)) {
        return kUsage;
    }
    const std::string png = encodePng(
        synthetic::phoneScreen(static_cast<int>(width), static_cast<int>(height), static_cast<std::uint32_t>(seed)));
    if (png.empty()) return kFailed;
    return platform::writeWholeFile(platform::narrowPath(args[2]), png) ? 0 : kFailed;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return kUsage;
    const std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    if (args.size() == 8 && args[1] == L"cut") return cut(args);
    if (args.size() == 6 && args[1] == L"screen") return screen(args);
    std::fputs("usage: template_cut cut SCREEN.png X Y X1 Y1 OUT.png\n"
               "       template_cut screen OUT.png W H SEED\n",
               stderr);
    return kUsage;
}
