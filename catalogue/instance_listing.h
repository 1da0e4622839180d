// The instances of the selected product: name, title and adb port of each, read
// from the product's own files and, for MEmu, its management tool. A file is
// read again only when its stamp changed (platform/stamped_memo.h); the tool
// runs every time. Safe from any thread: each call works on its own data and a
// copy of the product state.
#pragma once

#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"

// The listing of the selected product in listing order; empty with no product.
std::vector<ListedInstance> listInstanceRows();
// The same as three parallel lists, emptied first.
void listInstances(std::vector<std::string>& names, std::vector<std::string>& titles, std::vector<std::string>& ports);

// What the products' listings share.
std::string readInstanceFile(const std::string& path);  // up to the first zero byte; "" when unreadable
inline constexpr const char* kHostPortMarker = "hostport=\"";
// The first hostport="..." of a machine file; "" when it is no number.
std::string firstHostPort(const std::string& machineText);
// Names from other programs' output go into paths and command lines: a name that
// could leave its folder or change a command line is refused.
bool isSafeInstanceName(const std::string& name);
