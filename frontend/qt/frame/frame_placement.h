// Where the frame opens: its saved record, brought back onto the screen.
#pragma once
#include "frontend/project/window_settings.h"

struct FramePlacement {
  int x = 0, y = 50, width = 1000, height = 700;  // the placement without a project file
  bool minimised = false;
  bool maximised = false;
};

// The frame's placement from its record (show 1 minimised; show 2 maximised, with its normal
// left and right edge kept in colour A and colour B): a frame whose right edge, once its size
// is cut to the screen, lies left of `margin`, or whose left edge lies right of the screen less
// `margin`, comes back at x 0; a top above the screen or below it less `margin` comes back at
// y 0; a size larger than the screen is cut to it (and a negative one becomes 0). `margin` is
// twice a caption button's height.
FramePlacement PlaceFrame(const WindowSettingsRecord& record, int screen_width, int screen_height,
                          int margin);
