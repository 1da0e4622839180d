#include "catalogue/launch_close.h"

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/text_replace.h"
#include "catalogue/window_search.h"
#include "platform/command_line.h"
#include "platform/process.h"

std::string ldLaunchParameters(const std::string& name) {
    return "index=" + replaceAll(name, "leidian", "");
}

std::string ldWindowTitlePart(const std::string& title) {
    return replaceAll(title, "-0", "");
}

std::string noxLaunchParameters(const std::string& name, const std::string& package) {
    return "-clone:" + name + " -package:" + package;
}

std::string noxQuitParameters(const std::string& name) {
    return "-clone:" + name + " -quit";
}

void launchLdInstance(const std::string& name) {
    const std::string folder = productState().ldInstallDir();
    platform::shellOpen(folder + "dnplayer.exe", ldLaunchParameters(name), folder);
}

void launchMemuInstance(const std::string& name) {
    const std::string folder = productState().memuInstallDir();
    platform::shellOpen(folder + "MEmuConsole.exe", name, folder);
}

void launchNoxInstance(const std::string& name, const std::string& package) {
    const std::string folder = productState().noxInstallDir();
    platform::shellOpen(folder + "bin\\Nox.exe", noxLaunchParameters(name, package), folder);
}

void closeLdInstance(const std::string& name) {
    const std::string title = ldWindowTitlePart(readLdInstanceTitle(name));
    const unsigned pid = getWindowProcessId(findTopWindow("dnplayer.exe", "LDPlayerMainFrame", title));
    platform::runHidden("cmd /c taskkill /F /PID " + std::to_string(pid), {}, true);
}

void closeMemuInstance(const std::string& name) {
    const std::string title = queryMemuInstanceTitle(name);
    platform::terminateProcessById(getWindowProcessId(findTopWindow("MEmu.exe", "Qt5QWindowIcon", title)));
}

void closeNoxInstance(const std::string& name) {
    platform::shellOpen(productState().noxInstallDir() + "bin\\Nox.exe", noxQuitParameters(name), {});
}

void closeInstance(const std::string& name) {
    const std::string kind = productState().selectedKindName();
    if (kind == kLdPlayerName) {
        closeLdInstance(name);
    } else if (kind == kMemuName) {
        closeMemuInstance(name);
    } else if (kind == kNoxName) {
        closeNoxInstance(name);
    }
}
