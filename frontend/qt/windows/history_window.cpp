// The History window over the trace history.
#include "frontend/qt/windows/history_window.h"

#include <algorithm>
#include <cstring>

#include <QAction>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"


namespace {

// The display mode at creation: the disassembly form.
constexpr uint16_t kDisassemblyForm = 2;
// Frame lengths are stored as int16_t, so FrameLines caps them here: a frame of 40000 lines is
// indexed as 32767.
constexpr int16_t kMaxFrameLines = 0x7FFF;

// Passes the window's trace reads straight to the engine's functions and globals. The window reads
// frames only through the provider interface, so the constructor can be given another source.
class EngineTraceHistory : public TraceHistoryProvider {
 public:
  int HasTraceData() override { return ::HasTraceData(); }
  int32_t Prepare(TraceCaptureRecord* record) override { return PrepareTraceHistory(record); }
  int32_t Capture(TraceCaptureRecord* record) override { return CaptureTraceFrame(record); }
  const char* FrameLine(int n) override { return TraceFrameLine(n); }
  void SetFrameNumber(int32_t number) override { TraceFrameNumber = number; }
  // Reads the flag and clears it, so one batch of new data is reported once. The caller must act
  // on a true answer, because the next call returns false until the flag is set again.
  bool TakeNewTraceData() override {
    const bool set = NewTraceData != 0;
    NewTraceData = 0;
    return set;
  }
  void SetSampleState(uint16_t state) override { TraceSampleState = state; }
  void SwitchTrace() override {
    RunUnderWindowTrap([] { RunLineRequest("", LineRequestKind::kTraceOnOff); });
  }
};

// Copies at most size - 1 bytes and always terminates, so a buffer of 80 takes up to 79
// characters. With size 0 nothing is written, not even the terminator.
void CopyLine(char* buffer, size_t size, const char* text) {
  if (size == 0) return;
  const size_t n = strnlen(text, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

}  // namespace

std::unique_ptr<TraceHistoryProvider> MakeEngineTraceHistory() {
  return std::make_unique<EngineTraceHistory>();
}

THistoryWindow::THistoryWindow(QWidget* client, const QString& title, WindowServices& services,
                               std::unique_ptr<TraceHistoryProvider> provider)
    : TSubWindow(client, title, services, nullptr),
      provider_(provider ? std::move(provider) : MakeEngineTraceHistory()),
      frame_index_(kHistoryFrameIndexEntries, kNotDecoded) {
  kind = static_cast<int16_t>(window_kind::kHistory);
  header_rows = 1;
  // The count includes the header row, so 1 means an empty list. LastFrame, Jump and GetLineText
  // all test for it.
  line_count = 1;
  cursor_row = saved_cursor_row = 1;
  max_rows = kHistoryMaxRows;
  ApplyWindowSettings(0);
  // The form starts as disassembly; the bit that switches the history off stays as it is.
  HistoryDisplayMode = static_cast<uint16_t>(kDisassemblyForm |
                                             (HistoryDisplayMode & kHistoryUnavailable));
  SetMenuTitle(QStringLiteral("ﾋｽﾄﾘ(&H)"));
  using namespace history_command;
  const auto stopped = [] { return !TargetRunning(); };
  AddCommand({kToggleForm, QStringLiteral("ﾀﾞﾝﾌﾟ表示(&D)"), QStringLiteral("F3"),
              [this] { ToggleForm(); }, {}, {}});
  AddCommand({kJump, QStringLiteral("ｼﾞｬﾝﾌﾟ(&J).."), QStringLiteral("F6"), [this] { Jump(); },
              [this] { return line_count != 1; }, {}});
  AddCommand({kRunStop, QStringLiteral("ﾋｽﾄﾘ実行(&G)"), QStringLiteral("F7"),
              [this] { RunStop(); }, [] { return TargetRunning(); }, {}});
  AddCommand({kTraceAddress, QStringLiteral("ﾄﾚｰｽｱﾄﾞﾚｽ(&A).."), {},
              [] { RequireTargetStopped(); }, stopped, {}});
  AddCommand({kTraceMode, QStringLiteral("ﾄﾚｰｽﾓｰﾄﾞ(&M)"), {}, [] { RequireTargetStopped(); },
              stopped, {}});
}

THistoryWindow::~THistoryWindow() = default;

// ---- the frame index ----

int16_t THistoryWindow::FrameEntry(int32_t frame) const {
  // A plain lookup that never decodes: the answer may be kNotDecoded, and a frame outside the
  // index counts as having no lines.
  if (frame < 0 || static_cast<size_t>(frame) >= frame_index_.size()) return 0;
  return frame_index_[static_cast<size_t>(frame)];
}

int32_t THistoryWindow::LastFrame() const {
  // A range beyond the index ends where the index does; a range below the base has no frames.
  const int64_t last = std::min<int64_t>(record_.range_last,
                                         static_cast<int64_t>(frame_index_.size()) - 1);
  return last < 0 || line_count <= 1 ? -1 : static_cast<int32_t>(last);
}

// Gives a frame's line count, decoding it on first use and answering from the index afterwards.
// Frames outside the range have 0 lines and a failed capture gives -1. Each decode also replaces
// the lines that FrameLine serves, which is why cached_frame_ is updated with it.
int THistoryWindow::FrameLines(int32_t frame, bool backwards) {
  if (frame < 0 || frame > LastFrame()) return 0;
  int16_t& entry = frame_index_[static_cast<size_t>(frame)];
  if (entry != kNotDecoded) return entry;
  record_.frame = frame;
  // The backwards bit is cleared first so that only the parameter decides it; the record gets the
  // plain display mode back after the capture.
  record_.mode = static_cast<uint16_t>(HistoryDisplayMode & ~kHistoryDecodeBackwards);
  if (backwards) record_.mode |= kHistoryDecodeBackwards;
  const int32_t lines = provider_->Capture(&record_);
  record_.mode = HistoryDisplayMode;
  ++decode_count_;
  // A failure is not written to the index here, and no frame is marked as cached, so GetLineText
  // captures again before it reads any lines.
  if (lines < 0) {
    cached_frame_ = -1;
    return -1;
  }
  cached_frame_ = frame;
  entry = static_cast<int16_t>(std::min<int32_t>(lines, kMaxFrameLines));
  return entry;
}

bool THistoryWindow::Advance(int32_t* frame, int* within, int64_t n) {
  int32_t f = *frame;
  int64_t w = *within + n;
  const int32_t last = LastFrame();
  if (f < 0 || f > last) return false;
  for (;;) {
    // A frame that cannot be read takes one row, which says so.
    int lines = FrameLines(f);
    if (lines < 0) lines = 1;
    if (w < lines) break;
    w -= lines;
    if (++f > last) {
      // Past the end: every frame up to it is decoded when the walk came from the first.
      return false;
    }
  }
  *frame = f;
  *within = static_cast<int>(w);
  return true;
}

int64_t THistoryWindow::Retreat(int32_t* frame, int* within, int64_t n) {
  int32_t f = *frame;
  int64_t w = *within - n;
  while (w < 0) {
    if (f <= 0) {
      const int64_t gone = n + w;  // the lines it could go
      *frame = 0;
      *within = 0;
      return gone;
    }
    --f;
    const int lines = FrameLines(f, true);
    // An unreadable frame counts as one row, as in Advance, so going down and back up covers the
    // same rows.
    w += lines < 0 ? 1 : lines;
  }
  *frame = f;
  *within = static_cast<int>(w);
  return n;
}

// A negative start means the window's top. Delta 0 looks for the first frame from there that has
// lines; other deltas move by lines. Running past the end gives -1 when `within` is null,
// otherwise it moves the window itself to the last page and returns that top. A successful move
// also sets the provider's frame number.
int32_t THistoryWindow::MoveHistoryPosition(int delta, int* within, int32_t start) {
  if (start >= static_cast<int32_t>(kHistoryFrameIndexEntries)) return -1;
  int32_t frame = start < 0 ? top_frame_ : start;
  int line = start < 0 ? top_within_ : 0;
  if (delta == 0) {
    const int32_t last = LastFrame();
    while (frame <= last && FrameLines(frame) <= 0) ++frame;
    if (frame > last) return -1;
    line = 0;
  } else if (delta < 0) {
    // The returned count can be ignored: a move that is too long ends on the first line of frame
    // 0.
    Retreat(&frame, &line, -static_cast<int64_t>(delta));
  } else if (!Advance(&frame, &line, delta)) {
    if (!within) return -1;
    ShowLastPage();
    frame = top_frame_;
    line = top_within_;
  }
  // Frames are indexed from 0 here and numbered from the base outside: with a base of -500, index
  // 480 is frame -20.
  provider_->SetFrameNumber(frame + record_.base);
  if (within) *within = line;
  return frame;
}

// top_frame_ and top_within_ describe the line numbered anchored_top_, while scrolling changes
// only top_line. This walks the difference, for instance 3 lines down when top_line went from 40
// to 43. It must run before the top position is used, or rows are drawn from the old place.
void THistoryWindow::Anchor() {
  if (top_line == anchored_top_) return;
  if (top_line == 0) {
    top_frame_ = 0;
    top_within_ = 0;
  } else if (top_line > anchored_top_) {
    if (!Advance(&top_frame_, &top_within_, top_line - anchored_top_)) {
      // ShowLastPage sets the top, the anchor and the frame number itself, so nothing is left to
      // do here.
      ShowLastPage();
      return;
    }
  } else {
    const int64_t want = anchored_top_ - top_line;
    // top_line can be an estimate after JumpToFrame, so the first line may be reached before the
    // count runs out; the number is then corrected to 0.
    if (Retreat(&top_frame_, &top_within_, want) < want) top_line = 0;  // reached the start
  }
  anchored_top_ = top_line;
  provider_->SetFrameNumber(top_frame_ + record_.base);
}

// Counts the lines from the top on and stops at the limit, so that no more frames are decoded than
// the caller needs. The top itself does not move.
int64_t THistoryWindow::LinesFromTop(int64_t limit) {
  int32_t frame = top_frame_;
  int within = top_within_;
  if (LastFrame() < 0 || FrameLines(frame) <= within) {
    // The top shows no line: find the first frame with lines.
    int32_t f = MoveHistoryPosition(0, nullptr, frame);
    if (f < 0) return 0;
    frame = f;
    within = 0;
  }
  int64_t n = 1;
  while (n < limit && Advance(&frame, &within, 1)) ++n;
  return n;
}

void THistoryWindow::ShowLastPage() {
  const int32_t last = LastFrame();
  int32_t frame = last;
  // Decoding runs from the end backwards, skipping frames that are empty or unreadable.
  int within = 0;
  // The last line of the last frame with lines.
  while (frame >= 0 && FrameLines(frame, true) <= 0) --frame;
  if (frame < 0) {
    top_frame_ = 0;
    top_within_ = 0;
    top_line = anchored_top_ = 0;
    end_known_ = true;
    line_count = 1;
    cursor_row = static_cast<uint16_t>(header_rows);
    SavePosition();
    return;
  }
  within = std::max(FrameLines(frame) - 1, 0);
  const int64_t page = PageRows();
  // The page ends on the last line, so the top lies page - 1 lines above it, or fewer if the trace
  // starts sooner.
  const int64_t gone = Retreat(&frame, &within, page - 1);
  top_frame_ = frame;
  top_within_ = within;
  // The list's length is known now: the lines before the top are what it counted so far.
  if (gone < page - 1) {
    top_line = 0;
  } else if (top_line == anchored_top_ || top_line < 1) {
    top_line = std::max<uint32_t>(anchored_top_, 1);
  }
  anchored_top_ = top_line;
  // Lines before the top, the top line, the lines below it and the header: with top_line 80 and
  // gone 19 that is 80 + 1 + 19 + 1 = 101, for 100 lines and a header.
  line_count = static_cast<uint32_t>(top_line + 1 + gone + 1);
  end_known_ = true;
  cursor_row = saved_cursor_row = static_cast<uint16_t>(header_rows + gone);
  if (cursor_row >= rows && rows > 0) cursor_row = static_cast<uint16_t>(rows - 1);
  SavePosition();
  provider_->SetFrameNumber(top_frame_ + record_.base);
}

// ---- lines ----

int THistoryWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  // The buffer holds an empty string on every early return. A pending error takes precedence over
  // all rows, then comes the message for a missing trace, and only then is the trace read.
  if (size > 0) buffer[0] = '\0';
  if (const std::string error = services().PendingErrorText(); !error.empty()) {
    CopyLine(buffer, size, error.c_str());
    return kLineNormal;
  }
  if (!provider_->HasTraceData()) {
    if (row == 0) {
      CopyLine(buffer, size, StringText(kStatusStringBase + kStatusHistorySampling).c_str());
    }
    return kLineNormal;
  }
  if (row == 0 && row != kSearchRow) {
    // The column header: a capture without a frame index.
    TraceCaptureRecord header = record_;
    // Working on a copy without the index keeps the header capture from touching record_ or the
    // frame lengths. It still replaces the provider's lines, so the cached frame is dropped below.
    header.frame_index = nullptr;
    header.mode = HistoryDisplayMode;
    provider_->Capture(&header);
    cached_frame_ = -1;
    CopyLine(buffer, size, provider_->FrameLine(0));
    return kLineNormal;
  }
  if (line_count <= 1 || LastFrame() < 0) return kNoLine;
  Anchor();
  // The row's frame and line, walking from the top's.
  int32_t frame = top_frame_;
  int within = top_within_;
  const int64_t step = row == kSearchRow ? static_cast<int64_t>(line) - 1 - top_line
                                         : static_cast<int64_t>(row) - header_rows;
  bool found = step >= 0 ? Advance(&frame, &within, step)
                         : Retreat(&frame, &within, -step) == -step;
  if (!found) {
    // Past the end: the list is as long as the lines before this row.
    if (row != kSearchRow && row > header_rows && !end_known_) {
      // With top_line 40 and nothing at row 6, rows 1 to 5 were the last ones: 45 lines and the
      // header make 46.
      line_count = std::max<uint32_t>(top_line + static_cast<uint32_t>(row), 2);
      end_known_ = true;
    }
    return kNoLine;
  }
  // A row at the list's end lengthens it while frames remain.
  const uint32_t list_line = top_line + static_cast<uint32_t>(row);
  if (row != kSearchRow && list_line + 1 >= line_count && !end_known_) ++line_count;
  // Neighbouring rows often belong to one frame, so it is captured once and its lines are served
  // from that capture.
  if (cached_frame_ != frame) {
    record_.frame = frame;
    record_.mode = HistoryDisplayMode;
    if (provider_->Capture(&record_) < 0) {
      cached_frame_ = -1;
      CopyLine(buffer, size, "History Error");
      return kLineNormal;
    }
    cached_frame_ = frame;
  }
  const char* text = provider_->FrameLine(within);
  CopyLine(buffer, size, text);
  // The cursor's colour wins over the frame head's. Otherwise a line that starts with neither a
  // blank nor a dash is taken as the head of a frame.
  if (row == cursor_row && row != kSearchRow) return kLineCursor;
  return text[0] == ' ' || text[0] == '-' ? kLineNormal : kFrameHead;
}

// ---- refresh and paging ----

void THistoryWindow::Reload() {
  // Lengths depend on the display form and on the trace, so none may outlive a reload.
  std::fill(frame_index_.begin(), frame_index_.end(), kNotDecoded);
  cached_frame_ = -1;
  top_frame_ = 0;
  top_within_ = 0;
  top_line = saved_top_line = anchored_top_ = 0;
  end_known_ = false;
  record_ = {};
  record_.mode = HistoryDisplayMode;
  // The record keeps a raw pointer into the vector, so frame_index_ must not be resized while
  // record_ is in use. The pointer, its size and the mode have to be set before Prepare is called.
  record_.frame_index = frame_index_.data();
  record_.frame_index_entries = static_cast<uint32_t>(frame_index_.size());
  // A failed or empty preparation becomes 1, the header alone.
  line_count = static_cast<uint32_t>(std::max(provider_->Prepare(&record_), 1));
}

void THistoryWindow::Refresh(int mode) {
  if (!provider_->HasTraceData()) {
    line_count = 1;
    provider_->SetSampleState(1);
    TSubWindow::Refresh(1);
    return;
  }
  // With the history switched off the window stays as it is: the trace is not read.
  if (HistoryDisplayMode & kHistoryUnavailable) return;
  // The flag is taken before the mode is tested; inside the condition, a requested reload would
  // skip the call and leave the flag to cause a second one.
  const bool new_data = provider_->TakeNewTraceData();
  if (mode == kRefreshReload || new_data ||
      (mode == kRefreshNormal && GuiRequest == kGuiTraceHistory && line_count == 1)) {
    Reload();
    if (isMinimized()) return;
  }
  if (mode == kRefreshEnd) {
    ShowLastPage();
    TSubWindow::Refresh(1);
    return;
  }
  if (line_count > 1 && !end_known_) {
    // A trace shorter than a page: all of it is decoded now and the list counted exactly.
    const int32_t last = LastFrame();
    if (last >= 0 && last < PageRows()) {
      uint32_t count = 1;
      // With a page of 20 rows and 5 frames of 6 lines, the count becomes 1 + 30 = 31. Fewer
      // frames than rows keeps this full decode short.
      for (int32_t f = 0; f <= last; ++f) count += static_cast<uint32_t>(std::max(FrameLines(f), 0));
      line_count = count;
      end_known_ = true;
      top_line = saved_top_line = anchored_top_ = 0;
      top_frame_ = 0;
      top_within_ = 0;
    } else {
      // Room for the scroll bar to reach the frames still to come.
      line_count = std::max<uint32_t>(line_count, top_line + rows + 1);
    }
  }
  TSubWindow::Refresh(1);
}

int THistoryWindow::PageDown() {
  Anchor();
  const int page = PageRows();
  // A whole page down needs more than a page below the new top: with 20 rows, 41 lines from the
  // present top leave 21 after the move. With fewer, the last page is shown instead, so the list
  // does not end in blank rows.
  if (LinesFromTop(2 * static_cast<int64_t>(page) + 1) > 2 * page) {
    top_line += static_cast<uint32_t>(page);
    line_count = std::max<uint32_t>(line_count, top_line + rows + 1);
    Anchor();
  } else {
    ShowLastPage();
  }
  SavePosition();
  return 0;
}

int THistoryWindow::PageUp() {
  Anchor();
  if (top_frame_ == 0 && top_within_ == 0) {
    top_line = anchored_top_ = 0;
    SavePosition();
    return 0;
  }
  const uint32_t page = static_cast<uint32_t>(PageRows());
  const int64_t gone = Retreat(&top_frame_, &top_within_, page);
  // The position comes from the walk and the number is only adjusted to it; it stops at 0 rather
  // than wrapping when the estimate was too low.
  top_line = gone < page || top_line < page ? 0 : top_line - page;
  if (top_frame_ == 0 && top_within_ == 0) top_line = 0;
  // The top position has already been moved, so the anchor must follow, or the next Anchor would
  // walk the same page again.
  anchored_top_ = top_line;
  SavePosition();
  return 0;
}

// ---- commands ----

void THistoryWindow::ToggleForm() {
  const uint16_t form = (HistoryDisplayMode & kHistoryDumpForm) ? kDisassemblyForm : kHistoryDumpForm;
  HistoryDisplayMode = static_cast<uint16_t>(form | (HistoryDisplayMode & kHistoryUnavailable));
  // The two forms can give a frame different numbers of lines, so the index has to be rebuilt, not
  // just repainted.
  Refresh(kRefreshReload);
}

void THistoryWindow::JumpToFrame(int32_t number) {
  if (line_count == 1) return;
  const int32_t last = LastFrame();
  // Numbers are clamped to the range: below the base the first frame, beyond the end the end.
  const int64_t wanted = static_cast<int64_t>(number) - record_.base;
  if (last < 0 || wanted > last) {
    Refresh(kRefreshEnd);
    return;
  }
  const int32_t start = static_cast<int32_t>(std::max<int64_t>(wanted, 0));
  // The wanted frame may have no lines; the next one that has some is taken. The null argument
  // makes a failed search return -1 without moving the window.
  const int32_t frame = MoveHistoryPosition(0, nullptr, start);
  if (frame < 0) {
    Refresh(kRefreshEnd);
    return;
  }
  // The top line counts the lines before the frame: exact for decoded frames, one for each
  // frame not yet decoded.
  uint32_t before = 0;
  for (int32_t f = 0; f < frame; ++f) {
    const int16_t entry = FrameEntry(f);
    before += entry == kNotDecoded ? 1u : static_cast<uint32_t>(entry);
  }
  top_frame_ = frame;
  top_within_ = 0;
  top_line = anchored_top_ = before;
  cursor_row = static_cast<uint16_t>(header_rows);
  // The top line may now be an estimate, so the length counts as unknown again and can grow as
  // rows are drawn.
  end_known_ = false;
  line_count = std::max<uint32_t>(line_count, top_line + rows + 1);
  SavePosition();
  TSubWindow::Refresh(1);
}

void THistoryWindow::Jump() {
  if (line_count == 1) return;
  std::optional<int32_t> number = services().AskHistoryFrame();
  // Without an answer from the dialog the window stays where it is.
  if (number) JumpToFrame(*number);
}

void THistoryWindow::BeforeMenuShows() {
  // The item names the form it would switch to, not the one on display.
  if (QAction* form = CommandAction(history_command::kToggleForm)) {
    form->setText((HistoryDisplayMode & kHistoryDumpForm) ? QStringLiteral("逆ｱｾﾝﾌﾞﾙ表示(&A)\tF3")
                                                          : QStringLiteral("ﾀﾞﾝﾌﾟ表示(&D)\tF3"));
  }
  if (QAction* run = CommandAction(history_command::kRunStop)) {
    run->setText(provider_->HasTraceData() ? QStringLiteral("ﾋｽﾄﾘ実行(&G)\tF7")
                                           : QStringLiteral("ﾋｽﾄﾘｽﾄｯﾌﾟ(&S)\tF7"));
  }
}

void THistoryWindow::RunStop() {
  // The command is enabled only while the target runs; the test here holds the same rule for a
  // direct call.
  if (TargetRunning()) provider_->SwitchTrace();
}
