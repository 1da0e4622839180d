#pragma once

class MainWindow;

// The main window's creation handler: settings become check marks and the
// status text, the stored product is selected, the background threads start.
void onMainWindowCreated(MainWindow& window);
