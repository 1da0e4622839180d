#include "shell/relay_menu.h"

#include "api/relay_client.h"
#include "api/relay_window.h"
#include "api/socket_object.h"
#include "core/settings.h"
#include "shell/main_window.h"

namespace {

constexpr unsigned kHeartbeatMs = 5000;

// Made at the first relay command and never released: its threads may still
// run while the program ends. The main window lives as long.
RelayClient& relayClient(MainWindow& window) {
    static RelayClient& client =
        *new RelayClient(*sharedSocketObject, {relayServerAddressFrom(readSetting("relayServerAddress"))},
                         [&window](const std::string& text) { window.requestStatusText(0, text); });
    return client;
}

}  // namespace

void onRelayConfigMenu(HWND owner) {
    showRelayConfigWindow(owner);
}

// The three steps run whether or not the connection stands; check marks stay.
void onRelayOnMenu(MainWindow& window) {
    relayClient(window).startRelay();
    writeSetting("netWorkProxy", "1");
    window.setHeartbeatInterval(kHeartbeatMs);
}

void onRelayOffMenu(MainWindow& window) {
    relayClient(window).stopRelay();
    writeSetting("netWorkProxy", "0");
    window.setHeartbeatInterval(0);
}

void onRelayHeartbeatTimer(MainWindow& window) {
    relayClient(window).sendRelayHeartbeat();
}
