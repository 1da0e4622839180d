#include "catalogue/window_tiling.h"

void onArrangeClicked() {}
