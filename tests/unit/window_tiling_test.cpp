#include "catalogue/window_tiling.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using ui::MouseMessage;
using ui::MouseMessageKind;
using platform::WindowHandle;
using K = MouseMessageKind;

TEST(WindowTiling, GridCorners) {
    // Windows count from 1 and cells are 300 by 300. A 1280 wide screen holds four whole columns,
    // so window 4 stands at 900 and window 5 opens the second row at (0, 300). There is at least
    // one column, even for width 0.
    struct Case {
        int screenWidth, k;
        TilePoint corner;
    } cases[] = {
        {1920, 1, {0, 0}},    {1920, 6, {1500, 0}},  {1920, 7, {0, 300}},  {1920, 12, {1500, 300}},
        {1280, 4, {900, 0}},  {1280, 5, {0, 300}},   {3840, 12, {3300, 0}}, {3840, 13, {0, 300}},
        {1499, 5, {0, 300}},  {1500, 5, {1200, 0}},  // whole cells only
        {299, 1, {0, 0}},     {299, 3, {0, 600}},    // narrower than a cell: one column
        {0, 2, {0, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileCellCorner(c.k, tileColumns(c.screenWidth)), c.corner)
            << "screen " << c.screenWidth << ", window " << c.k;
    }
}

TEST(WindowTiling, ShrinkDragDistance) {
    // The distance is the width beyond 300, but at least 10: 900 gives 600, while 301 has an
    // excess of 1 and still gives 10.
    EXPECT_EQ(shrinkDragDistance(900), 600);
    EXPECT_EQ(shrinkDragDistance(310), 10);
    EXPECT_EQ(shrinkDragDistance(305), 10);
    EXPECT_EQ(shrinkDragDistance(301), 10);
}

TEST(WindowTiling, MouseActionMessages) {
    const unsigned L = ui::kMouseKeyLeft, R = ui::kMouseKeyRight, M = ui::kMouseKeyMiddle;
    auto at = [](K kind, unsigned keys) { return MouseMessage{kind, keys, 0, 50, -2}; };
    const MouseMessage move = at(K::Move, R);
    struct Case {
        int button, action;
        std::vector<MouseMessage> expected;
    } cases[] = {
        {0, 0, {move, at(K::LeftDown, L), at(K::LeftUp, 0)}},
        {1, 1, {move, at(K::LeftDown, L), at(K::LeftUp, 0)}},
        {0, 2, {move, at(K::LeftDown, L), at(K::LeftUp, 0), at(K::LeftDoubleClick, 0)}},
        {0, 3, {move, at(K::LeftDown, L)}},
        {0, 4, {move, at(K::LeftUp, 0)}},
        {2, 0, {move, at(K::RightDown, R), at(K::RightUp, R), at(K::ContextMenu, 0)}},
        {2, 2, {move, at(K::RightDown, R), at(K::RightUp, R), at(K::RightDoubleClick, 0), at(K::ContextMenu, 0)}},
        {2, 3, {move, at(K::RightDown, R), at(K::ContextMenu, 0)}},
        {2, 4, {move, at(K::RightUp, R), at(K::ContextMenu, 0)}},
        {3, 1, {move, at(K::MiddleDown, M), at(K::MiddleUp, 0)}},
        {3, 2, {move, at(K::MiddleDown, M), at(K::MiddleUp, 0), at(K::MiddleDoubleClick, 0)}},
        {3, 4, {move, at(K::MiddleUp, 0)}},
        {4, 3, {{K::Wheel, M, 120, 50, -2}}},
        {5, 0, {{K::Wheel, M, -120, 50, -2}}},
        {6, 0, {move}},  // no such button: the move alone
        {0, 5, {move}},  // no such action
        {2, 7, {move}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mouseActionMessages(50, -2, c.button, c.action), c.expected)
            << "button " << c.button << ", action " << c.action;
    }
}

// A desktop of fake windows whose title widgets answer drags as the emulator's
// do: pressed above the widget, narrower by the drag; pressed inside, moved by
// the release point. A frame marked rigid keeps its width.
class FakeDesktop : public TilingDesktop {
public:
    struct Window {
        std::string cls, title;
        // 0 marks a top-level window; handles start at 1, so it can't be mistaken for a real
        // parent.
        WindowHandle parent = 0;
        WindowBounds bounds;
        bool rigid = false;
    };

    // Top-level windows are listed in the order they were added, which decides the cell each one
    // gets. A parent must be added before its children, as they need its handle.
    WindowHandle add(Window window) {
        const WindowHandle handle = next++;
        windows[handle] = window;
        if (window.parent == 0) order.push_back(handle);
        return handle;
    }
    // A top-level window with its title widget.
    WindowHandle addEmulator(WindowBounds bounds, bool rigid = false) {
        const WindowHandle frame = add({"Qt5QWindowIcon", "逍遥模拟器", 0, bounds, rigid});
        add({"Qt5QWindowIcon", "main-frame-title-widgetWindow", frame, {bounds.left, bounds.top, bounds.width, 32}});
        return frame;
    }
    // Looks only at direct children and returns 0 if the frame has no title widget.
    WindowHandle titleOf(WindowHandle frame) const {
        for (const auto& [handle, w] : windows)
            if (w.parent == frame && w.title == "main-frame-title-widgetWindow") return handle;
        return 0;
    }

    int screenWidth() override { return width; }
    std::vector<WindowHandle> topWindows() override { return order; }
    std::string className(WindowHandle window) override { return windows[window].cls; }
    // Finds children at any depth, in handle order, and uses the program's own childMatchesFilter,
    // so the class filter ignores case here as well.
    std::vector<WindowHandle> descendants(WindowHandle window, const std::string& filter) override {
        std::vector<WindowHandle> found;
        for (const auto& [handle, w] : windows)
            if (isBelow(handle, window) && childMatchesFilter(w.cls, filter)) found.push_back(handle);
        return found;
    }
    std::string title(WindowHandle window) override { return windows[window].title; }
    // Asks first whether the window exists, because operator[] would add an empty one; an unknown
    // handle reads as zero sizes.
    WindowBounds bounds(WindowHandle window) override { return windows.count(window) ? windows[window].bounds : WindowBounds{}; }
    // A drag takes two calls: action 3 stores the height of the press, and action 4 applies the
    // drag according to it. A release therefore depends on the latest press.
    void mouseAction(WindowHandle window, int x, int y, int button, int action) override {
        // Recorded before the early returns, so the log also holds actions that change nothing.
        actions.push_back({window, x, y, button, action});
        if (button != 0) return;
        if (action == 3) pressY = y;
        if (action != 4 || !windows.count(window)) return;
        Window& frame = windows[windows[window].parent];
        if (pressY < 0) {
            // Pressed at -2 and released at 600, a 900 wide frame loses 602 and ends at 298, just
            // below the width of a cell.
            if (!frame.rigid) frame.bounds.width -= y - pressY;
        } else {
            // The release point itself is the shift; where inside the widget the press fell
            // doesn't count.
            frame.bounds.left += x;
            frame.bounds.top += y;
        }
        // The title widget follows its frame, since the tiling code takes the width from the
        // widget; with a stale one it would go on shrinking.
        windows[window].bounds.left = frame.bounds.left;
        windows[window].bounds.top = frame.bounds.top;
        windows[window].bounds.width = frame.bounds.width;
    }
    // Only adds up the time, so the tests don't wait and can work out the number of shrink steps
    // from the sum.
    void pause(int ms) override { paused += ms; }

    struct Action {
        WindowHandle window;
        int x, y, button, action;
        bool operator==(const Action&) const = default;
    };
    std::map<WindowHandle, Window> windows;
    std::vector<WindowHandle> order;
    std::vector<Action> actions;
    int width = 1280;
    int paused = 0;

private:
    // Climbs from parent to parent until it meets the ancestor or 0, so a window isn't below
    // itself.
    bool isBelow(WindowHandle handle, WindowHandle ancestor) {
        for (WindowHandle p = windows[handle].parent; p != 0; p = windows[p].parent)
            if (p == ancestor) return true;
        return false;
    }
    WindowHandle next = 1;
    int pressY = 0;
};

TEST(WindowTiling, PlacesOnlyEmulatorWindowsInTheirCells) {
    FakeDesktop desktop;
    const WindowHandle first = desktop.addEmulator({100, 100, 960, 560});
    // Same class, no title widget; its lookalike child has another class.
    const WindowHandle other = desktop.add({"Qt5QWindowIcon", "Game Box", 0, {700, 500, 400, 300}});
    desktop.add({"Qt5QWindowIcon", "toolbarWindow", other, {700, 500, 400, 20}});
    desktop.add({"QWidget", "main-frame-title-widgetWindow", other, {700, 520, 400, 20}});
    // The class of the top-level window is exact.
    const WindowHandle lowered = desktop.add({"qt5qwindowicon", "lowered", 0, {10, 10, 960, 560}});
    desktop.add({"Qt5QWindowIcon", "main-frame-title-widgetWindow", lowered, {10, 10, 960, 32}});
    // Fourth in the list but second to be tiled: skipped windows use up no cell, so it belongs at
    // (300, 0). At exactly 300 wide it needs no shrinking.
    const WindowHandle second = desktop.addEmulator({250, 40, 300, 200});

    EXPECT_EQ(tileMemuWindows(desktop), 2);
    EXPECT_EQ(desktop.bounds(first).left, 0);
    EXPECT_EQ(desktop.bounds(first).top, 0);
    // Not an exact width, because the pull overshoots: 960 gives a distance of 660, the press at
    // -2 adds 2, and 298 remains.
    EXPECT_LE(desktop.bounds(first).width, 300);
    EXPECT_EQ(desktop.bounds(second).left, 300);
    EXPECT_EQ(desktop.bounds(second).top, 0);
    EXPECT_EQ(desktop.bounds(second).width, 300);
    EXPECT_EQ(desktop.bounds(other).left, 700);
    EXPECT_EQ(desktop.bounds(lowered).left, 10);
    for (const auto& action : desktop.actions) {
        EXPECT_TRUE(action.window == desktop.titleOf(first) || action.window == desktop.titleOf(second))
            << "a drag went to window " << action.window;
    }
}

TEST(WindowTiling, ShrinkThenMoveDrags) {
    FakeDesktop desktop;
    const WindowHandle frame = desktop.addEmulator({40, 30, 900, 500});
    tileMemuWindows(desktop);
    const WindowHandle title = desktop.titleOf(frame);
    const std::vector<FakeDesktop::Action> expected = {
        {title, 50, -2, 0, 3}, {title, 50, 600, 0, 4},  // 900 wide: pull down by 600
        {title, 5, 5, 0, 3},   {title, -40, -30, 0, 4},  // then to (0, 0) from where it stands
    };
    EXPECT_EQ(desktop.actions, expected);
    // One shrink step costs one pause of 100; the move adds none.
    EXPECT_EQ(desktop.paused, 100);
}

TEST(WindowTiling, NarrowExcessPullsTenPixels) {
    FakeDesktop desktop;
    const WindowHandle frame = desktop.addEmulator({0, 0, 305, 300});
    tileMemuWindows(desktop);
    // Stops the test here if there are fewer actions, since the next line reads the second one.
    ASSERT_GE(desktop.actions.size(), 2u);
    EXPECT_EQ(desktop.actions[1], (FakeDesktop::Action{desktop.titleOf(frame), 50, 10, 0, 4}));
}

TEST(WindowTiling, WindowThatNeverShrinksIsPlacedAfterTheLastStep) {
    FakeDesktop desktop;
    const WindowHandle rigid = desktop.addEmulator({400, 400, 1280, 720}, true);
    const WindowHandle next = desktop.addEmulator({100, 100, 300, 200});
    EXPECT_EQ(tileMemuWindows(desktop), 2);
    // The width never falls, so only the step limit ends the loop, and each step pauses once.
    EXPECT_EQ(desktop.paused, 100 * kMaxShrinkSteps);
    EXPECT_EQ(desktop.bounds(rigid).left, 0);
    EXPECT_EQ(desktop.bounds(rigid).width, 1280);
    // Cells are fixed, so the neighbour goes to 300 even though the rigid window is 1280 wide and
    // reaches under it.
    EXPECT_EQ(desktop.bounds(next).left, 300);
}

TEST(WindowTiling, SecondRowAndFreshCountEachTime) {
    FakeDesktop desktop;
    std::vector<WindowHandle> frames;
    // All are exactly 300 wide, so they are only moved; on the 1280 wide screen the fifth starts
    // the second row.
    for (int i = 0; i < 5; ++i) frames.push_back(desktop.addEmulator({50 * i, 50 * i, 300, 200}));
    tileMemuWindows(desktop);
    EXPECT_EQ(desktop.bounds(frames[3]).left, 900);
    EXPECT_EQ(desktop.bounds(frames[4]).left, 0);
    EXPECT_EQ(desktop.bounds(frames[4]).top, 300);
    // Another click starts from the first cell again, in the order listed now.
    std::swap(desktop.order[0], desktop.order[4]);
    tileMemuWindows(desktop);
    EXPECT_EQ(desktop.bounds(frames[4]).left, 0);
    EXPECT_EQ(desktop.bounds(frames[4]).top, 0);
    // The swap put the first frame last in the list, so it now gets the fifth cell.
    EXPECT_EQ(desktop.bounds(frames[0]).top, 300);
}

TEST(WindowTiling, ClosedWindowEndsItsShrinkStep) {
    FakeDesktop desktop;
    const WindowHandle frame = desktop.addEmulator({0, 0, 900, 500});
    // Closed just after it was listed: its bounds read as zero sizes.
    desktop.windows[desktop.titleOf(frame)].bounds = {};
    // The window still counts as tiled. Its width reads as 0, which is not above 300, so the loop
    // ends before its first drag and pause.
    EXPECT_EQ(tileMemuWindows(desktop), 1);
    EXPECT_EQ(desktop.paused, 0);
}

}  // namespace
