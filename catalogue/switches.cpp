#include "catalogue/switches.h"

#include <mutex>
#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "catalogue/instance_monitor.h"
#include "core/settings.h"
#include "platform/threads.h"

namespace {

std::mutex& setterLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::function<void(SwitchMark, bool)>& markSetter() {
    static auto* setter = new std::function<void(SwitchMark, bool)>;
    return *setter;
}

void setMark(SwitchMark mark, bool checked) {
    std::function<void(SwitchMark, bool)> setter;
    {
        std::lock_guard<std::mutex> guard(setterLock());
        setter = markSetter();
    }
    // Called on a copy after the lock is released, so a slow setter blocks no other thread here;
    // with none installed the mark is skipped.
    if (setter) setter(mark, checked);
}

void selectAndMark(EmulatorKind kind) {
    writeSetting("mnqDefault", emulatorKindInfo(kind).settingCode);
    selectEmulatorKind(kind);
    // Last row first: the order the marks have always moved in.
    for (size_t row = kEmulatorKinds.size(); row-- > 0;) {
        setMark(SwitchMark::product(kEmulatorKinds[row].kind), kEmulatorKinds[row].kind == kind);
    }
}

// The cycles that switches made without waiting ask for, run by one worker
// thread at a time, which ends when no switch is waiting for a cycle.
class SwitchCycles {
public:
    void ask() {
        {
            std::lock_guard<std::mutex> guard(lock);
            asked = true;
            if (working) return;
            working = true;
        }
        // Without a thread the monitor's own next cycle lists the new product.
        if (!platform::startDetachedThread([this] { work(); })) {
            std::lock_guard<std::mutex> guard(lock);
            working = false;
        }
    }

private:
    void work() {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!asked) {
                    working = false;
                    return;
                }
            }
            runCycle();
        }
    }

    void runCycle() {
        MonitorSources sources = installedMonitorSources();
        // Every switch made before the listing reads the selected product is
        // served by this cycle; one made after it needs the next.
        sources.listInstances = [this, list = sources.listInstances](std::vector<std::string>& names,
                                                                     std::vector<std::string>& titles,
                                                                     std::vector<std::string>& ports) {
            {
                std::lock_guard<std::mutex> guard(lock);
                asked = false;
            }
            if (list) list(names, titles, ports);
        };
        runListCycle(instanceList(), planNames(), sources);
    }

    std::mutex lock;
    bool asked = false;    // guarded by lock
    bool working = false;  // guarded by lock: a worker runs or is about to
};

SwitchCycles& switchCycles() {
    static SwitchCycles* cycles = new SwitchCycles;
    return *cycles;
}

}  // namespace

void installSwitchMarkSetter(std::function<void(SwitchMark, bool)> setter) {
    std::lock_guard<std::mutex> guard(setterLock());
    markSetter() = std::move(setter);
}

void switchProduct(EmulatorKind kind) {
    selectAndMark(kind);
    monitorInstanceList(1);
}

void switchProductWithoutWaiting(EmulatorKind kind) {
    selectAndMark(kind);
    switchCycles().ask();
}

void setBootOrder(bool sequential) {
    writeSetting("startType", sequential ? "1" : "0");
    setMark({SwitchMark::Group::SimultaneousBoot}, !sequential);
    setMark({SwitchMark::Group::SequentialBoot}, sequential);
}
