/*
 * Finds top-level and child windows and reads their texts, owners and bounds. The enumeration
 * callbacks append to two process-wide scratch lists, and each search holds its list's lock from
 * the first clear until the result is copied to the caller. Matching by program, class or title
 * then works on that copy, with no lock held.
 */
#include "catalogue/window_search.h"

#include <mutex>

#include "core/text_utils.h"
#include "platform/codepage.h"

namespace {

constexpr size_t kRecordTextBytes = 254;
constexpr size_t kClassNameBytes = 49;

// The scratch lists of the two enumerations, each with the lock that gives it
// to one search at a time. Never freed: searches may run during exit.
struct TopScan {
    std::mutex lock;
    std::vector<WindowRecord> windowScanList;
};
struct ChildScan {
    std::mutex lock;
    std::vector<platform::WindowHandle> childWindowScanList;
};

TopScan& topScan() {
    static TopScan* scan = new TopScan;
    return *scan;
}

ChildScan& childScan() {
    static ChildScan* scan = new ChildScan;
    return *scan;
}

// Cuts a GBK text to at most maxBytes without splitting a character.
std::string capBytes(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = 0;
    while (end < maxBytes) {
        size_t len = platform::isGbkLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + len > maxBytes) break;
        end += len;
    }
    text.resize(end);
    return text;
}

// Runs inside listVisibleWindows, which already holds the list's lock; taking it here again would
// deadlock. Returning true keeps the enumeration going past hidden windows too.
bool collectVisibleWindow(platform::WindowHandle window) {
    if (platform::isWindowVisible(window)) {
        WindowRecord record;
        record.windowHandle = window;
        record.windowTitle = capBytes(platform::windowText(window, kRecordTextBytes), kRecordTextBytes);
        record.className = capBytes(platform::windowClassName(window, kRecordTextBytes), kRecordTextBytes);
        record.threadId = platform::windowThreadProcessId(window, record.processId);
        topScan().windowScanList.push_back(std::move(record));
    }
    return true;
}

// Expects a filter already trimmed and the child list's lock held by listChildWindows. An empty
// filter is tested first, which saves reading the class name of each window.
bool collectChildWindow(platform::WindowHandle window, const std::string& filter) {
    if (window == 0) return false;
    if (filter.empty() || childMatchesFilter(getWindowClassName(window), filter)) {
        childScan().childWindowScanList.push_back(window);
    }
    return true;
}

}  // namespace

platform::WindowHandle matchTopWindow(const std::vector<WindowRecord>& records, const std::string& exeName,
                                      const std::string& className, const std::string& titlePart,
                                      const std::function<std::string(unsigned)>& moduleName) {
    // The records keep the order of the enumeration, so the first hit wins. An empty criterion is
    // skipped; with all three empty the first record would match, which is why findTopWindow turns
    // that case away beforehand.
    for (const WindowRecord& record : records) {
        if (!exeName.empty() && moduleName(record.processId) != exeName) continue;
        if (!className.empty() && record.className != className) continue;
        if (!titlePart.empty() && record.windowTitle.find(titlePart) == std::string::npos) continue;
        return record.windowHandle;
    }
    return -1;
}

platform::WindowHandle findTopWindow(const std::string& exeName, const std::string& className,
                                     const std::string& titlePart) {
    if (exeName.empty() && className.empty() && titlePart.empty()) return -1;
    if (exeName.empty() && titlePart.empty()) {
        platform::WindowHandle window = platform::findWindowByClass(className);
        // The platform reports no window as 0, while callers of this search are told -1.
        return window == 0 ? -1 : window;
    }
    std::vector<WindowRecord> records;
    listVisibleWindows(records);
    return matchTopWindow(records, exeName, className, titlePart, getProcessModuleName);
}

int listVisibleWindows(std::vector<WindowRecord>& records) {
    TopScan& scan = topScan();
    std::lock_guard<std::mutex> guard(scan.lock);
    scan.windowScanList.clear();
    platform::enumTopWindows(collectVisibleWindow);
    records = scan.windowScanList;
    scan.windowScanList.clear();
    return static_cast<int>(records.size());
}

std::string getProcessModuleName(unsigned processId) {
    return platform::processModuleName(processId);
}

unsigned getWindowProcessId(platform::WindowHandle window) {
    // Covers both 0 and the -1 that findTopWindow returns, so its result can be passed straight
    // in.
    if (window <= 0) return 0;
    unsigned processId = 0;
    platform::windowThreadProcessId(window, processId);
    return processId;
}

bool childMatchesFilter(const std::string& className, const std::string& classFilter) {
    const std::string filter = trimmedBlanks(classFilter);
    return filter.empty() || lowered(className) == lowered(filter);
}

int listChildWindows(platform::WindowHandle parent, std::vector<platform::WindowHandle>& list,
                     const std::string& classFilter) {
    ChildScan& scan = childScan();
    std::lock_guard<std::mutex> guard(scan.lock);
    // An enumeration that stopped early leaves its handles in the scratch list, so each search
    // starts by emptying it.
    scan.childWindowScanList.clear();
    const std::string filter = trimmedBlanks(classFilter);
    bool completed = platform::enumChildWindows(
        parent, [&filter](platform::WindowHandle window) { return collectChildWindow(window, filter); });
    // Only a completed enumeration replaces the caller's list; otherwise the list keeps what it
    // held, and the returned count is of that.
    if (completed) {
        list = scan.childWindowScanList;
        scan.childWindowScanList.clear();
    }
    return static_cast<int>(list.size());
}

std::string getWindowClassName(platform::WindowHandle window) {
    // Child filters are compared with this shortened name, so a filter of more than 49 bytes
    // matches no window.
    return capBytes(platform::windowClassName(window, kClassNameBytes), kClassNameBytes);
}

std::string getWindowTitle(platform::WindowHandle window) {
    return platform::windowText(window, 32767);
}

WindowBounds getWindowBounds(platform::WindowHandle window) {
    platform::WindowRect rc = platform::windowRect(window);
    // The platform gives edges, the caller gets a size: left 100 and right 400 make a width of
    // 300.
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// The inner block releases the first lock before the second is taken, so the two are never held
// together.
void clearWindowScanLists() {
    {
        std::lock_guard<std::mutex> guard(topScan().lock);
        topScan().windowScanList.clear();
    }
    std::lock_guard<std::mutex> guard(childScan().lock);
    childScan().childWindowScanList.clear();
}
