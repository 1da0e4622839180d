/*
 * Turns menu picks into catalogue switches; a row past the end of the product table does nothing.
 */
#include "shell/switch_menu.h"

#include "catalogue/emulator_kind.h"
#include "catalogue/switches.h"

void onProductMenu(size_t row) {
    if (row < kEmulatorKinds.size()) switchProductWithoutWaiting(kEmulatorKinds[row].kind);
}

void onSequentialBootMenu() {
    setBootOrder(true);
}

void onSimultaneousBootMenu() {
    setBootOrder(false);
}
