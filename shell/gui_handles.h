// Owners for GDI objects and menus that no window destroys for us.
#pragma once

#include <windows.h>

#include <utility>

// Holds one handle and calls Release on it exactly when it is replaced or the owner goes. Null
// means nothing is held, and Release is then not called.
template <typename T, BOOL(WINAPI* Release)(T)>
class UniqueGuiHandle {
public:
    UniqueGuiHandle() = default;
    explicit UniqueGuiHandle(T h) : handle(h) {}
    ~UniqueGuiHandle() { reset(); }
    UniqueGuiHandle(const UniqueGuiHandle&) = delete;
    UniqueGuiHandle& operator=(const UniqueGuiHandle&) = delete;
    // The source is left null, so just one of the two owners releases the handle.
    UniqueGuiHandle(UniqueGuiHandle&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    UniqueGuiHandle& operator=(UniqueGuiHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle, nullptr));
        return *this;
    }

    T get() const { return handle; }
    // Releases the old handle before storing the new one, so never pass the handle already held:
    // it would be kept after its release.
    void reset(T h = nullptr) {
        if (handle) Release(handle);
        handle = h;
    }

private:
    T handle = nullptr;
};

// Imported functions are no constant expressions for a template argument.
inline BOOL WINAPI releaseGdiObject(HGDIOBJ object) {
    return DeleteObject(object);
}
inline BOOL WINAPI releaseMenu(HMENU menu) {
    return DestroyMenu(menu);
}
inline BOOL WINAPI releaseIcon(HICON icon) {
    return DestroyIcon(icon);
}

using UniqueFont = UniqueGuiHandle<HGDIOBJ, releaseGdiObject>;
using UniqueMenu = UniqueGuiHandle<HMENU, releaseMenu>;
using UniqueIcon = UniqueGuiHandle<HICON, releaseIcon>;

// UniqueFont stores the general HGDIOBJ, hence the cast. The result is borrowed and dies with
// font.
inline HFONT asFont(const UniqueFont& font) {
    return static_cast<HFONT>(font.get());
}
