#include "device/screenshot_window.h"

#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "core/png_image.h"
#include "device/adb_device.h"
#include "device/screenshot_tool.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "ui/modal_window.h"
#include "ui/window_table.h"

namespace {

using ui::ControlKind;
using ui::ControlRow;

enum ScreenshotControl : int {
    kHint = 100,   // 标签2
    kPickerLabel,  // 标签3
    kPicker,       // 组合框1
    kRangeLabel,   // 标签1
    kRange,        // 编辑框1
    kCapture,      // 按钮_截屏
    kSave,         // 按钮_保存
    kPicture,      // 图片框1
};

constexpr const char* kCaption = "截图助手";
constexpr int kWidth = 424;
constexpr int kHeight = 364;

constexpr ControlRow kControls[] = {
    {kHint, ControlKind::Label, "建议使用按键精灵抓抓工具，配合【选取范围】的坐标截图保存", 16, 8, 392, 16},
    {kPickerLabel, ControlKind::Label, "模拟器", 16, 32, 51, 24},
    {kPicker, ControlKind::ComboList, "", 71, 34, 341, 20},
    {kRangeLabel, ControlKind::Label, "范围输入", 16, 65, 51, 24},
    {kRange, ControlKind::Edit, "", 71, 64, 217, 26},
    {kCapture, ControlKind::Button, "截图", 296, 62, 56, 32},
    {kSave, ControlKind::Button, "保存", 354, 62, 56, 32},
    {kPicture, ControlKind::Picture, "", 15, 107, 394, 220},
};

void showMessage(HWND owner, const char* text, UINT icon) {
    MessageBoxW(owner, platform::widen(text).c_str(), L"", icon | MB_OK);
}

// The cut-out at its own size in the box's top left corner, the rest of the
// box in the window's colour.
void drawCutOut(const DRAWITEMSTRUCT& item, const std::string& cutOut) {
    // Painted before the decoding, so an empty or unreadable cut-out leaves a plain box and a
    // smaller one does not show the rest of the last picture.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    RgbaImage image;
    if (!decodePng(cutOut, image) || image.empty()) return;
    std::vector<unsigned char> bgra(image.pixels.size());
    // A 32-bit DIB stores blue first, so red and blue change places: the pixel 10, 20, 30, 255
    // becomes 30, 20, 10, 255. The bound i + 3 stops before an incomplete last pixel.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        bgra[i] = image.pixels[i + 2];
        bgra[i + 1] = image.pixels[i + 1];
        bgra[i + 2] = image.pixels[i];
        bgra[i + 3] = image.pixels[i + 3];
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    // At four bytes a pixel each row already ends on the four-byte boundary a DIB requires, so
    // bgra needs no padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(item.hDC, item.rcItem.left, item.rcItem.top, static_cast<DWORD>(image.width),
                      static_cast<DWORD>(image.height), 0, 0, 0, static_cast<UINT>(image.height), bgra.data(), &info,
                      DIB_RGB_COLORS);
}

class ScreenshotWindow : public ui::ModalWindow {
protected:
    void onCreate() override {
        ui::createControls(handle(), kControls, font());
        onScreenshotWindowCreated();
    }

    void onCommand(int id, int code) override {
        // The picker and the range box report their changes with other, non-zero codes, which stop
        // here.
        if (code != BN_CLICKED) return;
        if (id == kCapture) onCaptureClicked();
        if (id == kSave) onSaveCaptureClicked();
    }

    bool onMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
        if (message != WM_DRAWITEM) return false;
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlID != kPicture) return false;
        drawCutOut(item, cutOut);
        // TRUE is the answer Windows expects from a handler that has drawn the item.
        result = TRUE;
        return true;
    }

private:
    void onScreenshotWindowCreated() {
        HWND picker = control(kPicker);
        // The list is filled once, so an instance started later is missing until the window is
        // opened again. The widened text is a temporary that lives until SendMessageW returns, by
        // which time the combo box has its own copy.
        for (const std::string& item : screenshotPickerItems(instanceList().snapshot()))
            SendMessageW(picker, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::widen(item).c_str()));
    }

    // Runs on the UI thread: the window waits for the screenshot, as intended.
    void onCaptureClicked() {
        AdbDevice device;
        if (selectedProductRefuses(kAdbOnPorts)) {
            showMessage(handle(), "暂不支持雷电模拟器", MB_ICONWARNING);
            return;
        }
        device.attach("127.0.0.1", pickedPort(ui::controlText(control(kPicker))));
        const std::optional<CaptureRange> range = parseCaptureRange(ui::controlText(control(kRange)));
        if (!range) return;
        cutOut = cutTemplate(device.captureScreen(), range->x, range->y, range->x1, range->y1);
        InvalidateRect(control(kPicture), nullptr, FALSE);
    }

    void onSaveCaptureClicked() {
        switch (saveTemplate(platform::programFolder(), ui::controlText(control(kRange)), cutOut)) {
            case TemplateSave::Saved: showMessage(handle(), kTemplateSaved, MB_ICONINFORMATION); break;
            case TemplateSave::Refused: showMessage(handle(), kTemplateRefused, MB_ICONWARNING); break;
            case TemplateSave::Failed: showMessage(handle(), kTemplateFailed, MB_ICONWARNING); break;
        }
    }

    // The picture box's content: the encoded cut-out, what a save writes.
    std::string cutOut;
};

}  // namespace

void onScreenshotClicked(HWND owner) {
    ScreenshotWindow window;
    window.run(owner, kCaption, kWidth, kHeight);
}
