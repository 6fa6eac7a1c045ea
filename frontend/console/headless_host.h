// A window side with no windows: runs the real engine coroutine under a text console.
//
// It does what the frame and the engine windows do for the engine, minus the painting: it puts
// the option text where the engine expects it, resumes the engine until it waits, hands it keys
// and window commands, serves its requests (an error box becomes a text; every request that
// needs a window or dialog gets WindowSideHost's answer for one that cannot be shown), takes
// status messages and shows pending errors. It uses the engine only through the window-side
// seam (frontend/window_side, engine/window_side.h). Tests drive it as a library;
// vantrel-console drives it from a terminal.
//
// It keeps nothing of what it passes on: each piece of output, each box, status message and
// request goes to its callbacks and its virtual hooks as it comes, so that a long session costs
// no more memory than a short one. A user that wants a record keeps its own (the tests' recording
// host, tests/support/recording_host.h).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/window_side/window_side_host.h"
#include "platform/text_encoding.h"

class HeadlessHost : public WindowSideHost {
 public:
  struct StartOptions {
    std::string option_line;   // the project file's option line
    std::string command_tail;  // the program's arguments, joined by blanks
    // TextExchangeBuffer already holds the option text (the project file's options in front of
    // the command tail, as the frame leaves it): option_line and command_tail are not used.
    bool option_text_ready = false;
    // Connect to the board before the engine starts, as the frame does (only for EngineMain).
    // A failed connection ends the program after its error box; the engine is not started.
    bool open_target = false;
  };

  HeadlessHost();
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Starts the engine at `entry` and resumes it until it first waits for a key.
  void Start(const StartOptions& options, void (*entry)() = nullptr);

  // ProcessKey: hands one key to the engine and resumes it until it waits again.
  void Type(uint8_t character);
  // Types each byte of a CP932 text; a line feed is typed as Enter (13).
  void TypeText(std::string_view text);
  void PressKey(uint16_t key_code, uint16_t shift_bits = 0, uint8_t character = 0);
  void SendWindowCommand(uint16_t code, uint16_t thumb = 0,
                         uint16_t sender_kind = static_cast<uint16_t>(ChildWindowKind::kCommand));
  // One heartbeat tick: resumes the engine once (then until it waits).
  void Tick();
  // The Command window's size changed: the console pane gets `rows` rows and `columns` columns
  // (within the limits of the screen layout) and the engine screen is laid out again. With
  // `code_rows` above 0 the code pane gets that many rows of text as well.
  void SetConsoleSize(int rows, int columns, int code_rows = 0);
  // The frame's end: gives the engine the close key until it has saved its state and parked.
  void ShutDown();

  bool AtCommandLine() const;  // waiting for a key at the command line
  bool Busy() const;           // a command runs and polls
  bool Finished() const;       // the engine asked to close, ended, or the program must end
  // Keys come from a -KEY replay file; typed keys wait until it has ended.
  bool ReplayRunning() const;

  // The text of a screen row (UTF-8, trailing blanks removed), and of the console cursor's row.
  std::string ScreenRowText(int row) const;
  std::string CursorRowText() const;

  // The number of beeps so far.
  int beeps() const { return beeps_; }

  // Called with each piece of output (UTF-8) and each error box (UTF-8).
  std::function<void(const std::string&)> on_output;
  std::function<void(const std::string&)> on_error_box;
  // Called with each status-bar message (UTF-8).
  std::function<void(const std::string&)> on_status;
  // Called first with each request the engine raises (its block is GuiRequestBlock): true when
  // it served the request, which then gets no answer of the host's own. Tests script the
  // dialogs and the text search with it.
  std::function<bool(uint16_t code)> on_request;
  // Called after every yield of the engine, before its request (passed, 0 for none) is carried
  // out: a screen painter paints the changed cells here, and mirrors a pane's scroll before the
  // engine moves the rows.
  std::function<void(uint16_t request)> on_refresh;
  // Called for every beep.
  std::function<void()> on_beep;

 protected:
  // What the engine showed, each piece once, as it is passed on: output (UTF-8, colours
  // dropped), an error box (UTF-8), a status-bar message (UTF-8, empty when the line is
  // cleared) and a request with its arguments 0 to 2 before it is carried out. The host's own
  // versions call the callbacks above (a status message only when it has a text).
  virtual void OutputShown(const std::string& text);
  virtual void ErrorBoxShown(const std::string& text);
  virtual void StatusShown(const std::string& text);
  virtual void RequestRaised(uint16_t code, const std::array<uintptr_t, 3>& arguments);

 private:
  // The requests this host serves: an error box becomes a text, the engine's end ends the host.
  void ShowErrorBox(const ErrorBoxRequest& request) override;
  void EngineFinished() override;

  void ResumeAndServe();
  void RunUntilWaiting();
  void Serve();
  void DrainConsole();
  void ShowBox(const std::string& cp932_text);
  void Beep();

  vplatform::Cp932StreamDecoder decoder_;
  bool escape_pending_ = false;
  bool finished_ = false;
  int beeps_ = 0;
  bool target_opened_ = false;
};
