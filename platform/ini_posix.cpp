// Host build: a small INI reader and writer that behaves like the Windows
// profile functions for what the system uses (names without regard to case,
// values trimmed, CR LF lines, a missing section or key added at its end).
#include "platform/ini.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// Inner blanks stay; text made only of blanks gives an empty string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has. The
    // casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts LF and CR LF. A final line break adds no empty line: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Text after the bracket is ignored, so "[ main ] x" names "main". A line without "]" is no
// section header, and name is then left alone.
bool isSection(const std::string& line, std::string& name) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first "=", so "url = a=b" has the key "url" and the value "a=b". Pass a null value
// to test the name only.
bool isKey(const std::string& line, const std::string& key, std::string* value) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || !sameName(trim(line.substr(0, eq)), key)) return false;
    if (value) *value = trim(line.substr(eq + 1));
    return true;
}

}  // namespace

std::string readIniValue(const std::string& path, const std::string& section, const std::string& key) {
    return readIniValueOr(path, section, key, {});
}

std::string readIniValueOr(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& fallback) {
    std::string text;
    if (!readWholeFile(path, text)) return fallback;
    bool inSection = false;
    for (const std::string& line : splitLines(text)) {
        std::string name;
        if (isSection(line, name)) {
            // Reassigned at each header, so a section that appears twice is searched in both
            // places; the first matching key wins.
            inSection = sameName(name, section);
        } else if (inSection) {
            std::string value;
            if (isKey(line, key, &value)) return value;
        }
    }
    return fallback;
}

bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    std::string text;
    // A missing file leaves text empty, and the section and key are then created in a new file.
    readWholeFile(path, text);
    std::vector<std::string> lines = splitLines(text);
    const std::string entry = key + "=" + value;
    size_t insertAt = std::string::npos;  // after the last non-empty line of the section
    bool inSection = false;
    bool replaced = false;
    for (size_t i = 0; i < lines.size() && !replaced; ++i) {
        std::string name;
        if (isSection(lines[i], name)) {
            // The next header ends the search, so only the first section of that name is changed.
            if (inSection) break;
            inSection = sameName(name, section);
            if (inSection) insertAt = i + 1;
        } else if (inSection && isKey(lines[i], key, nullptr)) {
            lines[i] = entry;
            replaced = true;
        } else if (inSection && !trim(lines[i]).empty()) {
            // Blank lines do not move the position. Adding y to "[a]", "x=1", "", "[b]" gives
            // insertAt 2, so the entry lands right after "x=1" and the gap before "[b]" stays.
            insertAt = i + 1;
        }
    }
    if (!replaced) {
        if (insertAt != std::string::npos) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }
    std::string out;
    // The whole file is rewritten, which turns lone LF line ends into CR LF.
    for (const std::string& line : lines) out += line + "\r\n";
    return writeWholeFile(path, out);
}

}  // namespace platform
