#pragma once

#include <string>

// The program entry: creates the shared state, shows the main window and runs
// its message loop. Ends the process with exit code 0.
[[noreturn]] void runProgram();

// The per-user data folder made at start-up; "" before. Never freed.
std::string& userDataDir();
// userDataDir := the per-user folder + "norvale\", and creates that folder.
int createUserDataDir();
