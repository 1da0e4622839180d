#include "shell/process_state.h"

WNDPROC prevMainWndProc = nullptr;
std::string userDataDir;

void createProcessState() {
}

void releaseProcessState() {
    userDataDir.clear();
}
