// A fresh folder for one test, removed with everything in it afterwards.
// Paths are system texts with "\" separators, as the code under test builds them.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/codepage.h"
#else
#include <unistd.h>
#endif

// Creates a uniquely named folder when constructed and removes it with all its contents when
// destroyed, so the object's lifetime bounds the files a test makes. Paths given to the platform
// functions keep "\" in both builds; only the std::filesystem call in the destructor needs
// nativePath. Copying is disabled because two owners would each remove the same folder.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "t") {
        static std::atomic<int> counter{0};
#ifdef _WIN32
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        const std::string base = platform::narrow(temp);
        const unsigned long pid = GetCurrentProcessId();
#else
        const std::string base = "/tmp/";
        const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
        // The process id separates test programs that run at once, the counter separates folders
        // within one process, so a tag may be reused: in process 42 the first two default folders
        // are mnq-t-42-0 and mnq-t-42-1.
        folder = base + "mnq-" + tag + "-" + std::to_string(pid) + "-" + std::to_string(counter++) + "\\";
        platform::createFolder(folder);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code form reports a failed removal without throwing; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(nativePath(folder), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with "\".
    const std::string& path() const { return folder; }
    std::string operator/(const std::string& relative) const { return folder + relative; }

    // Creates every missing folder on the way.
    void makeFolders(const std::string& relative) const {
        std::string sofar = folder;
        for (size_t start = 0; start <= relative.size();) {
            size_t end = relative.find('\\', start);
            if (end == std::string::npos) end = relative.size();
            // Empty pieces, from a doubled or trailing separator, create nothing. For "a\b" the
            // passes add "a\" and then "b\".
            if (end > start) {
                sofar += relative.substr(start, end - start) + "\\";
                platform::createFolder(sofar);
            }
            start = end + 1;
        }
    }
    void write(const std::string& relative, const std::string& bytes) const {
        const size_t slash = relative.rfind('\\');
        if (slash != std::string::npos) makeFolders(relative.substr(0, slash));
        platform::writeWholeFile(folder + relative, bytes);
    }

    static std::filesystem::path nativePath(const std::string& path) {
#ifdef _WIN32
        return std::filesystem::path(platform::widen(path));
#else
        std::string p = path;
        for (char& c : p) {
            if (c == '\\') c = '/';
        }
        return std::filesystem::path(p);
#endif
    }

private:
    std::string folder;
};

// UTF-8 bytes of a u8 literal (narrow literals are compiled to GBK).
inline std::string utf8(const char8_t* text) {
    // Copies up to the first zero byte.
    return std::string(reinterpret_cast<const char*>(text));
}
