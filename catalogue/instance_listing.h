// The instances of the selected product: name, title and adb port of each, read
// from the product's own files and, for MEmu, its management tool. Nothing is
// cached; every call reads afresh. Safe from any thread: each call works on its
// own data and a copy of the product state.
#pragma once

#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"

struct ListedInstance {
    std::string name;
    std::string title;
    std::string adbPort;
};

// The listing of the selected product in listing order; empty with no product.
std::vector<ListedInstance> listInstanceRows();
// The same as three parallel lists, emptied first.
void listInstances(std::vector<std::string>& names, std::vector<std::string>& titles, std::vector<std::string>& ports);
void listLdInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                     std::vector<std::string>& ports);
void listMemuInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                       std::vector<std::string>& ports);
void listNoxInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                      std::vector<std::string>& ports);

// The listing's title with every "leidian" replaced by "雷电模拟器-".
std::string readLdInstanceTitle(const std::string& name);
// "" when the machine has no title.
std::string queryMemuInstanceTitle(const std::string& name);
std::string readMemuAdbPort(const std::string& name);
// Strips every "_0" from name, in the caller's text too.
std::string readNoxAdbPort(std::string& name);

// What the listings cut out of the texts they read.
std::string readInstanceFile(const std::string& path);  // up to the first zero byte; "" when unreadable
std::string ldTitleFromConfig(const std::string& configText, const std::string& name);
std::string ldDefaultTitle(const std::string& name);
std::string firstHostPort(const std::string& machineText);
std::string noxPortFromMachine(const std::string& machineText);
std::vector<std::string> memuMachineNames(const std::string& listOutput);
std::string memuTitleFromOutput(const std::string& titleOutput);
struct NoxListEntry {
    std::string name;
    std::string title;
};
std::vector<NoxListEntry> noxEntriesFromList(const std::string& listFileUtf8);
std::string stripNoxSuffix(const std::string& id);
// Names from other programs' output go into paths and command lines: a name that
// could leave its folder or change a command line is refused.
bool isSafeInstanceName(const std::string& name);

// Paths and command lines of the listings.
std::string noxListPathFor(const std::string& userName);
std::string memuManageFolder(const std::string& memuInstallDir);
std::string memuListCommand();
std::string memuTitleCommand(const std::string& name);
std::string ldVmFolder(const ProductSnapshot& state, const std::string& name);
std::string memuVmFolder(const ProductSnapshot& state, const std::string& name);
std::string noxVmFolder(const ProductSnapshot& state, const std::string& name);
