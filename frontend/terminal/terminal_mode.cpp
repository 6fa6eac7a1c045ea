// Raw mode of the console program's terminal, and its restoration on every way out.
#include "frontend/terminal/terminal_mode.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kLeaveBytesCapacity = 256;

// Everything a signal handler reads: plain words and fixed buffers.
struct TerminalHold {
  volatile sig_atomic_t raw = 0;  // the saved mode must be put back
  int fd = -1;
  termios saved{};
  termios raw_mode{};
  volatile sig_atomic_t leave_pending = 0;
  int leave_fd = -1;
  char leave[kLeaveBytesCapacity] = {};
  size_t leave_length = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
};
TerminalHold g_hold;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGPIPE,
                                  SIGABRT, SIGSEGV, SIGBUS, SIGFPE,  SIGILL};
struct sigaction g_previous[NSIG];

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Runs with every signal blocked, so that a handler never sees half an update.
template <typename Body>
void WithSignalsBlocked(Body&& body) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  body();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void OnEndingSignal(int sig, siginfo_t* info, void*) {
  int saved_errno = errno;
  RestoreTerminal();
  // The signal then does what it would have done without us: the previous action is back, and
  // a fault raised by the code itself happens again when the handler returns (so that a
  // sanitizer's or the default handler sees it with its real address); any other is sent again.
  sigaction(sig, &g_previous[sig], nullptr);
  if (!(IsFault(sig) && info != nullptr && info->si_code > 0)) raise(sig);
  errno = saved_errno;
}

void InstallStopHandler();

// A stop (kill -TSTP; the keyboard's ^Z is the engine's key): the terminal is given back, the
// process stops right here, and once it is continued the raw mode comes back. A process group
// without a job-control shell is not stopped by SIGTSTP: then nothing changes at all.
void OnStop(int) {
  int saved_errno = errno;
  bool raw = g_hold.raw != 0;
  bool leave = g_hold.leave_pending != 0;
  RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued (or never stopped).
  if (raw && tcsetattr(g_hold.fd, TCSANOW, &g_hold.raw_mode) == 0) g_hold.raw = 1;
  if (leave) g_hold.leave_pending = 1;  // the painter paints anew and is undone again later
  g_hold.continued = 1;
  InstallStopHandler();
  errno = saved_errno;
}

void InstallStopHandler() {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
}

void OnContinue(int) { g_hold.continued = 1; }

void OnResize(int) { g_hold.resized = 1; }

void RestoreAtExit() { RestoreTerminal(); }

}  // namespace

bool EnterTerminalRawMode(int fd) {
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return false;
  termios raw = saved;
  raw.c_iflag &= static_cast<tcflag_t>(
      ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK));
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  bool ok = false;
  WithSignalsBlocked([&] {
    g_hold.fd = fd;
    g_hold.saved = saved;
    g_hold.raw_mode = raw;
    ok = tcsetattr(fd, TCSANOW, &raw) == 0;
    g_hold.raw = ok ? 1 : 0;
  });
  return ok;
}

void SetTerminalLeaveBytes(int fd, std::string_view bytes) {
  WithSignalsBlocked([&] {
    size_t length = bytes.size() < kLeaveBytesCapacity ? bytes.size() : kLeaveBytesCapacity - 1;
    std::memcpy(g_hold.leave, bytes.data(), length);
    g_hold.leave_length = length;
    g_hold.leave_fd = fd;
    g_hold.leave_pending = length > 0 ? 1 : 0;
  });
}

void RestoreTerminal() {
  if (g_hold.leave_pending) {
    g_hold.leave_pending = 0;
    WriteAll(g_hold.leave_fd, g_hold.leave, g_hold.leave_length);
  }
  if (g_hold.raw) {
    g_hold.raw = 0;
    tcsetattr(g_hold.fd, TCSANOW, &g_hold.saved);
  }
}

void InstallTerminalGuards() {
  std::atexit(RestoreAtExit);
  for (int sig : kEndingSignals) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    g_previous[sig] = previous;
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, nullptr);
  }
  struct sigaction previous {};
  sigaction(SIGTSTP, nullptr, &previous);
  if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_IGN) InstallStopHandler();
  struct sigaction cont {};
  cont.sa_handler = OnContinue;
  sigemptyset(&cont.sa_mask);
  cont.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &cont, nullptr);
  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, nullptr);
}

bool TakeTerminalResized() {
  if (!g_hold.resized) return false;
  g_hold.resized = 0;
  return true;
}

bool TakeTerminalContinued() {
  if (!g_hold.continued) return false;
  g_hold.continued = 0;
  return true;
}
