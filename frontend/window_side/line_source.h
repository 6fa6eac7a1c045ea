// What a list window shows: the lines of one child-window kind, asked again at every paint.
//
// A list window keeps no copy of the engine's data. Its refresh calls Recount, its paint asks
// GetLineText for each visible row's line, and its search walks the lines the same way. The line
// providers of the engine run under a window-side trap and a line capture, so a provider never
// leaves for the engine's restart point and never writes to the console.
#pragma once
#include <cstddef>
#include <cstdint>

// Room for one line's text, the NUL included.
constexpr size_t kLineTextSize = 1024;

// Attributes of a line.
constexpr uint16_t kLineNormal = 7;
constexpr uint16_t kLineCursor = 0x70;    // the cursor bar, drawn by the window
constexpr uint16_t kNoLine = 0xFFFF;      // past the last line: nothing is drawn

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Reads the engine's data again and returns the number of lines.
  virtual int Recount() = 0;
  // Writes line `line` (0 first) into `buffer` as a CP932 text ending in a NUL, cut to `size`,
  // and returns its attribute: kLineNormal, another attribute for a highlighted line, or
  // kNoLine (with an empty text) when there is no such line.
  virtual uint16_t GetLineText(int line, char* buffer, size_t size) = 0;
};
