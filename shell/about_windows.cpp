#include "shell/about_windows.h"

#include <iterator>

#include "platform/handle.h"
#include "resources/resource.h"
#include "ui/modal_window.h"
#include "ui/window_table.h"

namespace {

using ui::ControlKind;
using ui::ControlRow;

// Each main table gives this id to its picture row, and onMessage paints only the control that
// carries it. A picture row with another id would stay unpainted by this class.
constexpr int kPictureId = 100;  // 图片框1
constexpr int kPictureSize = 64;
constexpr const char* kMainFace = "微软雅黑";
constexpr int kFontPoints = 9;

// One information window: a picture, labels in the main face and, for the
// run-plan modes, labels in the window's own "宋体".
struct InfoLayout {
    const char* caption;
    int width;
    int height;
    int pictureIcon;
    const ControlRow* mainRows;
    size_t mainCount;
    // Null with a count of 0 when the window has no mode labels; onCreate tests the pointer.
    const ControlRow* modeRows;
    size_t modeCount;
};

// "关于qoz指令"
constexpr ControlRow kInstructionsRows[] = {
    {kPictureId, ControlKind::Picture, "", 19, 27, 64, 64},
    {101, ControlKind::Label,  // 标签1
     "qoz指令是基于adb加强拓展的高级指令，提供了图片识别，但必须依赖于澜拓群控程序使用，无法脱离独立运行，qoz指令能够满足"
     "大部分脚本开发需求，无需安装任何程序，即可控制模拟器，大大优化了执行效率以及稳定性",
     104, 24, 376, 72},
};

// "关于运行计划"; the modes in the order of the plan-mode menu.
constexpr ControlRow kRunPlanRows[] = {
    {kPictureId, ControlKind::Picture, "", 19, 51, 64, 64},
    {101, ControlKind::Label,  // 标签1
     "运行计划能够满足大部分人需求，无论是脚本作者，还是脚本使用者，如果灵活运用能够发挥更显著的工作效率！", 104, 24,
     376, 40},
};
constexpr ControlRow kRunPlanModeRows[] = {
    {102, ControlKind::Label, "定时模式：模拟器运行到一定时长后，自动切换到下一个模拟器，适用于脚本无法对接情况", 104,
     72, 376, 32},                                                                                      // 标签2
    {103, ControlKind::Label, "指令模式：通过触发API接口来关闭模拟器并继续往下一个执行", 104, 112, 376, 16},  // 标签3
    {104, ControlKind::Label, "中断模式：只要检测到有模拟器关掉，就会立即打开下一个", 104, 144, 376, 16},      // 标签4
};

// "关于澜拓群控"
constexpr ControlRow kAboutRows[] = {
    {kPictureId, ControlKind::Picture, "", 19, 27, 64, 64},
    {101, ControlKind::Label,  // 标签1
     "澜拓群控是在大量实际使用中逐步成长起来的模拟器群控平台，提供一整套完善的服务：既能可视化操作，也能通过API接口控制，"
     "甚至可以把局域网内的API接口映射到外网使用。",
     104, 24, 376, 72},
};

// "加入我们": the group has no published number, so the contact line is left out.
constexpr ControlRow kJoinUsRows[] = {
    {kPictureId, ControlKind::Picture, "", 24, 16, 72, 56},
    {101, ControlKind::Label,  // 标签1
     "为了能够更好的服务于众，能够使用户得到更精致的体验，诚邀您加入我们的技术交流群。", 104, 24, 296, 80},
};

// Takes the row count from the array's type, so it follows the table when rows are added or
// removed. It sets no mode rows, which is why kRunPlan is written out in full.
template <size_t N>
constexpr InfoLayout layout(const char* caption, int width, int height, int icon, const ControlRow (&rows)[N]) {
    return {caption, width, height, icon, rows, N, nullptr, 0};
}

constexpr InfoLayout kInstructions = layout("关于qoz指令", 502, 153, IDI_ABOUT_INFO, kInstructionsRows);
constexpr InfoLayout kRunPlan = {"关于运行计划", 502, 208, IDI_ABOUT_INFO, kRunPlanRows, std::size(kRunPlanRows),
                                 kRunPlanModeRows, std::size(kRunPlanModeRows)};
constexpr InfoLayout kAbout = layout("关于澜拓群控", 502, 153, IDI_ABOUT_INFO, kAboutRows);
constexpr InfoLayout kJoinUs = layout("加入我们", 422, 139, IDI_ABOUT_PEOPLE, kJoinUsRows);

class InfoWindow : public ui::ModalWindow {
public:
    explicit InfoWindow(const InfoLayout& layout) : info(layout) {}

protected:
    void onCreate() override {
        mainFont.reset(ui::makeFont(kMainFace, kFontPoints));
        picture.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(info.pictureIcon),
                                                    IMAGE_ICON, kPictureSize, kPictureSize, LR_DEFAULTCOLOR)));
        ui::createControls(handle(), info.mainRows, info.mainCount, platform::asFont(mainFont));
        if (info.modeRows) ui::createControls(handle(), info.modeRows, info.modeCount, font());
    }

    bool onMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
        // Other messages and other controls are reported as not handled, with result left
        // untouched.
        if (message != WM_DRAWITEM) return false;
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlID != kPictureId) return false;
        // Clears the whole box first, because the icon may have transparent parts and may be
        // narrower than the box.
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
        // Centred across; the join-us box is lower than its picture, which
        // loses the foot of the figures rather than their heads.
        const int left = item.rcItem.left + (item.rcItem.right - item.rcItem.left - kPictureSize) / 2;
        // In the join-us box, 72 wide, the icon starts (72 - 64) / 2 = 4 pixels in; in the boxes
        // 64 wide it starts at the left edge.
        if (picture.valid())
            DrawIconEx(item.hDC, left, item.rcItem.top, picture.get(), kPictureSize, kPictureSize, 0, nullptr, DI_NORMAL);
        // TRUE tells the sender of WM_DRAWITEM that the item has been drawn.
        result = TRUE;
        return true;
    }

private:
    // A reference, not a copy: the layout must outlive the window, as the constants above do.
    const InfoLayout& info;
    platform::UniqueFont mainFont;
    platform::UniqueIcon picture;
};

void show(HWND owner, const InfoLayout& layout) {
    InfoWindow window(layout);
    window.run(owner, layout.caption, layout.width, layout.height);
}

}  // namespace

void onAboutInstructionsMenu(HWND owner) {
    show(owner, kInstructions);
}

void onAboutRunPlanMenu(HWND owner) {
    show(owner, kRunPlan);
}

void onAboutMenu(HWND owner) {
    show(owner, kAbout);
}

void onJoinUsMenu(HWND owner) {
    show(owner, kJoinUs);
}
