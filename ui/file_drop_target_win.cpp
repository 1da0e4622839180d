#include "ui/file_drop_target.h"

#include <ole2.h>
#include <shellapi.h>

#include <utility>

// The COM object that OLE calls during a drag over the window; reference
// counted, as OLE may hold it past the revoke.
class FileDropTarget::Target final : public IDropTarget {
public:
    explicit Target(OnDrop onDrop) : onDrop(std::move(onDrop)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC format = fileFormat();
        hasFiles = data && data->QueryGetData(&format) == S_OK;
        *effect = chosenEffect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = chosenEffect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        hasFiles = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        *effect = chosenEffect(*effect);
        hasFiles = false;
        // Nothing may unwind into OLE's drag loop, which runs in the source's
        // DoDragDrop, maybe in another process.
        try {
            if (*effect == DROPEFFECT_NONE || !data) return S_OK;
            std::vector<std::wstring> paths = droppedPaths(*data);
            if (!paths.empty() && onDrop) onDrop(paths);
            return S_OK;
        } catch (...) {
            *effect = DROPEFFECT_NONE;
            return E_UNEXPECTED;
        }
    }

private:
    static FORMATETC fileFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }
    static std::vector<std::wstring> droppedPaths(IDataObject& data) {
        FORMATETC format = fileFormat();
        STGMEDIUM medium = {};
        if (data.GetData(&format, &medium) != S_OK) return {};
        // Released however the reading ends.
        struct Medium {
            STGMEDIUM& held;
            ~Medium() { ReleaseStgMedium(&held); }
        } release{medium};
        auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
        if (!drop) return {};
        struct Lock {
            HGLOBAL memory;
            ~Lock() { GlobalUnlock(memory); }
        } unlock{medium.hGlobal};
        std::vector<std::wstring> paths;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
            paths.push_back(std::move(path));
        }
        return paths;
    }
    // Files are copied from, never moved: a source that offers copy gets copy.
    DWORD chosenEffect(DWORD allowed) const {
        if (!hasFiles) return DROPEFFECT_NONE;
        if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
        if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
        return DROPEFFECT_NONE;
    }

    LONG references = 1;
    bool hasFiles = false;
    OnDrop onDrop;
};

FileDropTarget::FileDropTarget(HWND window, OnDrop onDrop) : window(window) {
    // RegisterDragDrop needs OLE on this thread; a thread already in another
    // COM mode refuses, and the window then takes no drops.
    if (!ole.started()) return;
    auto* made = new Target(std::move(onDrop));
    if (SUCCEEDED(RegisterDragDrop(window, made))) {
        target = made;
    } else {
        made->Release();
    }
}

FileDropTarget::~FileDropTarget() {
    if (target) {
        RevokeDragDrop(window);
        target->Release();
    }
}
