#include "platform/ini.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/codepage.h"
#include "platform/stamped_memo.h"
#include "platform/system.h"

namespace platform {
namespace {

// The profile functions store a file without a byte-order mark in the ANSI code
// page. Going through that same code page both ways hands our GBK bytes to the
// file unchanged, whatever the ANSI code page is, while the path (which may hold
// Chinese) goes through 936 like every other path.
std::wstring viaAnsi(const std::string& bytes) {
    std::u16string w = toUtf16(bytes, kCodePageAnsi);
    return std::wstring(w.begin(), w.end());
}

std::string fromAnsi(const std::wstring& wide) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()),
                     kCodePageAnsi);
}

// The profile functions open and parse the file on every call; the list monitor
// asks for one key per instance every second.
StampedMemo<std::string>& readMemo() {
    static StampedMemo<std::string>* memo = new StampedMemo<std::string>;
    return *memo;
}

// A cycle of the list monitor asks for a key of the same file once per
// instance within milliseconds, and looking up a missing file costs Wine a
// folder scan: a stamp taken in the last moment stands for the file, unless
// this process has written the file since.
class RecentStamps {
public:
    FileStamp stampOf(const std::string& path) {
        const std::uint64_t now = monotonicMs();
        std::uint64_t writesBefore = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto it = stamps.find(path);
            if (it != stamps.end() && now - it->second.second < kReuseMs) return it->second.first;
            writesBefore = writes;
        }
        const FileStamp stamp = fileStamp(path);
        std::lock_guard<std::mutex> guard(lock);
        // A stamp that a write may have overtaken is used once, not kept.
        if (writes != writesBefore) return stamp;
        if (stamps.size() >= 256) stamps.clear();
        stamps[path] = {stamp, now};
        return stamp;
    }

    void forget(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock);
        stamps.erase(path);
        ++writes;
    }

private:
    static constexpr std::uint64_t kReuseMs = 100;
    std::mutex lock;
    std::unordered_map<std::string, std::pair<FileStamp, std::uint64_t>> stamps;
    std::uint64_t writes = 0;
};

RecentStamps& recentStamps() {
    static RecentStamps* stamps = new RecentStamps;
    return *stamps;
}

std::string askIniValue(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& fallback) {
    const std::wstring fallbackWide = viaAnsi(fallback);
    std::wstring buffer(4096, L'\0');
    for (;;) {
        DWORD n = GetPrivateProfileStringW(viaAnsi(section).c_str(), viaAnsi(key).c_str(), fallbackWide.c_str(),
                                           buffer.data(), static_cast<DWORD>(buffer.size()), widen(path).c_str());
        if (n + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
            buffer.resize(n);
            return fromAnsi(buffer);
        }
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

std::string readIniValue(const std::string& path, const std::string& section, const std::string& key) {
    return readIniValueOr(path, section, key, {});
}

std::string readIniValueOr(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& fallback) {
    // The stamp is taken before the read: a write in between changes the next stamp.
    const FileStamp stamp = recentStamps().stampOf(path);
    std::string memoKey = path;
    for (const std::string* part : {&section, &key, &fallback}) memoKey.append(1, '\0').append(*part);
    if (std::optional<std::string> known = readMemo().find(memoKey, stamp)) return *known;
    std::string value = askIniValue(path, section, key, fallback);
    readMemo().store(memoKey, stamp, value);
    return value;
}

bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    const bool written = WritePrivateProfileStringW(viaAnsi(section).c_str(), viaAnsi(key).c_str(),
                                                    viaAnsi(value).c_str(), widen(path).c_str()) != 0;
    recentStamps().forget(path);
    return written;
}

}  // namespace platform
