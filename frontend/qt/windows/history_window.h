// The History window: the real-time trace history, frame by frame.
//
// Each trace frame is turned into one or more text lines by the engine's trace display; the
// window decodes only the frames that come into view and remembers each one's line count in a
// frame index (one entry per frame from the trace's first frame on: -1 not yet decoded, 0 no
// lines, n lines), so scrolling back over decoded frames needs no target access. Row 0 is the
// trace display's column header. The list's lines are numbered as the list window numbers them
// (line 0 the header, then the frames' lines in turn); the window's top line is tied to the
// frame and the line within it that the top row shows, and every move of the top walks the
// frame index from there. Frames not yet decoded count as one line until they are, so the line
// count and the scroll range grow as frames are decoded.
//
// The window reaches the trace through a TraceHistoryProvider (the engine's, unless a test gives
// another).
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/window_records.h"
#include "frontend/qt/windows/sub_window.h"

// What the History window needs of the trace.
class TraceHistoryProvider {
 public:
  virtual ~TraceHistoryProvider() = default;
  // 1 while trace data can be shown (the target is stopped, or its trace has stopped).
  virtual int HasTraceData() = 0;
  // A new look at the trace: the record's base, end and range; the line count of the list.
  virtual int32_t Prepare(TraceCaptureRecord* record) = 0;
  // The text of the record's frame (the column header when the record has no frame index):
  // its line count, stored in the record's frame index; -1 when the trace cannot be read.
  virtual int32_t Capture(TraceCaptureRecord* record) = 0;
  // Line n of the last capture.
  virtual const char* FrameLine(int n) = 0;
  // The frame number at the window's position (base + index).
  virtual void SetFrameNumber(int32_t number) = 0;
  // Whether a run has started the trace since the last call (the mark is cleared).
  virtual bool TakeNewTraceData() = 0;
  // The trace-sample state: 1 while the running target's trace samples.
  virtual void SetSampleState(uint16_t state) = 0;
  // Switches the trace recording of the running target on or off.
  virtual void SwitchTrace() = 0;
};

// The engine's trace (the window-side seam).
std::unique_ptr<TraceHistoryProvider> MakeEngineTraceHistory();


// The window's commands.
namespace history_command {
inline constexpr int kToggleForm = 478;  // dump / disassembly
inline constexpr int kJump = 479;
inline constexpr int kRunStop = 480;     // the trace's recording on or off
inline constexpr int kTraceAddress = 510;
inline constexpr int kTraceMode = 514;
}  // namespace history_command

// The rows a History window shows at most, however tall it is.
inline constexpr int kHistoryMaxRows = 128;

class THistoryWindow : public TSubWindow {
 public:
  static constexpr int16_t kNotDecoded = -1;
  static constexpr uint16_t kFrameHead = 3;  // the attribute of a frame's first line
  // The mode of Refresh: normal, reload the frames, show the end.
  static constexpr int kRefreshNormal = 1, kRefreshReload = 2, kRefreshEnd = 3;

  // `provider` null: the engine's.
  THistoryWindow(QWidget* client, const QString& title, WindowServices& services,
                 std::unique_ptr<TraceHistoryProvider> provider = nullptr);
  ~THistoryWindow() override;

  int GetLineText(int row, int line, char* buffer, size_t size) override;
  void Refresh(int mode) override;
  int PageDown() override;
  int PageUp() override;
  void KeyF3() override { RunCommand(history_command::kToggleForm); }
  void KeyF6() override { RunCommand(history_command::kJump); }
  void KeyF7() override { RunCommand(history_command::kRunStop); }

  // The navigation primitive: from `start` (-1: the top frame and its line) `delta` lines on
  // (0: to the first frame with lines); the frame reached, or -1 past the end (with `within`
  // given, the view is then clamped to the last page instead). The line within the frame goes
  // into `within`.
  int32_t MoveHistoryPosition(int delta, int* within, int32_t start);

  // The commands.
  void ToggleForm();
  // Shows frame `number` (an absolute frame number): numbers below the trace's base show the
  // first frame, numbers beyond its end the last page.
  void JumpToFrame(int32_t number);
  void Jump();  // asks for the number (the services' AskHistoryFrame), then JumpToFrame
  void RunStop();

  // The state the tests read.
  int32_t top_frame() const { return top_frame_; }
  int top_within() const { return top_within_; }
  int16_t FrameEntry(int32_t frame) const;
  int32_t LastFrame() const;  // the last frame of the range from the base, -1 for none
  int32_t base() const { return record_.base; }
  // Frames decoded since the window was made.
  int decode_count() const { return decode_count_; }

 protected:
  // The texts of the form and run/stop items follow the mode and the trace.
  void BeforeMenuShows() override;

 private:
  // Lines of `frame`, decoding it when its entry is still -1; -1 when it cannot be read.
  int FrameLines(int32_t frame, bool backwards = false);
  // Moves (frame, within) `n` lines on: false past the end (the position is then unchanged).
  bool Advance(int32_t* frame, int* within, int64_t n);
  // Moves it `n` lines back: the lines it could go (it stops at frame 0, line 0).
  int64_t Retreat(int32_t* frame, int* within, int64_t n);
  // The top row's position follows top_line, walking from where it was.
  void Anchor();
  // Puts the view on the last page, the cursor on the last line.
  void ShowLastPage();
  // The lines from the top's position to the end, up to `limit`.
  int64_t LinesFromTop(int64_t limit);
  int PageRows() const { return std::max(rows - header_rows, 1); }
  void Reload();

  std::unique_ptr<TraceHistoryProvider> provider_;
  TraceCaptureRecord record_{};
  std::vector<int16_t> frame_index_;
  int32_t top_frame_ = 0;
  int top_within_ = 0;
  uint32_t anchored_top_ = 0;  // the top_line that (top_frame_, top_within_) stands for
  int32_t cached_frame_ = -1;  // the frame whose lines the provider holds
  int decode_count_ = 0;
  bool end_known_ = false;  // line_count is the list's exact length
};
