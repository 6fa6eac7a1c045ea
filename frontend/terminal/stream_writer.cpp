// The console as a stream of lines on a pipe, with the lines written in place as they settle.
#include "frontend/terminal/stream_writer.h"

#include "engine/window_side.h"
#include "frontend/console/headless_host.h"
#include "frontend/window_side/gui_requests.h"

namespace {

size_t CodePointLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Columns a UTF-8 character takes on the engine's screen: CP932 double-byte characters two,
// ASCII and half-width katakana (U+FF61 to U+FF9F) one.
int ScreenWidth(std::string_view character) {
  if (static_cast<unsigned char>(character[0]) < 0x80) return 1;
  if (character.size() == 3 && static_cast<unsigned char>(character[0]) == 0xEF) {
    unsigned cp = (0x0Fu & static_cast<unsigned char>(character[0])) << 12 |
                  (0x3Fu & static_cast<unsigned char>(character[1])) << 6 |
                  (0x3Fu & static_cast<unsigned char>(character[2]));
    if (cp >= 0xFF61 && cp <= 0xFF9F) return 1;
  }
  return 2;
}

int LineWidth(const std::string& line) {
  int width = 0;
  for (size_t i = 0; i < line.size();) {
    size_t n = CodePointLength(static_cast<unsigned char>(line[i]));
    width += ScreenWidth(std::string_view(line).substr(i, n));
    i += n;
  }
  return width;
}

// The console's cursor row, also while output goes straight to the screen (the region word
// then names the code pane, but the cursor words are still the console's).
int ConsoleCursorRow() {
  if (CurrentRegion == kRegionConsole) return CursorRow;
  if (CursorRow >= PaneHeights[0] && CursorRow < ScreenRows) return CursorRow;
  return ScreenRegionTable[kRegionConsole].cursor_row;
}

}  // namespace

ConsoleStreamWriter::ConsoleStreamWriter(const HeadlessHost& host, Writer write)
    : host_(host), write_(std::move(write)) {}

void ConsoleStreamWriter::Output(const std::string& text) {
  if (text.empty()) return;
  if (in_place_row_ >= 0) {
    // The stream moves on below the row: it has settled. Text on the row itself replaces it.
    if (text[0] == '\n') {
      Settle(in_place_row_);
    } else {
      in_place_row_ = -1;
    }
  }
  write_(text);
  // The line as the screen has it: a line feed starts it again, and so does the text behind a
  // carriage return (a line that ends with one, as the function line does, still stands on the
  // screen); a backspace takes the last character back, a tab goes on to the next multiple of 8.
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = CodePointLength(c);
    if (c != '\n' && c != '\r' && returned_) line_.clear();
    returned_ = c == '\r' || (returned_ && c == '\n');
    if (c == '\n') {
      line_.clear();
    } else if (c == '\r') {
    } else if (c == '\b') {
      size_t end = line_.size();
      while (end > 0 && (static_cast<unsigned char>(line_[end - 1]) & 0xC0) == 0x80) --end;
      line_.resize(end > 0 ? end - 1 : 0);
    } else if (c == '\t') {
      do {
        line_.push_back(' ');
      } while (LineWidth(line_) % 8 != 0);
    } else {
      line_.append(text, i, n);
    }
    i += n;
  }
}

void ConsoleStreamWriter::Settle(int row) {
  std::string shown = host_.ScreenRowText(row);
  std::string stream_part = line_;
  while (!stream_part.empty() && stream_part.back() == ' ') stream_part.pop_back();
  if (shown.size() > stream_part.size() && shown.compare(0, stream_part.size(), stream_part) == 0)
    write_(shown.substr(stream_part.size()));
  line_ = shown;
  in_place_row_ = -1;
}

void ConsoleStreamWriter::Refresh(uint16_t request) {
  const ScrollRegionRequest scroll =
      request == kGuiScrollRegion ? DecodeScrollRegion() : ScrollRegionRequest{};
  if (request == kGuiScrollRegion && !scroll.code_pane) {
    if (scroll.from_row > scroll.to_row) {
      // The console scrolls up: its bottom row leaves, a blank one comes.
      int top = PaneHeights[0] + scroll.to_row;
      int bottom = top + scroll.last_row;
      if (in_place_row_ == bottom) {
        Settle(bottom);
      } else if (in_place_row_ > top && in_place_row_ < bottom) {
        --in_place_row_;
      } else {
        in_place_row_ = -1;
      }
      fresh_row_ = bottom;
    } else {
      fresh_row_ = -1;
      in_place_row_ = -1;
    }
    return;
  }
  if (EngineWaitState != kEngineWaitBusy || in_place_row_ >= 0) return;
  int row = ConsoleCursorRow();
  std::string shown = host_.ScreenRowText(row);
  std::string stream_part = line_;
  while (!stream_part.empty() && stream_part.back() == ' ') stream_part.pop_back();
  bool fresh = row == fresh_row_ && stream_part.empty() && !shown.empty();
  bool longer = !stream_part.empty() && shown.size() > stream_part.size() &&
                shown.compare(0, stream_part.size(), stream_part) == 0;
  if (fresh || longer) in_place_row_ = row;
}

void ConsoleStreamWriter::Finish() {
  if (in_place_row_ >= 0) Settle(in_place_row_);
}
