// The menu handlers of the product group under "默认模拟器" and of the boot
// order; the switches themselves are the catalogue's. A product switch
// leaves its list cycle to a worker, so the window never waits for one.
#pragma once

#include <cstddef>

// The item of that row of the product table.
void onProductMenu(size_t row);
void onSequentialBootMenu();
void onSimultaneousBootMenu();
