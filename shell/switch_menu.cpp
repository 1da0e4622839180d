#include "shell/switch_menu.h"

#include "catalogue/switches.h"

void onLdPlayerMenu() {
    switchProductWithoutWaiting(EmulatorKind::LdPlayer);
}

void onNoxMenu() {
    switchProductWithoutWaiting(EmulatorKind::Nox);
}

void onMemuMenu() {
    switchProductWithoutWaiting(EmulatorKind::Memu);
}

void onSequentialBootMenu() {
    setBootOrder(true);
}

void onSimultaneousBootMenu() {
    setBootOrder(false);
}
