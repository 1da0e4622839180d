// What the tool buttons along the main window's top edge do. UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "catalogue/instance_list.h"

// The names (column 1) of the checked rows, in list order; names is replaced.
void collectCheckedNames(std::vector<std::string>& names, const std::vector<InstanceRow>* rows);

// "开机": queues a boot for every checked row.
void powerOnChecked();
// "关机": closes the checked rows one after another on a thread of its own,
// since one close can take up to half a minute.
void powerOffChecked();
// "复制" and "删除" are switched off.
void showSuspendedNotice(HWND owner);
// "API接口": the API's help page in the default browser.
void openApiHelp();
