// Linked into a copy of the program for the boot-timeout test: its boot probe
// gives up after three tries 200 ms apart instead of 300 tries a second apart.
#include "automation/boot_worker.h"

namespace {

const bool kQuickProbe = (setBootProbeForTests({3, 200}), true);

}  // namespace
