/*
 * Each handler passes one fixed choice on: a product to switchProduct, or to setBootOrder true for
 * sequential and false for simultaneous boot.
 */
#include "shell/switch_menu.h"

#include "catalogue/switches.h"

void onLdPlayerMenu() {
    switchProduct(EmulatorKind::LdPlayer);
}

void onNoxMenu() {
    switchProduct(EmulatorKind::Nox);
}

void onMemuMenu() {
    switchProduct(EmulatorKind::Memu);
}

void onSequentialBootMenu() {
    setBootOrder(true);
}

void onSimultaneousBootMenu() {
    setBootOrder(false);
}
