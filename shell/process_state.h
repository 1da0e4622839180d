// The process-wide state that needs an order: Windows Sockets started before
// any thread opens a socket, and the shared lists emptied at exit. Every other
// piece lives with the module that owns it, as a function-local static made on
// first use and never freed (the instance and plan lists, the boot queue, the
// script names, the window-scan lists, the product state, ...), so that a
// background thread still running during exit never touches freed memory.
#pragma once

#include <windows.h>

// Owned by the shell.
extern WNDPROC prevMainWndProc;

// Makes sharedSocketObject, which starts Windows Sockets before any thread can
// open a socket.
void createProcessState();
// Registered with atexit. Empties the shared lists and ends Windows Sockets;
// the objects themselves stay allocated.
void releaseProcessState();
