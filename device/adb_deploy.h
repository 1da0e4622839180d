// Writing the adb host tool's files into "\adb\" under the program folder.
#pragma once

// Resource ids of the three files; resources/adb_files.rc.in uses the same.
#define MNQ_IDR_ADB_EXE 301
#define MNQ_IDR_ADB_WIN_API_DLL 302
#define MNQ_IDR_ADB_WIN_USB_API_DLL 303

#ifndef RC_INVOKED
#include <string>

// When folder + "\adb\adb.exe" is missing: creates folder + "\adb" and writes
// adb.exe, AdbWinApi.dll and AdbWinUsbApi.dll, in this order, from the
// program's resources, replacing files of those names. Nothing is written when
// adb.exe exists, or when the program carries no adb files. Serialised, so
// that threads creating their first controllers at once see either no adb.exe
// or a whole one.
void deployAdbFiles(const std::string& programFolder);
#endif
