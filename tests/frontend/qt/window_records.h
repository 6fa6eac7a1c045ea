// The window records the window tests start from: a rectangle and the 16-pixel IPAGothic cells
// every test draws with, and the colours where a test reads them.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>

#include "frontend/project/window_settings.h"

namespace qttest {

// A record's three colours (COLORREF 0x00BBGGRR): background, text and the third colour.
struct RecordColours {
  int32_t a, b, c;
};
// White behind black text, red as the third colour.
inline constexpr RecordColours kBlackOnWhite{0x00FFFFFF, 0, 0x000000FF};

// Places window record `kind` at [left, top, right, bottom] with the test font and, when given,
// the colours (else the record keeps its own); returns the record for what a test adds.
inline WindowSettingsRecord& SetWindowRecord(int kind, int left, int top, int right, int bottom,
                                             std::optional<RecordColours> colours = {}) {
  WindowSettingsRecord& record = WindowSettings[kind];
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  if (colours) {
    record.colour_a = colours->a;
    record.colour_b = colours->b;
    record.colour_c = colours->c;
  }
  record.font_height = -16;
  static constexpr char kFace[] = "IPAGothic";
  static_assert(sizeof kFace <= sizeof record.face_name);
  std::memcpy(record.face_name, kFace, sizeof kFace);
  return record;
}

}  // namespace qttest
