// LDPlayer: its install folder from the registry, its instances from the
// folders under "vms\", their titles from the per-user config files; started
// with dnplayer.exe and closed by ending its window's process. The catalogue
// reaches it through kLdPlayerProduct; these are its texts and steps.
#pragma once

#include <string>

#include "catalogue/emulator_kind.h"

std::string ldConfigDirFor(const std::string& userName);
// Stores the user, the config folder, and folder when folder + the product's
// program exists. 1 when the folder is stored.
int applyLdDetection(const std::string& userName, const std::string& folder);

// The listing's title with every "leidian" replaced by "雷电模拟器-".
std::string readLdInstanceTitle(const std::string& name);
std::string ldTitleFromConfig(const std::string& configText, const std::string& name);
std::string ldDefaultTitle(const std::string& name);
std::string ldVmFolder(const ProductSnapshot& state, const std::string& name);

// The texts handed to the product's programs.
std::string ldLaunchParameters(const std::string& name);
std::string ldWindowTitlePart(const std::string& title);
