// Every owner of a Win32 handle, device context, COM object or COM and OLE
// initialisation, so that nobody writes a second one for the same kind.
// Windows build only.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <utility>

namespace platform {

// One owner per kind of handle, told apart by the function that frees it.
// Both null and INVALID_HANDLE_VALUE mean "none": the calls that make these
// handles fail with one or the other.
template <typename T, void (*Release)(T)>
class UniqueOwner {
public:
    UniqueOwner() = default;
    explicit UniqueOwner(T h) : handle(h) {}
    ~UniqueOwner() { reset(); }
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    UniqueOwner(UniqueOwner&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle, nullptr));
        return *this;
    }

    bool valid() const { return handle != nullptr && handle != reinterpret_cast<T>(INVALID_HANDLE_VALUE); }
    T get() const { return handle; }
    void reset(T h = nullptr) {
        if (valid()) Release(handle);
        handle = h;
    }
    // For the calls that hand a new handle back through a pointer.
    T* put() {
        reset();
        return &handle;
    }
    // Hands the handle to a new owner (a window that destroys its menu).
    T release() { return std::exchange(handle, nullptr); }

private:
    T handle = nullptr;
};

// Imported functions are no constant expressions for a template argument.
inline void closeHandle(HANDLE h) {
    CloseHandle(h);
}
inline void closeFind(HANDLE h) {
    FindClose(h);
}
inline void closeKey(HKEY key) {
    RegCloseKey(key);
}
inline void deleteGdiObject(HGDIOBJ object) {
    DeleteObject(object);
}
inline void destroyMenu(HMENU menu) {
    DestroyMenu(menu);
}
inline void destroyIcon(HICON icon) {
    DestroyIcon(icon);
}
inline void releaseDispatch(IDispatch* object) {
    object->Release();
}

using UniqueHandle = UniqueOwner<HANDLE, closeHandle>;
using UniqueFind = UniqueOwner<HANDLE, closeFind>;
using UniqueKey = UniqueOwner<HKEY, closeKey>;
// Fonts, icons and menus that no window destroys for us.
using UniqueFont = UniqueOwner<HGDIOBJ, deleteGdiObject>;
using UniqueMenu = UniqueOwner<HMENU, destroyMenu>;
using UniqueIcon = UniqueOwner<HICON, destroyIcon>;
using UniqueDispatch = UniqueOwner<IDispatch*, releaseDispatch>;

inline HFONT asFont(const UniqueFont& font) {
    return static_cast<HFONT>(font.get());
}

// COM or OLE started on this thread for a scope, and stopped only when it started.
template <HRESULT (*Start)(), void (*Stop)()>
class ScopedStart {
public:
    ScopedStart() : ok(SUCCEEDED(Start())) {}
    ~ScopedStart() {
        if (ok) Stop();
    }
    ScopedStart(const ScopedStart&) = delete;
    ScopedStart& operator=(const ScopedStart&) = delete;

    bool started() const { return ok; }

private:
    bool ok;
};

inline HRESULT startCom() {
    return CoInitialize(nullptr);
}
inline void stopCom() {
    CoUninitialize();
}
inline HRESULT startOle() {
    return OleInitialize(nullptr);
}
inline void stopOle() {
    OleUninitialize();
}

using ScopedCom = ScopedStart<startCom, stopCom>;
using ScopedOle = ScopedStart<startOle, stopOle>;

// A device context from GetDC, released to the window it came from (the
// screen's when the window is null).
class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND window) : window(window), dc(GetDC(window)) {}
    ~ScopedGetDC() {
        if (dc) ReleaseDC(window, dc);
    }
    ScopedGetDC(const ScopedGetDC&) = delete;
    ScopedGetDC& operator=(const ScopedGetDC&) = delete;

    HDC get() const { return dc; }

private:
    HWND window;
    HDC dc;
};

// A VARIANT and whatever it holds (a string, an array).
class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value); }
    ~ScopedVariant() { VariantClear(&value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT value;
};

}  // namespace platform
