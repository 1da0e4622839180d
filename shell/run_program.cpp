#include "shell/run_program.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "core/settings.h"
#include "platform/files.h"
#include "shell/main_window.h"
#include "shell/process_state.h"

std::string& userDataDir() {
    static std::string* folder = new std::string;
    return *folder;
}

int createUserDataDir() {
    userDataDir() = perUserFolder() + "norvale\\";
    platform::createFolder(userDataDir());
    return 0;
}

void runProgram() {
    createProcessState();
    std::atexit(releaseProcessState);
    createUserDataDir();

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    // Never destroyed: background threads post to it until the process ends.
    MainWindow& mainWindow = *new MainWindow;
    if (mainWindow.create(GetModuleHandleW(nullptr))) {
        ShowWindow(mainWindow.handle(), SW_SHOWNORMAL);
        UpdateWindow(mainWindow.handle());
        MSG msg;
        // GetMessageW gives 0 for WM_QUIT and -1 on an error; both end the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Runs releaseProcessState through atexit. A window that could not be created ends here too,
    // also with code 0.
    std::exit(0);
}
