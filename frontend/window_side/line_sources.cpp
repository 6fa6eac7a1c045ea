// The list windows' line sources over the engine's line providers.
#include "frontend/window_side/line_sources.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Past the last line: an empty text and no attribute.
uint16_t NoLine(char* buffer, size_t size) {
  // A buffer of size 0 has no room even for the NUL.
  if (size > 0) buffer[0] = '\0';
  return kNoLine;
}

// Counts start at 0, so a source that keeps one refuses its lines until its first Recount.
bool InRange(int line, int count) { return line >= 0 && line < count; }

}  // namespace

// The layout is rebuilt here, not in GetLineText, so the line numbers asked for refer to the last
// recount.
int RegisterWindowLines::Recount() { return count_ = LayoutRegisterWindow(); }

uint16_t RegisterWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  FormatRegisterWindowLine(buffer, size, line);
  return kLineNormal;
}

uint16_t StackWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, kLines)) return NoLine(buffer, size);
  FormatStackWindowLine(buffer, size, line);
  return kLineNormal;
}

int BacktraceWindowLines::Recount() { return count_ = RebuildBacktrace(); }

std::string BacktraceShownText(const std::string& line, uint16_t options) {
  // The line: the source field, one separator, the address word and the one character after
  // it, the rest (the function and its arguments).
  constexpr size_t kSourceField = 20;
  // Example: 20 source characters, a blank, then "00001000 main()". With no option set the result
  // is " main()"; with the address option it is " 00001000 main()".
  std::string shown;
  if (options & kBacktraceShowSource) shown += line.substr(0, kSourceField);
  // The separator stays whichever options are set, so the shown text still begins with it when the
  // source field is hidden.
  if (line.size() > kSourceField) shown += line[kSourceField];
  size_t rest = kSourceField + 1;
  if (rest < line.size() && !(options & kBacktraceShowAddress)) {
    const size_t word_end = line.find(' ', rest);
    // Without a blank after the address word there is nothing behind it, and the rest is empty.
    rest = word_end == std::string::npos ? line.size() : word_end + 1;
  }
  if (rest < line.size()) shown += line.substr(rest);
  return shown;
}

uint16_t BacktraceWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  char text[kBacktraceLineSize];
  GetBacktraceLine(text, sizeof text, line);
  // The options are read through the pointer at each ask, so a change shows at the next paint
  // without a recount. A null pointer counts as no options.
  CopyText(buffer, size, BacktraceShownText(text, options_ ? *options_ : 0).c_str());
  return kLineNormal;
}

int BreakpointWindowLines::Recount() { return count_ = BreakpointLineCount(); }

uint16_t BreakpointWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  FormatBreakpointLine(buffer, size, line);
  return kLineNormal;
}

int MemoryWindowLines::Recount() {
  // Cleared first, so that the early returns below leave no lines from an earlier view.
  count_ = 0;
  const uint32_t* range = view_ ? FindMemoryMapRange(view_->address) : nullptr;
  if (range == nullptr) return 0;
  // strchr also finds the terminating NUL, so a letter of 0 has to be sorted out beforehand. A
  // letter outside the list is treated as 'B'.
  const char* letter = view_->letter ? std::strchr("BWDSLTA", view_->letter) : nullptr;
  const uint32_t line_bytes = uint32_t{DumpViewUnits(*view_)} *
                              static_cast<uint32_t>(DumpUnitBytes(letter ? *letter : 'B', true));
  // Guards the division below and keeps the unsigned subtraction from wrapping when the range ends
  // before the view's address.
  if (line_bytes == 0 || range[1] < view_->address) return 0;
  // The lines from the view's address to the range's end (its last byte), in 64 bits: the
  // whole address space in lines of one byte would count 0 in 32.
  const uint64_t lines = uint64_t{range[1] - view_->address} / line_bytes + 1;
  // Example: from 0x1000 to a last byte of 0x1FFF in lines of 16 bytes, 0xFFF / 16 + 1 gives 256
  // lines. The whole address space in lines of one byte gives 0x100000000, which is cut to
  // 0xFFFFFFFF.
  count_ = static_cast<uint32_t>(std::min<uint64_t>(lines, UINT32_MAX));
  return static_cast<int>(std::min<uint32_t>(count_, INT32_MAX));
}

uint16_t MemoryWindowLines::GetLineText(int line, char* buffer, size_t size) {
  // A line of -1 becomes 0xFFFFFFFF, which is not below even the largest count and is refused. A
  // count above 0 also means that Recount found a view, so it can be dereferenced below.
  if (static_cast<uint32_t>(line) >= count_) return NoLine(buffer, size);
  FormatMemoryWindowLine(buffer, size, line, *view_, mark);
  return kLineNormal;
}

