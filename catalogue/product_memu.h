// MEmu: its install folder from the registry's apk icon, its instances and
// their titles from its management tool (MEmuManage.exe), their ports from the
// machine files; started with MEmuConsole.exe and closed by ending its window's
// process. The catalogue reaches it through kMemuProduct; these are its texts
// and steps.
#pragma once

#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"

std::string memuFolderFromIconValue(const std::string& value);
// Stores the folder when folder + the product's program exists; 1 when stored.
int applyMemuDetection(const std::string& iconValue);

// "" when the machine has no title.
std::string queryMemuInstanceTitle(const std::string& name);
std::string readMemuAdbPort(const std::string& name);

// What the listing cuts out of the management tool's answers.
std::vector<std::string> memuMachineNames(const std::string& listOutput);
std::string memuTitleFromOutput(const std::string& titleOutput);

// Paths and command lines of the listing.
std::string memuManageFolder(const std::string& memuInstallDir);
std::string memuListCommand();
std::string memuTitleCommand(const std::string& name);
std::string memuVmFolder(const ProductSnapshot& state, const std::string& name);
