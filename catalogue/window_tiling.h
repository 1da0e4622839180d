// "排版": tiles the MEmu main windows in 300-pixel cells across the primary
// screen by dragging their title widgets; nothing for the other products.
// Runs on the UI thread, which handles no input until the windows are placed.
#pragma once

#include <string>
#include <vector>

#include "catalogue/window_search.h"
#include "ui/mouse.h"

// The main window's button "排版".
void onArrangeClicked();
// Arranges the selected product's windows, if it arranges them.
void arrangeEmulatorWindows();
void tileMemuWindows();

// The grid: square cells filled left to right, then top to bottom.
inline constexpr int kTileCellSize = 300;

struct TilePoint {
    int x = 0;
    int y = 0;
    bool operator==(const TilePoint&) const = default;
};

// Whole cells across the screen; a screen narrower than one cell still gets
// one column, so that the windows stack down its left edge.
int tileColumns(int screenWidth);
// Top-left corner of cell k (from 1).
TilePoint tileCellCorner(int k, int columns);
// How far one shrink drag pulls down: the excess width, at least 10.
int shrinkDragDistance(int width);
void subtractPoints(int x1, int y1, int x2, int y2, int& dx, int& dy);

// The messages of one mouse action at (x, y) in client coordinates: buttons
// 0 and 1 left, 2 right, 3 middle, 4 and 5 the wheel up and down; actions 0
// and 1 click, 2 double click, 3 press, 4 release.
std::vector<ui::MouseMessage> mouseActionMessages(int x, int y, int button, int action);
// Posts them to window (0: the desktop window); waits for nothing.
void postMouseAction(platform::WindowHandle window = 0, int x = 2, int y = 2, int button = 0, int action = 0);

// What the tiling sees of the desktop and does to it; tests give a fake one.
class TilingDesktop {
public:
    virtual ~TilingDesktop() = default;
    virtual int screenWidth() = 0;
    // Top-level windows, top of the Z order first.
    virtual std::vector<platform::WindowHandle> topWindows() = 0;
    virtual std::string className(platform::WindowHandle window) = 0;
    // Descendants whose class equals classFilter without regard to case.
    virtual std::vector<platform::WindowHandle> descendants(platform::WindowHandle window,
                                                            const std::string& classFilter) = 0;
    virtual std::string title(platform::WindowHandle window) = 0;
    virtual WindowBounds bounds(platform::WindowHandle window) = 0;
    virtual void mouseAction(platform::WindowHandle window, int x, int y, int button, int action) = 0;
    virtual void pause(int ms) = 0;
};

// Shrink drags given to one window before it is placed at whatever size it
// has: a maximised window, or one laid out otherwise, never gets narrower.
inline constexpr int kMaxShrinkSteps = 30;

// The number of windows placed.
int tileMemuWindows(TilingDesktop& desktop);
