// vantrel-console: the debugger's engine under a text console.
//
// The program's arguments are the engine's command tail. It is a window side with one window,
// the Command window, on the terminal:
// - Keys: at a terminal, the terminal is in a raw mode of the program's own (terminal_mode.h),
//   so that every control character reaches the engine as its Ctrl key, and the terminal's key
//   sequences become the engine's key events (terminal_keys.h); every key goes to the engine at
//   once, as typed. Piped input is typed line by line: its keys wait until the engine waits for
//   a key, and a command that runs meanwhile sees only ESC and ^C (a listing is not paged, so
//   that no paging prompt takes a piped key). Keys typed at the terminal before its raw mode are
//   kept, each line feed the terminal made of an Enter an Enter again. Input is UTF-8; the engine
//   gets CP932, and a character without a CP932 form is refused with a beep. While a key
//   replay (-KEY) runs, typed keys are kept until it has ended.
// - Output: at a terminal the engine's console pane is painted as the engine keeps it, with its
//   colours and caret, and a status bar on the last row (terminal_screen.h); the console follows
//   the terminal's size (after a resize the console is drawn again from its scroll-back); a
//   status message shown while the target runs stays while it runs. On a pipe the console text
//   is written as a stream of lines, without colours (stream_writer.h), and status messages and
//   error boxes go to standard error.
// - The code pane: with the program's own option --code-pane (not passed to the engine) the code
//   pane's rows are shown above the console as a code window shows them, so that the line at the
//   PC is on the terminal after every stop: at a terminal they are painted in the top rows, with
//   the code window's title below them; on a pipe they are written as a block of text rows
//   (a gutter of "=>" on the PC row and "* " on a breakpoint row) whenever the engine waits for
//   a line again after they changed. Without it the engine prints the source line of every stop
//   at the start of one (CodePaneHidden).
// The project file of the current directory, when there is one, gives extra engine options, the
// breakpoint list (BL restores it) and the project directory; the breakpoints are saved into it
// at exit (console_project.h).
// The program ends with status 0 when its input has ended and the engine waits at the command
// line, or when the engine closes (EXIT); the engine then saves its state file. A failed save of
// the project file ends it with status 1.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/window_side.h"
#include "frontend/console/code_pane_rows.h"
#include "frontend/console/console_project.h"
#include "frontend/console/headless_host.h"
#include "frontend/terminal/stream_writer.h"
#include "frontend/terminal/terminal_keys.h"
#include "frontend/terminal/terminal_mode.h"
#include "frontend/terminal/terminal_screen.h"
#include "platform/host_files.h"

namespace {

constexpr int kHeartbeatMs = 55;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The console program's window side around the host.
class ConsoleProgram {
 public:
  ConsoleProgram()
      : keys_from_terminal_(isatty(STDIN_FILENO)),
        paint_(isatty(STDOUT_FILENO)),
        stderr_is_terminal_(isatty(STDERR_FILENO)),
        reader_(!keys_from_terminal_),
        screen_([](std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }),
        stream_(host_, [this](std::string_view bytes) { WriteStream(bytes); }) {}

  int Run(const std::string& command_tail);
  void ShowCodePane() { code_pane_ = true; }

 private:
  void WriteStream(std::string_view bytes) {
    if (bytes.empty()) return;
    WriteAll(STDOUT_FILENO, bytes);
    stdout_at_line_start_ = bytes.back() == '\n';
  }
  // Status messages and error boxes on standard error: on a line of their own.
  void WriteMessage(const std::string& line) {
    std::string text = stdout_at_line_start_ || paint_ ? line + "\n" : "\n" + line + "\n";
    WriteAll(STDERR_FILENO, text);
  }
  void WriteCodePaneRows();
  void Beep() { WriteAll(paint_ ? STDOUT_FILENO : STDERR_FILENO, "\a"); }
  void ReadTerminalSize();
  void FollowTerminalSize();
  void RedrawCodePaneWhenWaiting();
  void FollowRunState();
  static bool TargetRuns() { return (TargetRunState & kRunStateRunning) != 0; }
  void Press(const TerminalKey& key);
  void TakeEvents();
  bool FeedPendingKey();
  void ReadInput(int timeout_ms);
  void TakeKeysTypedBefore(const termios& mode);

