// The list windows' line sources over the engine's line providers.
#include "frontend/window_side/line_sources.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Past the last line: an empty text and no attribute.
uint16_t NoLine(char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  return kNoLine;
}

bool InRange(int line, int count) { return line >= 0 && line < count; }

}  // namespace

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
  std::string shown;
  if (options & kBacktraceShowSource) shown += line.substr(0, kSourceField);
  if (line.size() > kSourceField) shown += line[kSourceField];
  size_t rest = kSourceField + 1;
  if (rest < line.size() && !(options & kBacktraceShowAddress)) {
    const size_t word_end = line.find(' ', rest);
    rest = word_end == std::string::npos ? line.size() : word_end + 1;
  }
  if (rest < line.size()) shown += line.substr(rest);
  return shown;
}

uint16_t BacktraceWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  char text[kBacktraceLineSize];
  GetBacktraceLine(text, sizeof text, line);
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
  count_ = 0;
  const uint32_t* range = view_ ? FindMemoryMapRange(view_->address) : nullptr;
  if (range == nullptr) return 0;
  const char* letter = view_->letter ? std::strchr("BWDSLTA", view_->letter) : nullptr;
  const uint32_t line_bytes = uint32_t{DumpViewUnits(*view_)} *
                              static_cast<uint32_t>(DumpUnitBytes(letter ? *letter : 'B', true));
  if (line_bytes == 0 || range[1] < view_->address) return 0;
  // The lines from the view's address to the range's end (its last byte), in 64 bits: the
  // whole address space in lines of one byte would count 0 in 32.
  const uint64_t lines = uint64_t{range[1] - view_->address} / line_bytes + 1;
  count_ = static_cast<uint32_t>(std::min<uint64_t>(lines, UINT32_MAX));
  return static_cast<int>(std::min<uint32_t>(count_, INT32_MAX));
}

uint16_t MemoryWindowLines::GetLineText(int line, char* buffer, size_t size) {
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
  return count_ = static_cast<int>(RefreshLocalLines(&top_line, &cursor_row));
}

uint16_t LocalWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  GetLocalLineText(buffer, size, static_cast<uint32_t>(line));
  return kLineNormal;
}

HistoryWindowLines::HistoryWindowLines() : frame_index_(kHistoryFrameIndexEntries, -1) {}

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
  const int32_t last =
      std::min<int32_t>(record_.range_last, static_cast<int32_t>(frame_index_.size()) - 1);
  for (int32_t f = 0; f <= last; ++f) {
    if (frame_index_[static_cast<size_t>(f)] < 0) {
      record_.frame = f;
      if (CaptureTraceFrame(&record_) < 0) frame_index_[static_cast<size_t>(f)] = 0;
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
  record_.mode = mode;
  if (line == 0) {
    // The column header: a capture without a frame index.
    TraceCaptureRecord header = record_;
    header.frame_index = nullptr;
    CaptureTraceFrame(&header);
    captured_frame_ = -1;
    CopyText(buffer, size, TraceFrameLine(0));
    return kLineNormal;
  }
  if (count_ <= 1) return NoLine(buffer, size);
  int32_t frame = 0;
  int32_t within = 0;
  if (!FindFrame(line, &frame, &within)) return NoLine(buffer, size);
  if (captured_frame_ != frame) {
    record_.frame = frame;
    captured_frame_ = frame;
    if (CaptureTraceFrame(&record_) < 0) {
      captured_frame_ = -1;
      CopyText(buffer, size, "History Error");
      return kLineNormal;
    }
  }
  const char* text = TraceFrameLine(within);
  CopyText(buffer, size, text);
  return text[0] == ' ' || text[0] == '-' ? kLineNormal : kFrameLine;
}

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
  const size_t n = std::min(line.size(), size - 1);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
}

int IoWindowLines::Recount() { return count_ = CountIoLines(); }

uint16_t IoWindowLines::GetLineText(int line, char* buffer, size_t size) {
  if (!InRange(line, count_)) return NoLine(buffer, size);
  uint16_t index = 0;
  const IoItemNode* item = IoItemAtLine(static_cast<uint16_t>(line + 1), &index);
  FormatIoItemLine(item, IoLineForm::kList, titles, buffer, size);
  return kLineNormal;
}
