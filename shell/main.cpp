/*
 * Program entry: leaves the whole run to runProgram.
 */
#include <windows.h>

#include "shell/run_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    runProgram();
}