  const bool keys_from_terminal_;
  const bool paint_;
  const bool stderr_is_terminal_;
  HeadlessHost host_;
  TerminalKeyReader reader_;
  TerminalScreen screen_;
  ConsoleStreamWriter stream_;
  bool stdout_at_line_start_ = true;
  std::vector<TerminalInputEvent> events_;
  std::deque<TerminalKey> pending_;
  bool input_ended_ = false;
  bool code_pane_ = false;
  bool code_pane_redraw_pending_ = false;     // a new layout: the code pane is drawn again
  bool target_ran_ = false;                   // the target ran when the loop looked last
  bool status_while_running_ = false;         // the last status message came while it ran
  std::vector<std::string> code_rows_shown_;  // on a pipe: the code rows written last
};

void ConsoleProgram::ReadTerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = 24;
    size.ws_col = 80;
  }
  screen_.SetTerminalSize(size.ws_row, size.ws_col);
  SetTerminalLeaveBytes(STDOUT_FILENO, screen_.LeaveSequence());
}

// A new layout leaves the console's rows as they were in the old one: rows the code pane or a
// taller console had are stale, and a shorter console has cut its newest rows. The console is
// drawn again from the scroll-back ring at once (that needs no yield of the engine), the code
// pane as soon as the engine waits at the command line, as a code window has it redrawn.
void ConsoleProgram::FollowTerminalSize() {
  ReadTerminalSize();
  host_.SetConsoleSize(screen_.ConsoleRows(), screen_.Columns(), screen_.CodePaneRows());
  RedrawConsoleAfterLayout();
  code_pane_redraw_pending_ = code_pane_;
  RedrawCodePaneWhenWaiting();
  screen_.Refresh(0);
}

// The status bar tells the truth about a run: a message shown while the target runs (the
// target-running text) stays while it runs, and goes when the run ends without a message of
// its own (a stop message replaces it).
void ConsoleProgram::FollowRunState() {
  const bool runs = TargetRuns();
  if (runs == target_ran_) return;
  target_ran_ = runs;
  screen_.HoldStatus(runs);
  if (!runs && status_while_running_) screen_.ShowStatus("");
  status_while_running_ = false;
}

void ConsoleProgram::RedrawCodePaneWhenWaiting() {
  if (!code_pane_redraw_pending_ || !host_.AtCommandLine()) return;
  code_pane_redraw_pending_ = false;
  // The request's own text buffer is the exchange buffer's: it is kept as the frame keeps it.
  std::string exchange(TextExchangeBuffer, sizeof TextExchangeBuffer);
  RunLineRequest("", 11);
  std::memcpy(TextExchangeBuffer, exchange.data(), sizeof TextExchangeBuffer);
  screen_.Refresh(0);
}

// On a pipe, when the engine waits for a line and the code pane changed: its rows as a block of
// text (a pane drawn again as it was is not written twice), then the line the console stood on.
void ConsoleProgram::WriteCodePaneRows() {
  if (!host_.AtCommandLine() || PaneDirtyRects.bottoms[1] == 0) return;
  PaneDirtyRects.bottoms[1] = 0;  // painted, as a code window paints it
  std::vector<std::string> rows = CodePaneRowTexts(false);
  if (rows == code_rows_shown_) return;
  code_rows_shown_ = rows;
  const std::string& partial = stream_.PartialLine();
  std::string text = partial.empty() ? "---- code ----\n" : "\n---- code ----\n";
  for (const std::string& row : rows) text += row + "\n";
  text += "--------------\n" + partial;
  WriteStream(text);
}

void ConsoleProgram::Press(const TerminalKey& key) {
  screen_.KeyTyped();
  host_.PressKey(key.key_code, key.shift_bits, key.character);
  // A terminal reports no key release: Shift, Ctrl and Alt are let go at once, as the window's
  // key-up would tell the engine (which otherwise keeps the block cursor of a held Shift).
  if (key.shift_bits != 0) host_.PressKey(0, 0, 0);
}

