// "排版": tiles the MEmu main windows in 300-pixel cells across the primary
// screen by dragging their title widgets; nothing for the other products.
#pragma once

// The main window's button "排版".
void onArrangeClicked();
