/*
 * Carries out a change of product or boot order: the choice is written to the settings first, then
 * the marks of its group are set one by one through a callback that the shell installs. The
 * callback is shared between threads and guarded by a mutex.
 */
#include "catalogue/switches.h"

#include <mutex>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_monitor.h"
#include "core/settings.h"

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

}  // namespace

void installSwitchMarkSetter(std::function<void(SwitchMark, bool)> setter) {
    std::lock_guard<std::mutex> guard(setterLock());
    markSetter() = std::move(setter);
}

void switchProduct(EmulatorKind kind) {
    writeSetting("mnqDefault", emulatorKindInfo(kind).settingCode);
    selectEmulatorKind(kind);
    setMark(SwitchMark::Memu, kind == EmulatorKind::Memu);
    setMark(SwitchMark::Nox, kind == EmulatorKind::Nox);
    setMark(SwitchMark::LdPlayer, kind == EmulatorKind::LdPlayer);
    monitorInstanceList(1);
}

void setBootOrder(bool sequential) {
    writeSetting("startType", sequential ? "1" : "0");
    setMark(SwitchMark::SimultaneousBoot, !sequential);
    setMark(SwitchMark::SequentialBoot, sequential);
}
