// The process-wide state that the subsystems share. Each object lives with the
// module that owns it; this file fixes the order in which they are created at
// start-up and released at exit.
#pragma once

#include <windows.h>

#include <string>

// Owned by the shell.
extern WNDPROC prevMainWndProc;
extern std::string userDataDir;

void createProcessState();
// Registered with atexit. Empties the shared lists and ends Windows Sockets;
// the objects themselves stay allocated so that a background thread still
// running during exit never touches freed memory.
void releaseProcessState();
