// Starting and stopping instances with each product's own programs. Callers
// pass only names of rows of the instance list.
#pragma once

#include <string>

void launchLdInstance(const std::string& name);
void launchMemuInstance(const std::string& name);
void launchNoxInstance(const std::string& name, const std::string& package = {});

// Closes an instance of the selected product; nothing when none is selected.
void closeInstance(const std::string& name);
void closeLdInstance(const std::string& name);
void closeMemuInstance(const std::string& name);
void closeNoxInstance(const std::string& name);

// The texts handed to the products' programs.
std::string ldLaunchParameters(const std::string& name);
std::string ldWindowTitlePart(const std::string& title);
std::string noxLaunchParameters(const std::string& name, const std::string& package);
std::string noxQuitParameters(const std::string& name);
