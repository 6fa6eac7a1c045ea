// vantrel-console at a pseudo-terminal.
#include "tests/frontend/console/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The steady clock keeps the deadlines built on it from moving when the wall clock is set.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Of the control characters only VMIN and VTIME are included, so modes that differ in another one,
// such as VINTR, give equal text.
std::string ModeText(const termios& mode) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag=%o oflag=%o cflag=%o lflag=%o vmin=%d vtime=%d",
                static_cast<unsigned>(mode.c_iflag), static_cast<unsigned>(mode.c_oflag),
                static_cast<unsigned>(mode.c_cflag), static_cast<unsigned>(mode.c_lflag),
                mode.c_cc[VMIN], mode.c_cc[VTIME]);
  return text;
}

PtyProgram::PtyProgram(const Options& options) : screen_(options.rows, options.columns) {
  directory_.CopyRunConfiguration();
  if (options.demo) directory_.CopyRunDemo();
  for (const auto& [name, bytes] : options.files) directory_.WriteFile(name, bytes);

  // The size is handed to openpty itself, so the program finds the same dimensions as screen_ from
  // its first query on.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  // Has to come before TypeBeforeStart, which reads the input, output and echo flags from
  // original_.
  tcgetattr(slave_, &original_);
  TypeBeforeStart(options.typed_before_start);
  // Both stay -1 when the terminal is the input; the checks for >= 0 below rely on that.
  int pipe_fds[2] = {-1, -1};
  if (!options.input_is_terminal && pipe(pipe_fds) != 0) std::abort();

  // Everything the child needs is made before the fork.
  std::vector<std::string> strings = {VANTREL_CONSOLE_PATH};
  for (const std::string& a : options.arguments) strings.push_back(a);
  // These pointers go into `strings`, which must not grow any more from here on: a reallocation
  // would leave them dangling.
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Inherited values are dropped so that each name occurs once. The "=" belongs to the match:
    // TERMINFO, for example, is kept.
    if (entry.rfind("ZVNDRV_COM1=", 0) == 0 || entry.rfind("TERM=", 0) == 0) continue;
    environment.push_back(entry);
  }
  environment.push_back("ZVNDRV_COM1=sim");
  environment.push_back("TERM=xterm");
  std::vector<char*> envp;
  for (std::string& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string directory = directory_.path();

  pid_ = fork();
  if (pid_ == 0) {
    // The program meets the signals as a program started at a terminal does, whatever the test
    // inherited (under nohup SIGHUP is ignored, and an ignored signal stays ignored across exec).
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
    // The mask of blocked signals also survives exec, so it is emptied too.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Only a session leader without a controlling terminal can acquire one, so setsid comes before
    // TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(options.input_is_terminal ? slave_ : pipe_fds[0], STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    // A slave_ of 0 to 2 is itself one of the standard streams and has to stay open.
    if (slave_ > STDERR_FILENO) close(slave_);
    close(master_);
    if (pipe_fds[0] >= 0) {
      close(pipe_fds[0]);
      // If the child kept this write end, the program would never see the end of its input after
      // CloseInput.
      close(pipe_fds[1]);
    }
    // The child leaves through execve or _exit and so never runs the test's own exit handlers. As
    // in a shell, 126 and 127 tell a failed start apart.
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pipe_fds[0] >= 0) {
    close(pipe_fds[0]);
    input_pipe_ = pipe_fds[1];
  }
}