int WatchWindowLines::Recount() { return count_ = static_cast<int>(RefreshWatchLines()); }

uint16_t WatchWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  GetWatchLineText(buffer, size, static_cast<uint32_t>(line));
  return kLineNormal;
}

int LocalWindowLines::Recount() {
  // Both view fields are passed by address, so the call can replace what the window stored in
  // them.
  return count_ = static_cast<int>(RefreshLocalLines(&top_line, &cursor_row));
}

uint16_t LocalWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  GetLocalLineText(buffer, size, static_cast<uint32_t>(line));
  return kLineNormal;
}

// An entry of -1 marks a frame whose line count is not known yet. The vector keeps its size from
// here on, and record_ points into it.
HistoryWindowLines::HistoryWindowLines() : frame_index_(kHistoryFrameIndexEntries, -1) {}

// Forgets the decoded frames and the captured one, then hands the engine a fresh record. The index
// must be attached before PrepareTraceHistory gets the record. Without trace data the count is 1,
// for the status line that GetLineText shows instead.
int HistoryWindowLines::Recount() {
  std::fill(frame_index_.begin(), frame_index_.end(), int16_t{-1});
  captured_frame_ = -1;
  record_ = {};
  record_.mode = mode;
  record_.frame_index = frame_index_.data();
  record_.frame_index_entries = static_cast<uint32_t>(frame_index_.size());
  count_ = HasTraceData() ? PrepareTraceHistory(&record_) : 1;
  return count_;
}

bool HistoryWindowLines::FindFrame(int line, int32_t* frame, int32_t* within) {
  int32_t before = 1;  // the header
  // Limited to the index's size as well, so a longer trace range does not read past the vector.
  const int32_t last =
      std::min<int32_t>(record_.range_last, static_cast<int32_t>(frame_index_.size()) - 1);
  for (int32_t f = 0; f <= last; ++f) {
    if (frame_index_[static_cast<size_t>(f)] < 0) {
      record_.frame = f;
      // The count is read back from the index below, so a successful capture has to fill the entry
      // through record_.frame_index. A failed frame is set to 0 lines: it matches no line and is
      // not tried again until the next Recount.
      if (CaptureTraceFrame(&record_) < 0) frame_index_[static_cast<size_t>(f)] = 0;
      // Noted so that GetLineText need not capture the frame again when the search ends on it.
      captured_frame_ = f;
    }
    const int32_t lines = frame_index_[static_cast<size_t>(f)];
    if (line < before + lines) {
      *frame = f;
      *within = line - before;
      return true;
    }
    before += lines;
  }
  return false;
}

uint16_t HistoryWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  if (!HasTraceData()) {
    CopyText(buffer, size, line == 0 ? StringText(kStatusStringBase + kStatusHistorySampling).c_str()
                                     : "");
    return kLineNormal;
  }
  // The window may have changed `mode` since the recount, so the record takes it again.
  record_.mode = mode;
  if (line == 0) {
    // The column header: a capture without a frame index.
    TraceCaptureRecord header = record_;
    // The index is detached in a copy, so record_ keeps its own pointer for the frames.
    header.frame_index = nullptr;
    CaptureTraceFrame(&header);
    // The header capture replaced the lines that TraceFrameLine reads, so the next frame line must
    // capture its frame anew.
    captured_frame_ = -1;
    CopyText(buffer, size, TraceFrameLine(0));
    return kLineNormal;
  }
  if (count_ <= 1) return NoLine(buffer, size);
  int32_t frame = 0;
  int32_t within = 0;
  if (!FindFrame(line, &frame, &within)) return NoLine(buffer, size);
  // Lines of the frame captured last are served without another capture, which makes painting
  // neighbouring rows cheap.
  if (captured_frame_ != frame) {
    record_.frame = frame;
    captured_frame_ = frame;
    if (CaptureTraceFrame(&record_) < 0) {
      // The frame's lines are not there after a failure, so the next ask tries again.
      captured_frame_ = -1;
      CopyText(buffer, size, "History Error");
      return kLineNormal;
    }
  }
  const char* text = TraceFrameLine(within);
  CopyText(buffer, size, text);
  // The attribute follows the text's first character, not `within`: a blank or a dash gives a
  // normal line, anything else the frame highlight.
  return text[0] == ' ' || text[0] == '-' ? kLineNormal : kFrameLine;
}