void ConsoleProgram::TakeEvents() {
  for (const TerminalInputEvent& e : events_) {
    if (e.refused) {
      Beep();
    } else {
      pending_.push_back(e.key);
    }
  }
  events_.clear();
}

// Hands one waiting key to the engine when it may take it; false when none went.
bool ConsoleProgram::FeedPendingKey() {
  if (pending_.empty() || host_.ReplayRunning()) return false;
  if (keys_from_terminal_ || host_.AtCommandLine()) {
    TerminalKey key = pending_.front();
    pending_.pop_front();
    Press(key);
    return true;
  }
  // Typed ahead on a pipe: a running command sees only its break keys; the rest waits for the
  // command line, so that no line of a script is eaten by a running command.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->key_code == 0 && (it->character == kEsc || it->character == kCtrlC)) {
      TerminalKey key = *it;
      pending_.erase(it);
      Press(key);
      return true;
    }
  }
  return false;
}

// Keys typed before the raw mode (while run.sh checked the build) went through the terminal's
// own line discipline, which turned Enter into a line feed; they are waiting now. Each line
// feed among them is taken as the Enter it was typed as, so that the lines stay lines.
void ConsoleProgram::TakeKeysTypedBefore(const termios& mode) {
  const bool enter_translated = (mode.c_iflag & ICRNL) != 0 && (mode.c_iflag & INLCR) == 0;
  char buffer[512];
  for (;;) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0 || (pfd.revents & POLLIN) == 0) break;
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    if (enter_translated) std::replace(buffer, buffer + n, '\n', '\r');
    reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)), &events_);
  }
  TakeEvents();
}

void ConsoleProgram::ReadInput(int timeout_ms) {
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  int ready = poll(input_ended_ ? nullptr : &pfd, input_ended_ ? 0 : 1, timeout_ms);
  if (ready < 0) return;  // a signal: the loop looks at it
  if (ready == 0) {
    // The wait for the rest of an escape sequence is over: the bytes stand as typed.
    if (reader_.Waiting()) {
      reader_.Flush(&events_);
      TakeEvents();
    }
    return;
  }
  char buffer[512];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    input_ended_ = true;
    reader_.Flush(&events_);
  } else {
    reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)), &events_);
  }
  TakeEvents();
}

