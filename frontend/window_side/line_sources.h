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
#include <memory>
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

// The data inspectors' lines: line 0 the header (the inspect line of the inspector's expression),
// then a struct's members, or a pointer's objects or an array's elements from the first index
// on, one per line. The source owns the value record it was opened on. Every inspector prints in
// InspectorRadix, which stands in DefaultRadix while one of its lines is formatted.
extern uint16_t InspectorRadix;
// The range set last, one for all inspectors: a new pointer or array inspector of the same
// expression starts with its line count.
struct InspectorRange {
  std::string expression;
  uint32_t lines = 0;
};
extern InspectorRange RememberedInspectorRange;

class InspectorLines : public LineSource {
 public:
  // The lines of `value` (taken over; null: the header alone), shown as `expression`, with
  // `header` its inspect line as the request gave it.
  InspectorLines(InspectedValue* value, std::string expression, std::string header);
  ~InspectorLines() override;
  InspectorLines(const InspectorLines&) = delete;
  InspectorLines& operator=(const InspectorLines&) = delete;

  int Recount() override { return static_cast<int>(lines_); }
  uint16_t GetLineText(int line, char* buffer, size_t size) override;

  const InspectedShape& shape() const { return shape_; }
  const std::string& expression() const { return expression_; }
  // Where the value lives: "(register)" or "(@address)".
  const char* location() const;
  // Pointers and arrays have an element range.
  bool has_range() const;
  int32_t first_index() const { return first_; }
  int32_t last_index() const { return static_cast<int32_t>(first_ + int64_t{lines_} - 2); }
  uint32_t lines() const { return lines_; }
  // The header is formatted again when it is next asked for (its value may have changed).
  void ClearHeader() { header_.clear(); }

  // The range "first,last", or "n" to grow the range to n and the `visible_rows` - 2 elements
  // after it (the window's rows, the header's included). False when the text is refused (the
  // engine posted its status message) or the range has more lines than a list holds; else the
  // new top line (the element shown first below the header) in `top_line`, and the range is
  // remembered for the expression.
  bool SetRange(const char* text, int visible_rows, uint32_t* top_line);
  // The expression of line `line`: the inspector's own for the header, a member's or element's
  // built from it (its value is evaluated: the engine's last inspection becomes it). False when
  // the line names none (past the end, a member whose name did not fit).
  bool LineExpression(int line, std::string* expression);
  // An inspector on member or element line `line`, or null when the line has none to show.
  std::unique_ptr<InspectorLines> OpenChild(int line);
  // Whether the line's value can be stored to (CheckScalarExpression in the value's scope).
  bool CanChange(int line);
  // "(expression)=text" for the line, evaluated with assignment in the value's scope; false
  // (with the engine's status message) when it did not evaluate.
  bool ChangeValue(int line, const char* text);

 private:
  bool InRange(int line) const { return line >= 0 && static_cast<uint32_t>(line) < lines_; }
  // Member or element line `line` into `text`, then its child: `text` its header line, `child`
  // its expression, and the engine's last inspection its value. False when the line has none.
  bool BuildChild(int line, char* text, size_t text_size, char* child, size_t child_size);
  int32_t ElementIndex(int line) const {
    return static_cast<int32_t>(first_ + int64_t{line} - 1);
  }
  InspectedValue* value_;
  InspectedShape shape_;
  std::string expression_;
  std::string header_;  // empty: formatted again at the next ask
  int32_t first_ = 0;
  uint32_t lines_ = 1;
};
