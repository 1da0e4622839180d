// A window that takes files dropped onto it by Explorer or any other OLE drag
// source (the CF_HDROP format). Windows build only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/handle.h"

class FileDropTarget {
public:
    // Called on the window's thread with the dropped paths, in drop order.
    using OnDrop = std::function<void(const std::vector<std::wstring>& paths)>;

    // Call on the window's (UI) thread: OLE runs on that thread until the
    // registration ends, which must be before the window is destroyed.
    FileDropTarget(HWND window, OnDrop onDrop);
    ~FileDropTarget();
    FileDropTarget(const FileDropTarget&) = delete;
    FileDropTarget& operator=(const FileDropTarget&) = delete;

    bool registered() const { return target != nullptr; }

private:
    class Target;

    HWND window;
    platform::ScopedOle ole;
    Target* target = nullptr;  // one reference held while registered
};
