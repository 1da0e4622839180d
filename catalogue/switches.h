// The product and boot-order switches, called by the shell's menu handlers and
// by the API. Each stores its choice at once and moves the check marks of its
// menu group.
#pragma once

#include <functional>

#include "catalogue/emulator_kind.h"

// One check mark: a product's item under "默认模拟器" or a boot order.
struct SwitchMark {
    enum class Group { Product, SequentialBoot, SimultaneousBoot };
    Group group;
    EmulatorKind kind = {};  // of a Product mark

    static SwitchMark product(EmulatorKind kind) { return {Group::Product, kind}; }
    bool operator==(const SwitchMark&) const = default;
};

// How a switch reaches the menu's check marks; the shell installs it at
// start-up. It must have set the mark when it returns, from any thread.
void installSwitchMarkSetter(std::function<void(SwitchMark, bool checked)> setter);

// Stores kind as the default product and selects it, then refills the instance
// list with one list cycle in the calling thread.
void switchProduct(EmulatorKind kind);
// The same for a thread that must not wait for a list cycle (the UI thread: a
// cycle waits for the one under way and may run a tool per instance). The
// setting, the selection and the marks have changed when it returns; the cycle
// runs on a worker thread and its rows arrive as any cycle's do. Switches made
// before that cycle lists the instances share it.
void switchProductWithoutWaiting(EmulatorKind kind);
void setBootOrder(bool sequential);
