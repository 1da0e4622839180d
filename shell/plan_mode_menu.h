// The four items under "计划模式": each writes "taskType" and moves the check
// mark to itself. The scheduler tick reads the mode at its next call.
#pragma once

class MainWindow;

void onTimedModeMenu(MainWindow& window);
void onCommandModeMenu(MainWindow& window);
void onInterruptModeMenu(MainWindow& window);
void onPlanOffMenu(MainWindow& window);
