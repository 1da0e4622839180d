// The product and boot-order switches: menu handlers that the API calls too.
// Each stores its choice at once and moves the check marks of its menu group.
#pragma once

#include <functional>

enum class SwitchMark { LdPlayer, Nox, Memu, SequentialBoot, SimultaneousBoot };

// How a switch reaches the menu's check marks; the shell installs it at
// start-up. It must have set the mark when it returns, from any thread.
void installSwitchMarkSetter(std::function<void(SwitchMark, bool checked)> setter);

void onLdPlayerMenu();
void onNoxMenu();
void onMemuMenu();
void onSequentialBootMenu();
void onSimultaneousBootMenu();
