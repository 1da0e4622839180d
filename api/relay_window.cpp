#include "api/relay_window.h"

#include "core/settings.h"
#include "ui/modal_window.h"
#include "ui/window_table.h"

namespace {

using ui::ControlKind;
using ui::ControlRow;

// Ids count up from 100 and tie the table rows to the control() lookups and to onCommand.
enum RelayConfigControl : int {
    kLabelAddress = 100,  // 标签1
    kEditAddress,         // 编辑框_映射_服务器地址
    kLabelNoNames,        // 标签3
    kLabelPort,           // 标签2
    kEditPort,            // 编辑框_映射_服务器端口
    kButtonSave,          // 按钮1
};

constexpr const char* kRelayConfigCaption = "配置映射服务器";
constexpr int kRelayConfigWidth = 383;
constexpr int kRelayConfigHeight = 169;

// Both edits start empty and get their texts in onRelayConfigWindowCreated.
constexpr ControlRow kRelayConfigControls[] = {
    {kLabelAddress, ControlKind::Label, "远程服务器：", 24, 16, 72, 24},
    {kEditAddress, ControlKind::Edit, "", 100, 16, 204, 24},
    {kLabelNoNames, ControlKind::Label, "不支持域名", 310, 18, 73, 24},
    {kLabelPort, ControlKind::Label, "服务器端口：", 24, 57, 72, 24},
    {kEditPort, ControlKind::Edit, "", 100, 56, 204, 24},
    {kButtonSave, ControlKind::Button, "保存", 288, 102, 72, 28},
};

class RelayConfigWindow : public ui::ModalWindow {
protected:
    void onCreate() override {
        ui::createControls(handle(), kRelayConfigControls, font());
        onRelayConfigWindowCreated();
    }

    void onCommand(int id, int code) override {
        if (id == kButtonSave && code == BN_CLICKED) onRelayConfigSaveClicked();
    }

private:
    void onRelayConfigWindowCreated() {
        ui::setControlText(control(kEditPort), readSetting("proxyPort"));
        ui::setControlText(control(kEditAddress), readSetting("proxyAddr"));
    }

    // Both texts as typed, unchecked.
    void onRelayConfigSaveClicked() {
        writeSetting("proxyPort", ui::controlText(control(kEditPort)));
        writeSetting("proxyAddr", ui::controlText(control(kEditAddress)));
        close();
    }
};

}  // namespace

void showRelayConfigWindow(HWND owner) {
    RelayConfigWindow window;
    window.run(owner, kRelayConfigCaption, kRelayConfigWidth, kRelayConfigHeight);
}
