// Where the frame opens.
#include "frontend/qt/frame/frame_placement.h"

#include <algorithm>

FramePlacement PlaceFrame(const WindowSettingsRecord& record, int screen_width, int screen_height,
                          int margin) {
  FramePlacement placement;
  int left = record.left;
  int right = record.right;
  if (record.show == kShowMinimised) placement.minimised = true;
  if (record.show == kShowMaximised) {
    placement.maximised = true;
    left = record.colour_a;
    right = record.colour_b;
  }
  placement.x = left;
  placement.y = record.top;
  placement.width = right - left;
  placement.height = record.bottom - record.top;
  if (right < margin || placement.x > screen_width - margin) placement.x = 0;
  if (record.top < 0 || placement.y > screen_height - margin) placement.y = 0;
  placement.width = std::clamp(placement.width, 0, std::max(screen_width, 0));
  placement.height = std::clamp(placement.height, 0, std::max(screen_height, 0));
  return placement;
}
