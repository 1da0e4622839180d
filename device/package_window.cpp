#include "device/package_window.h"

#include <string>

#include "catalogue/instance_list.h"
#include "device/adb_device.h"
#include "device/package_report.h"
#include "platform/codepage.h"
#include "ui/modal_window.h"
#include "ui/window_table.h"

namespace {

using ui::ControlKind;
using ui::ControlRow;

enum PackageControl : int {
    kHeading = 100,  // 标签1
    kLines,          // 编辑框1
};

constexpr const char* kCaption = "查看包名";
constexpr int kWidth = 744;
constexpr int kHeight = 285;

constexpr ControlRow kControls[] = {
    {kHeading, ControlKind::Label, "以下是各模拟器的包名信息", 7, 5, 160, 24},
    {kLines, ControlKind::MultiLineEdit, "", 1, 31, 727, 217},
};

class PackageWindow : public ui::ModalWindow {
protected:
    void onCreate() override {
        ui::createControls(handle(), kControls, font());
    }

    bool onMessage(UINT message, WPARAM wParam, LPARAM, LRESULT&) override {
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !filled) {
            // Set before the fill, so that another activation arriving while the commands run
            // cannot start a second one.
            filled = true;
            onPackageWindowActivated();
        }
        // The default handling still gives the focus to the window.
        return false;
    }

private:
    // Runs on the UI thread: the window waits until every ticked instance
    // has answered, as intended.
    void onPackageWindowActivated() {
        AdbDevice device;
        // One controller serves all ports and is attached anew for each. The lambda may refer to
        // it because packageReport calls it before returning.
        const std::string lines = packageReport(instanceList(), [&device](const std::string& port) {
            device.attach("127.0.0.1", port);
            return device.runCommand(kFocusedActivityCommand);
        });
        HWND box = control(kLines);
        const int end = GetWindowTextLengthW(box);
        // An empty selection at the end makes EM_REPLACESEL insert the lines without replacing
        // text.
        SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
        SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(platform::widen(lines).c_str()));
    }

    bool filled = false;
};

}  // namespace

void onViewPackageMenu(HWND owner) {
    PackageWindow window;
    window.run(owner, kCaption, kWidth, kHeight);
}
