// MEmu management tool stand-in, run from the "MEmuHyperv" folder beside the
// install folder. Answers the two commands the program runs:
//   list vms                          "NAME" {uuid}, one machine per line
//   guestproperty get NAME PROPERTY   "Value: TEXT" or "No value set!"
// Text goes out in code page 936, as the real tool prints on a Chinese system.
#include "lab/lab_common.h"

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// "C:\x\MEmuHyperv\" gives "C:\x\MEmu\MemuHyperv VMs\".
std::wstring machinesFolder() {
    std::wstring own = lab::exeFolder();
    const std::wstring suffix = L"Hyperv\\";
    std::wstring install = own.size() > suffix.size() ? own.substr(0, own.size() - suffix.size()) : own;
    return install + L"\\MemuHyperv VMs\\";
}

std::wstring machineFile(const std::wstring& name) { return machinesFolder() + name + L"\\" + name + L".memu"; }

int listVms() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((machinesFolder() + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L".." &&
                GetFileAttributesW(machineFile(name).c_str()) != INVALID_FILE_ATTRIBUTES)
                names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Registration order of the real tool; for MEmu, MEmu_1 ... names this is it.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::string out;
    for (const auto& name : names) {
        std::string uuid = lab::attributeValue(lab::readFileBytes(machineFile(name)), "uuid", "<Machine ");
        out += "\"" + lab::toCodePage(name, 936) + "\" " + uuid + "\r\n";
    }
    lab::writeOut(out);
    return 0;
}

int getProperty(const std::wstring& name, const std::wstring& property) {
    std::string machine = lab::readFileBytes(machineFile(name));
    if (machine.empty()) {
        std::string message = "MEmuManage.exe: error: Could not find a registered machine named '" +
                              lab::toCodePage(name, 936) + "'\r\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written,
                  nullptr);
        return 1;
    }
    std::string head = "<GuestProperty name=\"" + lab::toCodePage(property, CP_UTF8) + "\"";
    if (machine.find(head) == std::string::npos) {
        lab::writeOut("No value set!\r\n");
        return 0;
    }
    std::wstring value = lab::fromUtf8(lab::attributeValue(machine, "value", head));
    lab::writeOut("Value: " + lab::toCodePage(value, 936) + "\r\n");
    return 0;
}

}  // namespace

int main() {
    lab::hangWhenAsked();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 1;
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == L"list" && args[1] == L"vms") return listVms();
    if (args.size() == 4 && args[0] == L"guestproperty" && args[1] == L"get") return getProperty(args[2], args[3]);
    return 1;
}
