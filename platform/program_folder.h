// Where the program's executable lies, and fresh temporary files.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable, without a trailing backslash.
std::string programFolder();

// A new, empty file in the temporary folder, its name unique for this call
// (also across threads and processes); "" when none can be made.
std::string newTempFile();

// The bytes of an RCDATA resource of the executable; false when it has none.
bool programResource(int id, std::string& bytes);

}  // namespace platform
