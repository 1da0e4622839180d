// Starting and stopping instances of the selected product with its own
// programs; nothing when none is selected. Callers pass only names of rows of
// the instance list.
#pragma once

#include <string>

// package is handed to the products that start an app with the instance (Nox).
void launchSelectedInstance(const std::string& name, const std::string& package = {});
// False when it closed nothing: no product, no window of the instance, or its
// title could not be told.
bool closeInstance(const std::string& name);
