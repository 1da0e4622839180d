// Nox: its install folder from the registry's open command, its instances and
// titles from the multi-player XML, their ports from the machine files; started
// and stopped with bin\Nox.exe. The catalogue reaches it through kNoxProduct;
// these are its texts and steps.
#pragma once

#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"

std::string noxFolderFromCommandValue(const std::string& value);
// Stores the user, and the folder when folder + the product's program exists.
// 1 when the folder is stored.
int applyNoxDetection(const std::string& userName, const std::string& commandValue);

// Strips every "_0" from name, in the caller's text too.
std::string readNoxAdbPort(std::string& name);

// What the listing cuts out of the texts it reads.
std::string noxPortFromMachine(const std::string& machineText);
struct NoxListEntry {
    std::string name;
    std::string title;
};
std::vector<NoxListEntry> noxEntriesFromList(const std::string& listFileUtf8);
std::string stripNoxSuffix(const std::string& id);

// Paths, and the texts handed to the product's program.
std::string noxListPathFor(const std::string& userName);
std::string noxVmFolder(const ProductSnapshot& state, const std::string& name);
std::string noxLaunchParameters(const std::string& name, const std::string& package);
std::string noxQuitParameters(const std::string& name);
