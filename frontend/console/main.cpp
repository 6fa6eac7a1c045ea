// vantrel-console: the debugger's engine under a plain text console.
//
// The program's arguments are the engine's command tail. The bytes of standard input are typed
// as keys (a line feed as Enter, DEL as backspace); what the engine writes to its console
// appears on standard output as UTF-8; error boxes go to standard error. The program ends with
// status 0 when its input has ended and the engine waits at the command line, or when the
// engine closes (EXIT). The project file of the current directory, when there is one, gives
// extra engine options, the breakpoint list (BL restores it) and the project directory; the
// breakpoints are saved into it at exit, and a failed save ends the program with status 1.
// With the option --code-pane (the program's own, not passed to the engine) the code pane's
// rows are shown above the console whenever a command changed them, as a code window would
// show them: after every stop the line at the PC is on the terminal.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/console/code_pane_rows.h"
#include "frontend/console/console_project.h"
#include "frontend/console/headless_host.h"

namespace {

constexpr int kHeartbeatMs = 55;

struct TerminalMode {
  bool changed = false;
  termios saved{};
  void MakeRaw() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    changed = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~TerminalMode() {
    if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
};

// On a terminal the line being edited is shown as the engine's screen has it (the editor
// echoes into the screen, not into the console text); the console text replaces it as soon as
// the engine prints.
struct TerminalEcho {
  bool enabled = false;
  bool showing = false;      // an edited line is on the terminal's last line
  std::string partial_line;  // console text behind the last line feed

  void Output(const std::string& text) {
    if (showing) {
      std::fputs("\r\x1b[K", stdout);
      std::fputs(partial_line.c_str(), stdout);
      showing = false;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    size_t lf = text.rfind('\n');
    partial_line = lf == std::string::npos ? partial_line + text : text.substr(lf + 1);
    std::fflush(stdout);
  }
  void ShowEditedLine(const HeadlessHost& host) {
    if (!enabled || !host.AtCommandLine()) return;
    std::string row = host.CursorRowText();
    std::fputs("\r\x1b[K", stdout);
    std::fputs(row.c_str(), stdout);
    std::fflush(stdout);
    showing = true;
  }
};

// The code pane above the console (--code-pane): shown when the engine waits for a line again
// after its rows changed (a pane drawn again as it was is not shown twice); the changed-cell
// rectangle is cleared as a window clears it after painting.
struct CodePaneDisplay {
  bool enabled = false;
  std::vector<std::string> shown;
  void ShowIfChanged(const HeadlessHost& host, TerminalEcho& echo, bool terminal) {
    if (!enabled || !host.AtCommandLine() || PaneDirtyRects.bottoms[1] == 0) return;
    PaneDirtyRects.bottoms[1] = 0;
    std::vector<std::string> rows = CodePaneRowTexts(terminal);
    if (rows == shown) return;
    shown = rows;
    std::string text = "\n---- code ----\n";
    for (const std::string& row : rows) text += row + "\n";
    text += "--------------\n" + echo.partial_line;
    echo.Output(text);
  }
};

uint8_t KeyFromInputByte(unsigned char c) {
  if (c == '\n') return 13;
  if (c == 127) return 8;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  CodePaneDisplay pane;
  std::string tail;
  bool first_argument = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--code-pane") {
      pane.enabled = true;
      continue;
    }
    if (!first_argument) tail += ' ';
    first_argument = false;
    tail += argv[i];
  }

  TerminalMode terminal;
  terminal.MakeRaw();

  HeadlessHost host;
  TerminalEcho echo;
  echo.enabled = isatty(STDOUT_FILENO) && isatty(STDIN_FILENO);
  host.on_output = [&echo](const std::string& text) { echo.Output(text); };
  // A text console has no status bar: its messages go to standard error.
  host.on_status = [&echo](const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, echo.partial_line.empty() ? "[%s]\n" : "\n[%s]\n", text.c_str());
    std::fflush(stderr);
  };
  host.on_error_box = [](const std::string& text) {
    std::fprintf(stderr, "\n[VANTREL ERROR] %s\n", text.c_str());
    std::fflush(stderr);
  };
  // The project file of the current directory: its options go in front of the command tail,
  // as the frame puts them.
  ConsoleProject project([&echo](const std::string& title, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, echo.partial_line.empty() ? "[%s] %s\n" : "\n[%s] %s\n", title.c_str(),
                 text.c_str());
    std::fflush(stderr);
  });
  std::string exchange = " " + tail + " ";
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, exchange.c_str());
  if (!project.ReadBeforeStart()) return 1;
  HeadlessHost::StartOptions start;
  start.option_text_ready = true;
  start.open_target = true;  // the board named by ZVNDRV_COM1 (the run set-up: the simulated one)
  host.Start(start);
  if (!host.Finished()) project.ReadAfterStart();

  // Piped input is typed ahead: its bytes wait here until the engine waits for a key, and a
  // command that polls for keys while it runs only sees ESC and ^C, so no line of a script is
  // eaten by a running command. At a terminal every key goes to the engine at once, as typed.
  const bool interactive = isatty(STDIN_FILENO);
  std::deque<uint8_t> pending;
  bool input_ended = false;
  const bool terminal_output = isatty(STDOUT_FILENO);
  while (!host.Finished()) {
    pane.ShowIfChanged(host, echo, terminal_output);
    if (input_ended && pending.empty() && host.AtCommandLine()) break;
    if (!pending.empty()) {
      if (host.AtCommandLine() || interactive) {
        uint8_t key = pending.front();
        pending.pop_front();
        host.Type(key);
        if (pending.empty()) echo.ShowEditedLine(host);
        continue;
      }
      auto stop =
          std::find_if(pending.begin(), pending.end(), [](uint8_t c) { return c == 27 || c == 3; });
      if (stop != pending.end()) {
        uint8_t key = *stop;
        pending.erase(stop);
        host.Type(key);
        continue;
      }
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    bool waiting = host.AtCommandLine() && pending.empty();
    int timeout = waiting && !input_ended ? kHeartbeatMs : 0;
    int ready = input_ended ? 0 : poll(&pfd, 1, timeout);
    if (ready > 0) {
      unsigned char buffer[256];
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        input_ended = true;
        continue;
      }
      for (ssize_t i = 0; i < n; ++i) pending.push_back(KeyFromInputByte(buffer[i]));
    } else {
      host.Tick();
      if (!waiting && !host.AtCommandLine()) usleep(1000);
    }
  }
  // The breakpoints go into the project file before the engine saves its state file and the
  // connection closes, as at the frame's close. A failed save ends the program with status 1.
  int status = ExitRequest != 0 ? 1 : 0;
  if (status == 0 && project.SaveAtExit() != 0) status = 1;
  host.ShutDown();
  std::fputc('\n', stdout);
  return status;
}
