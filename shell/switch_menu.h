// The menu handlers of the product group under "默认模拟器" and of the boot
// order; the switches themselves are the catalogue's. A product switch
// leaves its list cycle to a worker, so the window never waits for one.
#pragma once

void onLdPlayerMenu();
void onNoxMenu();
void onMemuMenu();
void onSequentialBootMenu();
void onSimultaneousBootMenu();