PtyProgram::~PtyProgram() {
  // While status_ is -1 the child has not been reaped, so pid_ still names it. After WaitForExit
  // has reaped it, the number could belong to another process.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_pipe_ >= 0) close(input_pipe_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

termios PtyProgram::Mode() const {
  termios mode{};
  tcgetattr(slave_, &mode);
  return mode;
}

void PtyProgram::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    // One write may take only part of the bytes; the rest goes round again. An error other than
    // EINTR drops what is left without a report.
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The kernel hands bytes written to the master side on to the line discipline later, from a
// worker of its own: a program that changes the terminal's mode before that worker ran gets
// them in its own mode instead (here: raw, without the echo and with Enter left a carriage
// return). The bytes are the line discipline's once it has echoed them, so the program is
// started only once their echo is back.
void PtyProgram::TypeBeforeStart(std::string_view bytes) {
  if (bytes.empty()) return;
  std::string echo;
  for (char c : bytes) {
    // ICRNL turns the carriage return into a newline on input and ONLCR echoes that as two
    // characters: "ab\r" comes back as "ab\r\n". Without both flags an Enter ends in the abort
    // below.
    if (c == '\r' && (original_.c_iflag & ICRNL) && (original_.c_oflag & ONLCR)) {
      echo += "\r\n";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      echo += c;
    } else {
      // The echo of other control characters depends on more of the mode.
      std::fprintf(stderr, "typed_before_start: only printable characters and Enters\n");
      std::abort();
    }
  }
  // Without ECHO the wait below could only run into its timeout.
  if (!(original_.c_lflag & ECHO)) std::abort();
  Type(bytes);
  if (!WaitUntil([&] { return output_.find(echo) != std::string::npos; })) {
    std::fprintf(stderr, "typed_before_start: the terminal never echoed the keys\n");
    std::abort();
  }
}

// Does nothing when standard input is the terminal or after CloseInput, since input_pipe_ is then
// -1.
void PtyProgram::TypeIntoPipe(std::string_view bytes) {
  if (input_pipe_ < 0) return;
  while (!bytes.empty()) {
    ssize_t n = write(input_pipe_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtyProgram::CloseInput() {
  if (input_pipe_ >= 0) close(input_pipe_);
  // Keeps the destructor from closing the descriptor a second time.
  input_pipe_ = -1;
}

void PtyProgram::Resize(int rows, int columns) {
  // Output painted for the old size is read first, so that the model places it by the old
  // dimensions.
  Drain(100);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
  screen_.Resize(rows, columns);
}

// All output passes through here, which keeps output_ and screen_ in step. False means a timeout
// or an error. The test's own slave_ keeps the terminal open, so the program's end does not show
// here; WaitForExit asks waitpid for it.
bool PtyProgram::ReadSome(int timeout_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  std::string_view bytes(buffer, static_cast<size_t>(n));
  output_.append(bytes);
  screen_.Feed(bytes);
  return true;
}

bool PtyProgram::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  // The condition is tested before the time, so one that already holds succeeds even with a
  // timeout of 0. Slices of at most 50 ms have it tested again while no output comes.
  while (!done()) {
    int64_t left = end - NowMs();
    if (left <= 0) return false;
    ReadSome(static_cast<int>(std::min<int64_t>(left, 50)));
  }
  return true;
}

bool PtyProgram::WaitForText(std::string_view text, int timeout_ms) {
  return WaitUntil([&] { return screen_.FindRow(text) >= 0; }, timeout_ms);
}

// Row drops trailing blanks, so a `prompt_line` ending in a blank never matches. The size counts
// bytes and stands for columns only in ASCII text: ">" needs the cursor in column 1.
bool PtyProgram::WaitForPrompt(std::string_view prompt_line, int timeout_ms) {
  return WaitUntil(
      [&] {
        return screen_.cursor_visible() && screen_.Row(screen_.cursor_row()) == prompt_line &&
               screen_.cursor_column() == static_cast<int>(prompt_line.size());
      },
      timeout_ms);
}

void PtyProgram::Drain(int ms) {
  int64_t end = NowMs() + ms;
  // Arriving output does not end the wait; the loop goes on until the whole time is used up.
  for (int64_t left = ms; left > 0; left = end - NowMs()) ReadSome(static_cast<int>(left));
}

int PtyProgram::WaitForExit(int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  while (status_ == -1) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = status;
      break;
    }
    // status_ stays -1 here, so a later call can wait again and the destructor still kills the
    // program.
    if (NowMs() > end) return -1;
    // Reading goes on during the wait, because a program blocked on a full terminal buffer could
    // not exit.
    ReadSome(20);
  }
  // The last output may still lie in the terminal after the program was reaped; it is read until
  // 50 ms pass without any.
  while (ReadSome(50)) {
  }
  return status_;
}

void PtyProgram::Signal(int signal_number) { kill(pid_, signal_number); }
