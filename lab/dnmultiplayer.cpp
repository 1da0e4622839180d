// Stands in for the LDPlayer multi-instance manager: the program only tests
// that this file exists, so it does nothing.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
