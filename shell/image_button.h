// The tool buttons: a 30 x 30 picture above the caption, drawn by the owner.
#pragma once

#include <windows.h>

HWND createImageButton(HWND parent, int id, const char* caption, int left, int top, int width, int height,
                       HFONT font);
// Handles WM_DRAWITEM for a button made above; icon is the button's picture.
void drawImageButton(const DRAWITEMSTRUCT& item, HICON icon, int pictureSize);
