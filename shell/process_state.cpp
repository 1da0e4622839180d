#include "shell/process_state.h"

#include <winsock2.h>

#include "api/socket_object.h"
#include "automation/boot_queue.h"
#include "automation/script_names.h"
#include "catalogue/instance_list.h"
#include "catalogue/window_search.h"

WNDPROC prevMainWndProc = nullptr;

void createProcessState() {
    sharedSocketObject = new SocketObject;  // starts Windows Sockets
}

void releaseProcessState() {
    bootScriptNames().clear();
    bootQueue().clear();
    clearWindowScanLists();
    planNames().clear();
    // The socket object itself stays: an API worker or the relay may still be using
    // it while the process ends. Only Windows Sockets is ended.
    if (sharedSocketObject && sharedSocketObject->startupResult == 0) WSACleanup();
}
