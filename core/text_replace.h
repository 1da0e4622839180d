#pragma once

#include <string>

// Every occurrence of from replaced by to, byte-exact, left to right; the
// replacement is not searched again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
