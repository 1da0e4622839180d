// Resource ids of the program's icons and files.
#pragma once

#define IDI_APP 1

#define IDI_BUTTON_POWER_ON 101
#define IDI_BUTTON_POWER_OFF 102
#define IDI_BUTTON_CLONE 103
#define IDI_BUTTON_DELETE 104
#define IDI_BUTTON_ARRANGE 105
#define IDI_BUTTON_INSTALL 106
#define IDI_BUTTON_ADB 107
#define IDI_BUTTON_CAPTURE 108
#define IDI_BUTTON_API 109

// The pictures of the information windows under "更多...", 64 x 64.
#define IDI_ABOUT_INFO 121
#define IDI_ABOUT_PEOPLE 122

// The window icon's file bytes, also served as favicon.ico.
#define IDR_APP_ICON_FILE 201
