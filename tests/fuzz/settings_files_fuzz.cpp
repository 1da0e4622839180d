// libFuzzer target: the settings file "mnq.config" and the run plan's task
// file, as a user's editor or another version may leave them, through the INI
// reader and writer, the values the program reads from them, and one run-plan
// tick. The input is the settings file, a form feed, then the task file (the
// same text for both without one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/relay_protocol.h"
#include "automation/plan_window_rows.h"
#include "automation/run_plan.h"
#include "automation/task_file.h"
#include "core/settings.h"
#include "platform/files.h"

namespace {

const char* const kSettingKeys[] = {"taskType",    "taskMax",      "taskRunTime", "taskRunWhile",      "taskAutoAdd",
                                    "autoAdbState", "autoAdb",     "startType",   "setType",           "mnqDefault",
                                    "netWorkProxy", "proxyPort",   "proxyAddr",   "relayServerAddress", "scriptEngineAuthToken"};
const std::vector<std::string> kPlanNames = {"leidian0", "leidian1", "leidian2"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string base = perUserFolder();
    platform::createFolder(base + "brelon");
    platform::createFolder(base + "brelon\\config");
    platform::createFolder(base + "brelon\\task");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\f');
    const std::string settingsText = input.substr(0, cut);
    const std::string taskText = cut == std::string::npos ? input : input.substr(cut + 1);
    const TaskFile task("leidian");
    platform::writeWholeFile(settingsFilePath(), settingsText);
    platform::writeWholeFile(task.path(), taskText);

    std::vector<std::string> before;
    for (const char* key : kSettingKeys) before.push_back(readSetting(key));
    relayServerAddressFrom(readSetting("relayServerAddress"));
    planIndexText(task.read("index"));
    std::vector<InstanceRow> rows(kPlanNames.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].cells[kColumnName] = kPlanNames[i];
    planWindowRows(rows, [&](const std::string& name) { return task.read(name); });

    RunPlanSources sources;
    sources.readSetting = readSetting;
    sources.readTaskSetting = [&](const std::string& key) { return task.read(key); };
    sources.writeTaskSetting = [&](const std::string& key, const std::string& value) { task.write(key, value); };
    sources.planNames = [] { return kPlanNames; };
    sources.isInstanceRunning = [](const std::string& name) { return name == "leidian1"; };
    sources.queueBoot = [](const std::string& name) {
        if (name.empty()) std::abort();
    };
    sources.closeInstance = [](const std::string&) {};
    sources.showStatus = [](const std::string&, const std::string&) {};
    tickRunPlan(sources, 1, {"leidian1", "leidian2"}, {59, 7200});

    // A value written is read back, and no other key of the file changes.
    writeSetting("fuzzWritten", "1");
    if (readSetting("fuzzWritten") != "1") std::abort();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (readSetting(kSettingKeys[i]) != before[i]) std::abort();
    }
    return 0;
}
