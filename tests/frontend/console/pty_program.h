// vantrel-console started at a pseudo-terminal, for the tests of the program at a terminal.
//
// The program runs in a scratch directory holding the run set-up's board configuration file, on
// the built-in simulated board, with the pty's slave side as its controlling terminal and its
// standard output and error (and its standard input, unless the test pipes text into it). The
// test keeps its own descriptor of the slave side, so it can read the terminal's mode after the
// program has gone, and models what the terminal shows (terminal_model.h).
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/frontend/console/terminal_model.h"
#include "tests/support/scratch_directory.h"

class PtyProgram {
 public:
  struct Options {
    std::vector<std::string> arguments;
    int rows = 24;
    int columns = 80;
    bool input_is_terminal = true;  // false: standard input is a pipe fed by TypeIntoPipe
    // The run set-up's demo program copied into the scratch directory as "demo/" first.
    bool demo = false;
    // Files written into the scratch directory before the start (name, bytes).
    std::vector<std::pair<std::string, std::string>> files;
    // Typed at the terminal before the program starts, while the terminal is still in the
    // mode the test set up: the program starts once its line discipline has read (and echoed)
    // them. Printable characters and Enters only.
    std::string typed_before_start;
  };
  explicit PtyProgram(const Options& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // The terminal's mode as the test set it up, before the program started.
  const termios& original_mode() const { return original_; }
  // The terminal's mode now (read through the test's own slave descriptor).
  termios Mode() const;

  // Bytes typed at the terminal, or written into the input pipe; CloseInput ends the pipe.
  void Type(std::string_view bytes);
  void TypeIntoPipe(std::string_view bytes);
  void CloseInput();
  // A new terminal size (the program gets SIGWINCH); the model follows.
  void Resize(int rows, int columns);

  // Reads the program's output until `done` holds or `timeout_ms` passed; returns `done`.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 20000);
  // Until some row of the screen shows `text`.
  bool WaitForText(std::string_view text, int timeout_ms = 20000);
  // Until the program waits at a prompt: the cursor is shown behind `prompt_line` on its row.
  bool WaitForPrompt(std::string_view prompt_line = ">", int timeout_ms = 20000);
  // Reads the output for a while (what the program paints meanwhile).
  void Drain(int ms);
  // Waits for the program's end; returns its wait status, or -1 when it did not end in time.
  int WaitForExit(int timeout_ms = 20000);
  void Signal(int signal_number);

  const TerminalModel& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  const std::string& directory() const { return directory_.path(); }
  pid_t pid() const { return pid_; }

 private:
  void TypeBeforeStart(std::string_view bytes);
  bool ReadSome(int timeout_ms);

  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kStayHere, "vantrel_pty"};
  int master_ = -1;
  int slave_ = -1;
  int input_pipe_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  termios original_{};
  TerminalModel screen_;
  std::string output_;
};

// The terminal's mode words, for comparing two modes in a test.
std::string ModeText(const termios& mode);
