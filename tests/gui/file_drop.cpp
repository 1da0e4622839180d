// file_drop.exe: GUI test equipment. Drags files onto a window of another
// process as Explorer does: an OLE drag (DoDragDrop) whose data object
// offers the paths as CF_HDROP, dropped at the middle of the window's list view.
//
//   file_drop CAPTION PATH...    prints "dropped" and the effect, or "refused"
//
// The list view is the first of the window, or the one that the environment
// variable WIN_PROBE_LIST numbers from 0, as win_probe counts them. The drop
// happens once the pointer has been over the list for a few rounds of the
// drag loop, so the target has seen DragEnter and DragOver first.
// Exit codes: 0 dropped, 1 no such window or list, 2 usage, 3 refused or failed.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

enum ExitCode { kDropped = 0, kNotFound = 1, kUsage = 2, kRefused = 3 };

// Rounds of the drag loop over the target before the drop.
constexpr int kRoundsBeforeDrop = 4;

HWND findTopLevel(const std::wstring& caption) {
    struct Search {
        const std::wstring* caption;
        HWND found = nullptr;
    } search{&caption};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t text[512] = {};
            GetWindowTextW(window, text, 512);
            if (*s.caption != text) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND chosenListView(HWND parent) {
    wchar_t value[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"WIN_PROBE_LIST", value, 16);
    struct Search {
        int left;
        HWND found = nullptr;
    } search{n > 0 && n < 16 ? _wtoi(value) : 0};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wcscmp(name, WC_LISTVIEWW) != 0 || s.left-- > 0) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// DROPFILES followed by the wide paths, each ended by a zero, and one more zero.
HGLOBAL makeDropBlock(const std::vector<std::wstring>& paths) {
    size_t chars = 1;
    for (const auto& path : paths) chars += path.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    if (!block) return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(header + 1);
    for (const auto& path : paths) {
        std::wmemcpy(text, path.c_str(), path.size());
        text += path.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

// Offers one format, CF_HDROP in global memory; each GetData hands out a copy.
class FileDropData final : public IDataObject {
public:
    explicit FileDropData(std::vector<std::wstring> paths) : paths(std::move(paths)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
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

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = makeDropBlock(paths);
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    LONG references = 1;
    std::vector<std::wstring> paths;
};

// Plays the user's hand: holds the button for a few rounds, then lets go.
class TimedDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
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
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return ++rounds > kRoundsBeforeDrop ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    LONG references = 1;
    int rounds = 0;
};

void print(const char* line) {
    std::fputs(line, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

int run(const std::vector<std::wstring>& args) {
    if (args.size() < 3) return kUsage;
    HWND window = findTopLevel(args[1]);
    HWND list = window ? chosenListView(window) : nullptr;
    if (!list) {
        print("no such window or list view");
        return kNotFound;
    }
    RECT rect{};
    GetWindowRect(list, &rect);
    const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The drop goes to the window under the pointer, as for a user.
    SetForegroundWindow(window);
    SetCursorPos(middle.x, middle.y);
    if (WindowFromPoint(middle) != list) {
        print("the list view is covered at its middle");
        return kRefused;
    }
    auto* data = new FileDropData(std::vector<std::wstring>(args.begin() + 2, args.end()));
    auto* source = new TimedDropSource;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
    data->Release();
    source->Release();
    if (result != DRAGDROP_S_DROP || effect == DROPEFFECT_NONE) {
        std::printf("refused (0x%08lx, effect %lu)\n", static_cast<unsigned long>(result),
                    static_cast<unsigned long>(effect));
        return kRefused;
    }
    std::printf("dropped (effect %lu)\n", static_cast<unsigned long>(effect));
    return kDropped;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return kUsage;
    const std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    if (FAILED(OleInitialize(nullptr))) return kRefused;
    const int code = run(args);
    OleUninitialize();
    return code;
}
