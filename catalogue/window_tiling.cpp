#include "catalogue/window_tiling.h"

#include <algorithm>
#include <thread>

#include "catalogue/emulator_kind.h"

namespace {

using ui::MouseMessage;
using ui::MouseMessageKind;
using platform::WindowHandle;

constexpr const char* kQtWindowClass = "Qt5QWindowIcon";
constexpr const char* kTitleWidgetTitle = "main-frame-title-widgetWindow";
constexpr int kShrinkPauseMs = 100;
// These two are action codes of mouseActionMessages, used with button 0.
constexpr int kPressLeft = 3;
constexpr int kReleaseLeft = 4;

struct ButtonMessages {
    MouseMessageKind down, up, doubleClick;
    unsigned downKeys, upKeys;
};

// The desktop as the window search and the platform see it.
class SystemDesktop : public TilingDesktop {
public:
    int screenWidth() override { return ui::primaryScreenWidth(); }
    std::vector<WindowHandle> topWindows() override {
        std::vector<WindowHandle> windows;
        platform::enumTopWindows([&windows](WindowHandle window) {
            windows.push_back(window);
            return true;
        });
        return windows;
    }
    std::string className(WindowHandle window) override { return getWindowClassName(window); }
    std::vector<WindowHandle> descendants(WindowHandle window, const std::string& classFilter) override {
        std::vector<WindowHandle> list;
        listChildWindows(window, list, classFilter);
        return list;
    }
    std::string title(WindowHandle window) override { return getWindowTitle(window); }
    WindowBounds bounds(WindowHandle window) override { return getWindowBounds(window); }
    void mouseAction(WindowHandle window, int x, int y, int button, int action) override {
        postMouseAction(window, x, y, button, action);
    }
    void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Returns 0 when no descendant has the title, which lets the tiling pass over other programs'
// windows of the same Qt class.
WindowHandle titleWidgetOf(TilingDesktop& desktop, WindowHandle window) {
    for (WindowHandle child : desktop.descendants(window, kQtWindowClass)) {
        if (desktop.title(child) == kTitleWidgetTitle) return child;
    }
    return 0;
}

// On the real desktop each action begins with a move, so the window gets move, press, move,
// release, with the second move already at the target.
void drag(TilingDesktop& desktop, WindowHandle window, int fromX, int fromY, int toX, int toY) {
    desktop.mouseAction(window, fromX, fromY, 0, kPressLeft);
    desktop.mouseAction(window, toX, toY, 0, kReleaseLeft);
}

}  // namespace

int tileColumns(int screenWidth) {
    // 1920 pixels give 6 columns; 250 would give 0, and tileCellCorner divides by this number.
    return std::max(1, screenWidth / kTileCellSize);
}

TilePoint tileCellCorner(int k, int columns) {
    // With 6 columns, cell 8 has index 7: column 1 and row 1, so its corner is (300, 300).
    return {(k - 1) % columns * kTileCellSize, (k - 1) / columns * kTileCellSize};
}

int shrinkDragDistance(int width) {
    // A width of 960 gives 660; a width of 305 gives 10 instead of 5.
    return std::max(10, width - kTileCellSize);
}

void subtractPoints(int x1, int y1, int x2, int y2, int& dx, int& dy) {
    dx = x1 - x2;
    dy = y1 - y2;
}

std::vector<MouseMessage> mouseActionMessages(int x, int y, int button, int action) {
    if (button == 4 || button == 5)
        return {{MouseMessageKind::Wheel, ui::kMouseKeyMiddle, button == 4 ? 120 : -120, x, y}};
    std::vector<MouseMessage> messages{{MouseMessageKind::Move, ui::kMouseKeyRight, 0, x, y}};
    ButtonMessages b{};
    switch (button) {
        case 0:
        case 1:
            b = {MouseMessageKind::LeftDown, MouseMessageKind::LeftUp, MouseMessageKind::LeftDoubleClick,
                 ui::kMouseKeyLeft, 0};
            break;
        case 2:
            b = {MouseMessageKind::RightDown, MouseMessageKind::RightUp, MouseMessageKind::RightDoubleClick,
                 ui::kMouseKeyRight, ui::kMouseKeyRight};
            break;
        case 3:
            b = {MouseMessageKind::MiddleDown, MouseMessageKind::MiddleUp, MouseMessageKind::MiddleDoubleClick,
                 ui::kMouseKeyMiddle, 0};
            break;
        default: return messages;
    }
    auto add = [&](MouseMessageKind kind, unsigned keys) { messages.push_back({kind, keys, 0, x, y}); };
    switch (action) {
        case 0:
        case 1: add(b.down, b.downKeys), add(b.up, b.upKeys); break;
        case 2: add(b.down, b.downKeys), add(b.up, b.upKeys), add(b.doubleClick, 0); break;
        case 3: add(b.down, b.downKeys); break;
        case 4: add(b.up, b.upKeys); break;
        default: return messages;
    }
    if (button == 2) add(MouseMessageKind::ContextMenu, 0);
    return messages;
}

void postMouseAction(WindowHandle window, int x, int y, int button, int action) {
    if (window == 0) window = ui::desktopWindow();
    for (const MouseMessage& message : mouseActionMessages(x, y, button, action))
        ui::postMouseMessage(window, message);
}

int tileMemuWindows(TilingDesktop& desktop) {
    const int columns = tileColumns(desktop.screenWidth());
    int k = 1;
    // The window list is taken once before the first drag, so changes in the Z order while tiling
    // do not disturb the loop.
    for (WindowHandle window : desktop.topWindows()) {
        if (desktop.className(window) != kQtWindowClass) continue;
        const WindowHandle title = titleWidgetOf(desktop, window);
        if (title == 0) continue;
        WindowBounds bounds = desktop.bounds(title);
        // Measured anew after each drag, since one drag may not reach the cell size. The step
        // limit bounds the pauses to 30 times 100 ms, about 3 seconds a window.
        for (int step = 0; bounds.width > kTileCellSize && step < kMaxShrinkSteps; ++step) {
            drag(desktop, title, 50, -2, 50, shrinkDragDistance(bounds.width));
            desktop.pause(kShrinkPauseMs);
            bounds = desktop.bounds(title);
        }
        const TilePoint corner = tileCellCorner(k, columns);
        bounds = desktop.bounds(title);
        int dx = 0, dy = 0;
        // The offset runs from the widget's present corner to the cell's: from (500, 400) to (300,
        // 0) it is (-200, -400).
        subtractPoints(corner.x, corner.y, bounds.left, bounds.top, dx, dy);
        drag(desktop, title, 5, 5, dx, dy);
        // Only a placed window uses up a cell, so skipped windows leave no gaps in the grid.
        ++k;
    }
    return k - 1;
}

void tileMemuWindows() {
    SystemDesktop desktop;
    tileMemuWindows(desktop);
}

void arrangeEmulatorWindows() {
    const ProductOps* product = selectedProduct(productState().snapshot());
    if (product && product->arrangeWindows) product->arrangeWindows();
}

void onArrangeClicked() {
    arrangeEmulatorWindows();
}