// kGroupHeading matches none of the mark branches and so gets bare text behind three blanks.
void FormatIoItemLine(const IoItemNode* item, IoLineForm form, bool titles, char* buffer,
                      size_t size) {
  if (size == 0) return;
  buffer[0] = '\0';
  if (item == nullptr) return;
  const bool group = (item->flags & kIoItemGroup) != 0;
  const bool help = item->help_position != 0;
  // The text starts at column 3 + 2 x depth in the list, at column 3 in the group view; a
  // group's mark stands two columns before it, the help mark just before the group's mark or,
  // for another item, just before the text.
  const size_t text_column = form == IoLineForm::kList ? 3 + 2 * size_t{item->depth} : 3;
  std::string line(text_column, ' ');
  if (group && form == IoLineForm::kList) {
    line[text_column - 2] = item->collapsed ? '+' : '-';
    if (help) line[text_column - 3] = '*';
  } else if (group && form == IoLineForm::kGroupChild) {
    line[1] = '+';
  } else if (help && form == IoLineForm::kList) {
    line[text_column - 1] = '*';
  }
  char text[kIoStringBufferBytes];
  GetIoString(titles ? item->title : item->name, text, sizeof text);
  line += text;
  // One byte is kept for the NUL; size 0 has already returned, so the subtraction cannot wrap.
  const size_t n = std::min(line.size(), size - 1);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
}

int IoWindowLines::Recount() { return count_ = CountIoLines(); }

uint16_t IoWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  uint16_t index = 0;
  // List lines count from 0 here and from 1 in the engine call.
  const IoItemNode* item = IoItemAtLine(static_cast<uint16_t>(line + 1), &index);
  FormatIoItemLine(item, IoLineForm::kList, titles, buffer, size);
  return kLineNormal;
}

uint16_t InspectorRadix = 16;
// A line count of 0 means that no range has been set yet.
InspectorRange RememberedInspectorRange;

namespace {

// The most lines an inspector's list holds (a list window counts its lines in an int).
constexpr int64_t kInspectorLineLimit = std::numeric_limits<int32_t>::max();
// Room for a child's expression.
constexpr size_t kInspectorExpressionSize = 1024;

// DefaultRadix is InspectorRadix while it lives.
class InspectorRadixScope {
 public:
  // The caller's radix is put back on every way out of the scope, so the engine's own output keeps
  // its radix.
  InspectorRadixScope() : saved_(DefaultRadix) { DefaultRadix = InspectorRadix; }
  ~InspectorRadixScope() { DefaultRadix = saved_; }
  // A copy would restore the saved radix a second time, possibly after it had changed.
  InspectorRadixScope(const InspectorRadixScope&) = delete;
  InspectorRadixScope& operator=(const InspectorRadixScope&) = delete;

 private:
  uint16_t saved_;
};

}  // namespace

// lines_ counts the header too, so a struct of 3 members has 4 lines. The shape is read once and
// kept, and a mode not named in the switch leaves the header alone.
InspectorLines::InspectorLines(InspectedValue* value, std::string expression, std::string header)
    : value_(value), shape_(InspectedValueShape(value)), expression_(std::move(expression)),
      header_(std::move(header)) {
  switch (shape_.mode) {
    case kInspectedPointer:
    case kInspectedStruct: lines_ = uint32_t{shape_.count} + 1; break;
    case kInspectedArray:
      // The addition is done in 64 bits, so the largest element count does not overflow before the
      // limit cuts it.
      lines_ = static_cast<uint32_t>(
          std::min<int64_t>(int64_t{shape_.element_count} + 1, kInspectorLineLimit));
      break;
    default: lines_ = 1; break;
  }
  // Only the number of lines is taken over: first_ stays 0 even if the remembered range began
  // elsewhere.
  if (has_range() && RememberedInspectorRange.lines != 0 &&
      RememberedInspectorRange.expression == expression_)
    lines_ = RememberedInspectorRange.lines;
}

// The record is owned here, which is why the class cannot be copied: two owners would delete it
// twice.
InspectorLines::~InspectorLines() { DeleteInspectedValue(value_); }

const char* InspectorLines::location() const { return InspectedValueLocation(value_); }

bool InspectorLines::has_range() const {
  return shape_.mode == kInspectedPointer || shape_.mode == kInspectedArray;
}

uint16_t InspectorLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line)) return NoLine(buffer, size);
  if (size > 0) buffer[0] = '\0';
  InspectorRadixScope radix;
  if (line == 0) {
    // The header is formatted on demand and then kept. ClearHeader empties it, so a changed value
    // or radix reaches the header only after that call.
    if (header_.empty()) {
      char text[kLineTextSize];
      FormatInspectedHeader(value_, expression_.c_str(), text, sizeof text);
      header_ = text;
    }
    CopyText(buffer, size, header_.c_str());
  } else if (shape_.mode == kInspectedStruct) {
    FormatInspectedMember(value_, static_cast<uint32_t>(line - 1), buffer, size);
  } else if (has_range()) {
    FormatInspectedElement(value_, ElementIndex(line), buffer, size);
  }
  return kLineNormal;
}