int ConsoleProgram::Run(const std::string& command_tail) {
  if (keys_from_terminal_ || paint_) InstallTerminalGuards();
  if (keys_from_terminal_) {
    termios before{};
    const bool read_by_lines = tcgetattr(STDIN_FILENO, &before) == 0;
    if (EnterTerminalRawMode(STDIN_FILENO) && read_by_lines) TakeKeysTypedBefore(before);
  }

  if (!paint_) {
    host_.on_output = [this](const std::string& text) { stream_.Output(text); };
    host_.on_refresh = [this](uint16_t request) {
      stream_.Refresh(request);
      if (code_pane_) WriteCodePaneRows();
    };
  }
  host_.on_status = [this](const std::string& text) {
    if (paint_) screen_.ShowStatus(text);
    status_while_running_ = TargetRuns();
    if (!paint_ || !stderr_is_terminal_) WriteMessage("[" + text + "]");
  };
  host_.on_error_box = [this](const std::string& text) {
    if (paint_) screen_.ShowError("VANTREL ERROR: " + text);
    if (!paint_ || !stderr_is_terminal_) WriteMessage("[VANTREL ERROR] " + text);
  };
  host_.on_beep = [this] { Beep(); };

  // The way back is known before anything is painted (an error box may come at the start).
  if (paint_) {
    screen_.ShowCodePane(code_pane_);
    ReadTerminalSize();
  }
  // The project file of the current directory: its options go in front of the command tail, as
  // the frame puts them. Its messages are boxes, shown as error boxes are.
  ConsoleProject project([this](const std::string& title, const std::string& text) {
    if (paint_) screen_.ShowError(title + ": " + text);
    if (!paint_ || !stderr_is_terminal_) WriteMessage("[" + title + "] " + text);
  });
  std::string exchange = " " + command_tail + " ";
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, exchange.c_str());
  if (!project.ReadBeforeStart()) {
    RestoreTerminal();
    return 1;
  }
  // Piped keys answer no paging prompt: a listing on a pipe is not paged. Without the code pane
  // the console shows the source line of every stop.
  ConsoleListingsUnpaged = keys_from_terminal_ ? 0 : 1;
  CodePaneHidden = code_pane_ ? 0 : 1;
  HeadlessHost::StartOptions start;
  start.option_text_ready = true;
  start.open_target = true;  // the board named by ZVNDRV_COM1 (the run set-up: the simulated one)
  host_.Start(start);
  if (!host_.Finished()) project.ReadAfterStart();
  // The screen is painted from the first wait on, when the console has its size.
  if (paint_ && !host_.Finished()) {
    host_.on_refresh = [this](uint16_t request) { screen_.Refresh(request); };
    FollowTerminalSize();
  }

  int64_t next_tick = NowMs() + kHeartbeatMs;
  while (!host_.Finished()) {
    if (TakeTerminalResized() && paint_) FollowTerminalSize();
    if (paint_) {
      RedrawCodePaneWhenWaiting();
      FollowRunState();
    }
    if (TakeTerminalContinued() && paint_) {
      screen_.RepaintAll();
      screen_.Refresh(0);
    }
    bool replay = host_.ReplayRunning();
    if (input_ended_ && pending_.empty() && !reader_.Waiting() && host_.AtCommandLine() && !replay)
      break;
    if (FeedPendingKey()) continue;

    // Wait for input: for the rest of an escape sequence, for the next heartbeat while the
    // engine waits (a replay's waits are heartbeats too), not at all while a command runs.
    bool paced = host_.AtCommandLine() || replay;
    int64_t now = NowMs();
    int timeout = reader_.Waiting() ? kEscapeWaitMs
                  : paced           ? static_cast<int>(std::max<int64_t>(0, next_tick - now))
                                    : 0;
    if (!input_ended_ || timeout > 0) {
      size_t before = events_.size() + pending_.size();
      bool waiting_sequence = reader_.Waiting();
      ReadInput(timeout);
      if (pending_.size() != before || waiting_sequence != reader_.Waiting()) continue;
    }
    now = NowMs();
    bool heartbeat = now >= next_tick;
    if (heartbeat) {
      next_tick = now + kHeartbeatMs;
      screen_.Tick();
    }
    if (paced && !heartbeat) continue;
    host_.Tick();
    if (!paced && !host_.AtCommandLine()) usleep(1000);
  }
  stream_.Finish();
  // What the engine writes while it shuts down (the prompt of the command loop it leaves after
  // EXIT) is no output of the session.
  host_.on_output = nullptr;
  // The breakpoints go into the project file before the engine saves its state file and the
  // connection closes, as at the frame's close. A failed save ends the program with status 1.
  int status = ExitRequest != 0 ? 1 : 0;
  if (status == 0 && project.SaveAtExit() != 0) status = 1;
  host_.ShutDown();
  RestoreTerminal();
  if (!paint_ && !stream_.PartialLine().empty()) WriteStream("\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The files that come with the program are looked for beside the program file.
  const std::string directory = vplatform::RunningProgramDirectory();
  if (directory.size() < sizeof ProgramDirectory)
    CopyText(ProgramDirectory, sizeof ProgramDirectory, directory.c_str());
  // A write past the file-size limit fails as the engine's file error instead of ending the
  // program.
  signal(SIGXFSZ, SIG_IGN);
  ConsoleProgram program;
  std::string tail;
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--code-pane") {
      program.ShowCodePane();
      continue;
    }
    if (!first) tail += ' ';
    first = false;
    tail += argv[i];
  }
  return program.Run(tail);
}
