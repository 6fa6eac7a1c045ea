// The list windows' lines: one LineSource per child-window kind over the engine's line
// providers (engine/window_side.h). Each provider formats under the engine's line capture and a
// window-side trap, so a line never reaches the console and an error in it becomes the pending
// error the window side shows.
//
// A source keeps only what the window itself keeps (the line count of its last recount, a view
// the window set, the History window's frame index); the lines are formatted again at each ask.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/window_side/line_source.h"

// The Register window: the layout's lines.
class RegisterWindowLines : public LineSource {
 public:
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;

 private:
  int count_ = 0;
};

// The Stack window: the words from the stack pointer up, a fixed number of lines.
class StackWindowLines : public LineSource {
 public:
  static constexpr int kLines = 128;
  int Recount() override { return kLines; }
  uint16_t GetLineText(int line, char* buffer, size_t size) override;
};

// The Back-trace window: a line per frame, shown with the window's options.
constexpr uint16_t kBacktraceShowSource = 1u << 0;   // the source field (20 characters)
constexpr uint16_t kBacktraceShowAddress = 1u << 1;  // the address word and the blank after it
// A back-trace line as the window shows it: the source field with kBacktraceShowSource, the
// separator after it, the address word with kBacktraceShowAddress, then the rest.
std::string BacktraceShownText(const std::string& line, uint16_t options);
class BacktraceWindowLines : public LineSource {
 public:
  explicit BacktraceWindowLines(const uint16_t* options) : options_(options) {}
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;

 private:
  const uint16_t* options_;
  int count_ = 0;
};

// The Break window: the header line and a line per breakpoint (then the hardware breaks).
class BreakpointWindowLines : public LineSource {
 public:
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;

 private:
  int count_ = 0;
};

// The Memory window: the lines of `view` (the window's layout record), from its address to
// the end of the memory-map range that holds it; no lines while no range holds it. `mark` 0
// none, else 1 + the mark shown on the lines. A range of the whole address space in lines of
// one byte has more lines than an int counts: the count is kept in 32 unsigned bits (at most
// 0xFFFFFFFF lines), Recount answers it cut to the int range, and GetLineText takes its line's
// bits as an unsigned number.
class MemoryWindowLines : public LineSource {
 public:
  explicit MemoryWindowLines(const DumpViewState* view) : view_(view) {}
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;
  // The lines of the last recount.
  uint32_t line_count() const { return count_; }
  int mark = 0;

 private:
  const DumpViewState* view_;
  uint32_t count_ = 0;
};

// The Watch window.
class WatchWindowLines : public LineSource {
 public:
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;

 private:
  int count_ = 0;
};

// The Local window. Its recount saves the window's view for the function it showed and gives
// the view kept for the function at the PC: the window sets `top_line` and `cursor_row` before
// the recount and takes them back afterwards.
class LocalWindowLines : public LineSource {
 public:
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;
  uint32_t top_line = 0;
  uint32_t cursor_row = 0;

 private:
  int count_ = 0;
};

// The I/O window's item lines (FormatIoItemLine) and the forms of a group's view in its pane.
enum class IoLineForm {
  kList,           // the list: indented by depth, a group's "+" or "-", "*" for help
  kGroupChild,     // a child in the group view: no indent, "+" for a group, no "*"
  kGroupHeading,   // the group view's heading: no indent, no marks
};
// The line of `item` (null: an empty text) with its title (`titles`) or its name, into `buffer`
// as a CP932 text cut to `size`.
void FormatIoItemLine(const IoItemNode* item, IoLineForm form, bool titles, char* buffer,
                      size_t size);
// The I/O window's list: a line per visible item of the I/O register database, from the first
// visible line on; `titles` shows the items' titles instead of their names. Making the cursor's
// item current is the window's.
class IoWindowLines : public LineSource {
 public:
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;
  bool titles = false;

 private:
  int count_ = 0;
};

// The History window: line 0 the trace display's column header, then the lines of each trace
// frame in turn, each frame decoded once into the frame index. The first line of a frame is
// highlighted. `mode` is the window's display mode (HistoryDisplayMode).
class HistoryWindowLines : public LineSource {
 public:
  static constexpr uint16_t kFrameLine = 3;  // the attribute of a frame's first line
  HistoryWindowLines();
  int Recount() override;
  uint16_t GetLineText(int line, char* buffer, size_t size) override;
  uint16_t mode = 0;

 private:
  // The frame that holds list line `line` (1 the first frame line) and the line within it;
  // false past the range.
  bool FindFrame(int line, int32_t* frame, int32_t* within);
  TraceCaptureRecord record_{};
  std::vector<int16_t> frame_index_;
  int32_t captured_frame_ = -1;
  int count_ = 0;
};
