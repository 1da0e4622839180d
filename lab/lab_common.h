// Helpers shared by the emulator stand-ins. The stand-ins are test equipment
// and deliberately share no code with the program, so that a fault in the
// program's own helpers cannot hide itself by being mirrored here.
#pragma once

#include <windows.h>

#include <string>

namespace lab {

// Folder of the running executable, with a trailing backslash.
std::wstring exeFolder();

// The command line after the program name, blanks and one pair of
// surrounding quotes trimmed: the products take a whole-text parameter.
std::wstring parameterText();

std::wstring fromUtf8(const std::string& text);
std::string toCodePage(const std::wstring& text, UINT codePage);

// Whole file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::wstring& path);

// The value of attr="..." after the first occurrence of after (empty: from
// the start); empty when absent. No unescaping, as the program reads it.
std::string attributeValue(const std::string& text, const std::string& attr,
                           const std::string& after = {});

// Full path of the first *.vmdk in folder (folder ends with a backslash).
std::wstring firstDisk(const std::wstring& folder);

// Opens the disk without sharing, so that nobody can rename it while the
// instance runs, and stamps its last-write time with now (the start time).
// Returns INVALID_HANDLE_VALUE when it is missing or still held after a
// moment (another instance runs on it).
HANDLE holdDisk(const std::wstring& path);

// True while another process holds the disk without sharing.
bool diskHeld(const std::wstring& path);

// Appends line and CR LF to the file in one write through an append-only
// handle that shares reading and writing, one process at a time, so that many
// processes starting at once each leave a whole line. False when it failed.
bool appendLine(const std::wstring& path, const std::string& line);

// Raw bytes to standard output (redirected to a file by cmd in real use).
void writeOut(const std::string& bytes);

// A visible top-level window; class registered on first use.
// Popup windows need a real position: CW_USEDEFAULT works for overlapped ones only.
HWND openWindow(const wchar_t* className, const std::wstring& title, WNDPROC proc, int width,
                int height, DWORD style = WS_OVERLAPPEDWINDOW, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT);

// Pumps messages until WM_QUIT or until stop (if given) is signalled.
int runMessageLoop(HANDLE stop = nullptr);

// The hang switch of the console stand-ins, called first in their main: when
// the environment variable MNQ_LAB_HANG names this program (its file name
// without ".exe", any case; names separated by commas or white space) it never
// ends, like a tool stuck on a device that does not answer. A value "@PATH"
// names a file holding the names, read at every start, so that a test can
// switch a hang on while the program under test runs. Children of cmd inherit
// the variable.
void hangWhenAsked();

}  // namespace lab