bool InspectorLines::SetRange(const char* text, int visible_rows, uint32_t* top_line) {
  if (!has_range()) return false;
  int32_t first = 0;
  int32_t last = 0;
  // Selected before the parse, so that the index text is read in the value's scope.
  UseInspectedScope(value_);
  const int parts = ParseIndexRangeText(text, &first, &last);
  if (parts == 0) return false;
  int64_t new_first = first;
  int64_t new_last = last;
  int64_t top = 0;
  if (parts == 1) {
    // One index: the range grows to hold it and the rows after it.
    new_first = std::min<int64_t>(first_, first);
    // Example: the range is 0 to 9, the text "20" and 12 rows are visible. The last index becomes
    // 20 + 12 - 2 = 30, the first stays 0, and the top is 20, which puts element 20 right below
    // the header.
    new_last = std::max<int64_t>(last_index(), int64_t{first} + visible_rows - 2);
    top = first - new_first;
  }
  // One line is added because both ends count and one for the header: 0 to 9 gives 11 lines.
  const int64_t lines = new_last - new_first + 2;
  // "5,4" gives 1 line and passes as the header alone; a last index further below the first is
  // refused. The check on new_last keeps last_index() within 32 bits.
  if (lines < 1 || lines > kInspectorLineLimit || new_last > kInspectorLineLimit) {
    PostStatusMessage(kErrorBadValue, kStatusKindError);
    return false;
  }
  // The range changes only after the checks, so a refused text leaves the old one in place.
  first_ = static_cast<int32_t>(new_first);
  lines_ = static_cast<uint32_t>(lines);
  *top_line = static_cast<uint32_t>(top);
  RememberedInspectorRange = {expression_, lines_};
  return true;
}

// Formats the line, then passes it with the parent's expression to InspectChildLine, which works
// on both buffers in place. LineExpression and OpenChild both rely on this.
bool InspectorLines::BuildChild(int line, char* text, size_t text_size, char* child,
                                size_t child_size) {
  // The header and a scalar have no child to open.
  if (line <= 0 || !InRange(line) || shape_.mode == kInspectedScalar) return false;
  GetLineText(line, text, text_size);
  // A member whose name did not fit on its line cannot be named.
  if (shape_.mode == kInspectedStruct && std::strstr(text, " = ") == nullptr) return false;
  CopyText(child, child_size, expression_.c_str());
  // GetLineText's own radix scope has ended by now, so the child's inspection needs another.
  InspectorRadixScope radix;
  InspectChildLine(value_, ElementIndex(line), text, text_size, child, child_size);
  return true;
}

bool InspectorLines::LineExpression(int line, std::string* expression) {
  if (line == 0) {
    *expression = expression_;
    // The header needs no inspection, so the engine's last inspected value is left as it was.
    return true;
  }
  char text[kLineTextSize];
  char child[kInspectorExpressionSize];
  if (!BuildChild(line, text, sizeof text, child, sizeof child)) return false;
  *expression = child;
  return true;
}

std::unique_ptr<InspectorLines> InspectorLines::OpenChild(int line) {
  char text[kLineTextSize];
  char child[kInspectorExpressionSize];
  if (!BuildChild(line, text, sizeof text, child, sizeof child)) return nullptr;
  // Must follow BuildChild directly, since another inspection in between would replace the value
  // taken here. The new source then owns it.
  InspectedValue* value = TakeInspectedValue();
  if (value == nullptr) return nullptr;
  return std::make_unique<InspectorLines>(value, child, text);
}

bool InspectorLines::CanChange(int line) {
  std::string expression;
  if (!LineExpression(line, &expression)) return false;
  // Set after LineExpression, which may inspect a child, so that nothing comes between choosing
  // the scope and the check.
  UseInspectedScope(value_);
  return CheckScalarExpression(expression.c_str()) == 0;
}

bool InspectorLines::ChangeValue(int line, const char* text) {
  std::string expression;
  if (!LineExpression(line, &expression)) return false;
  UseInspectedScope(value_);
  // The parentheses make the whole expression the target of the assignment: for `a.b` and "5" the
  // engine gets "(a.b)=5". The text goes in as typed, so it may be an expression itself.
  const std::string assignment = "(" + expression + ")=" + text;
  // Only a result of 1 counts as success, whereas CheckScalarExpression above reports success with
  // 0.
  return CheckExpression(assignment.c_str()) == 1;
}
