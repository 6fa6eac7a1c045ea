// Where the frame opens.
#include "frontend/qt/frame/frame_placement.h"

#include <algorithm>
#include <cstdint>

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
  // The extents are taken in 64 bits: the record's edges may be any two values of the file.
  placement.width = static_cast<int>(
      std::clamp<int64_t>(int64_t{right} - left, 0, std::max(screen_width, 0)));
  placement.height = static_cast<int>(
      std::clamp<int64_t>(int64_t{record.bottom} - record.top, 0, std::max(screen_height, 0)));
  // The right edge is that of the frame cut to the screen.
  const int64_t cut_right = int64_t{left} + placement.width;
  if (cut_right < margin || int64_t{placement.x} > int64_t{screen_width} - margin) placement.x = 0;
  if (record.top < 0 || int64_t{placement.y} > int64_t{screen_height} - margin) placement.y = 0;
  return placement;
}
