// findstr stand-in for the Wine prefix, whose own findstr prints nothing.
// Literal search only: findstr [/I] [/V] [/C:string] [strings] [files...].
// Blank-separated words of the strings argument each match; lines are
// printed with their own line ends. Exit code 0 when a line matched.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "lab/lab_common.h"

namespace {

// The first call, with no buffer, returns the byte count and the second fills the buffer. Needles
// become bytes in the ANSI code page because the input is searched as raw bytes and is not
// converted.
std::string toBytes(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The end of a file, a closed pipe and a read error all end the loop, and what arrived before is
// returned.
std::string readAll(HANDLE in) {
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(in, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

int main() {
    // Runs before the arguments are looked at, so a requested hang happens even with a bad command
    // line.
    lab::hangWhenAsked();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool ignoreCase = false, invert = false, haveStrings = false;
    std::vector<std::string> needles;
    std::vector<std::wstring> files;
    // If the command line could not be split, argv is null, the loop is skipped and the missing
    // needles lead to exit code 2.
    for (int i = 1; argv && i < argc; ++i) {
        std::wstring a = argv[i];
        // A lone "/" or "-" counts as an ordinary argument. Longer ones are options, and an
        // unknown option is skipped, not taken for a search string or file.
        if (a.size() >= 2 && (a[0] == L'/' || a[0] == L'-')) {
            std::wstring option = a.substr(1);
            if (option == L"I" || option == L"i") ignoreCase = true;
            else if (option == L"V" || option == L"v") invert = true;
            else if (option.size() > 2 && (option[0] == L'C' || option[0] == L'c') && option[1] == L':') {
                // The text after /C: stays one needle, blanks included. Setting haveStrings makes
                // the next plain argument a file name.
                needles.push_back(toBytes(option.substr(2)));
                haveStrings = true;
            }
            continue;
        }
        if (!haveStrings) {
            const std::string words = toBytes(a);
            size_t from = 0;
            // "ab  cd" gives "ab" and "cd": the second blank yields an empty piece, which the
            // blank > from test drops. The last word sets from to 7, past the size of 6, which
            // ends the loop.
            while (from <= words.size()) {
                size_t blank = words.find(' ', from);
                if (blank == std::string::npos) blank = words.size();
                if (blank > from) needles.push_back(words.substr(from, blank - from));
                from = blank + 1;
            }
            haveStrings = true;
        } else {
            files.push_back(a);
        }
    }
    if (!haveStrings || needles.empty()) {
        const char* message = "FINDSTR: Bad command line\r\n";
        DWORD done = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(strlen(message)), &done, nullptr);
        return 2;
    }
    // Done after all arguments are read, so /I also works when it follows the strings.
    if (ignoreCase) {
        for (auto& n : needles) n = lowered(n);
    }

    std::string input;
    if (files.empty()) {
        input = readAll(GetStdHandle(STD_INPUT_HANDLE));
    } else {
        for (const auto& f : files) {
            HANDLE h = CreateFileW(f.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr);
            // A file that cannot be opened adds no lines and does not change the exit code by
            // itself.
            if (h == INVALID_HANDLE_VALUE) continue;
            input += readAll(h);
            CloseHandle(h);
        }
    }
    std::string out;
    bool matched = false;
    size_t from = 0;
    while (from < input.size()) {
        size_t end = input.find('\n', from);
        // The end lies just past the LF, so "a\nb" splits into "a\n" and "b".
        end = end == std::string::npos ? input.size() : end + 1;
        std::string line = input.substr(from, end - from);
        from = end;
        // The search uses this copy, stripped of line ends and perhaps lowered, while the
        // untouched line is what gets printed.
        std::string body = line;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        if (ignoreCase) body = lowered(body);
        bool hit = false;
        for (const auto& n : needles) hit = hit || body.find(n) != std::string::npos;
        // Without /V this skips lines with no hit; with /V it skips lines with a hit. Exit code 0
        // therefore means that some line was selected for printing.
        if (hit == invert) continue;
        matched = true;
        if (line.empty() || line.back() != '\n') line += "\r\n";
        out += line;
    }
    DWORD done = 0;
    if (!out.empty()) WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &done, nullptr);
    return matched ? 0 : 1;
}
