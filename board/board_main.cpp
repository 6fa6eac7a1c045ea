// vantrel-board: serves the simulated board to a debugger in another process.
//
//   vantrel-board --tcp 127.0.0.1:PORT | --unix PATH | --pty
//                 [--transcript FILE] [--fault NAME[=VALUE]]...
//
// Once the board listens it prints one line saying where ("tcp 127.0.0.1:PORT", "unix PATH"
// or "pty /dev/pts/N") and serves one connection at a time until SIGINT or SIGTERM. PORT 0
// picks a free port (the printed line names it).
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/fault_options.h"
#include "board/transport.h"

namespace {

// The signal handler only sets this flag. The serve functions get it by reference, and main does
// its clean-up and writes the transcript after they return.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

int Usage() {
  std::fprintf(stderr,
               "usage: vantrel-board --tcp 127.0.0.1:PORT | --unix PATH | --pty\n"
               "                     [--transcript FILE] [--fault NAME[=VALUE]]...\n");
  return 2;
}

// Returns false when the open, the write or the close fails. fclose comes first in the last
// expression, so the file is closed even after a short write, and an error that shows only when
// buffered text is flushed still counts.
bool WriteTranscript(vboard::Board& board, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  std::string text = board.transcript().ToText();
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { kNone, kTcp, kUnix, kPty } mode = Mode::kNone;
  std::string where;
  std::string transcript_path;
  vboard::Board board;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances i past the option's value, or gives nullptr at the end of the line. The next
    // argument is taken whatever it looks like: `--tcp --pty` makes "--pty" the address.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // Once a mode is set, a second endpoint option matches no branch and ends in Usage().
    if ((arg == "--tcp" || arg == "--unix") && mode == Mode::kNone) {
      const char* v = value();
      if (!v) return Usage();
      mode = arg == "--tcp" ? Mode::kTcp : Mode::kUnix;
      where = v;
    } else if (arg == "--pty" && mode == Mode::kNone) {
      mode = Mode::kPty;
    } else if (arg == "--transcript") {
      const char* v = value();
      if (!v) return Usage();
      transcript_path = v;
      board.transcript().Enable(true);
    } else if (arg == "--fault") {
      const char* v = value();
      std::string error;
      if (!v) return Usage();
      if (!vboard::ParseFaultOption(v, &board.faults(), &error)) {
        std::fprintf(stderr, "vantrel-board: %s\n", error.c_str());
        return 2;
      }
    } else {
      return Usage();
    }
  }
  if (mode == Mode::kNone) return Usage();

  // The flags stay zero, so SA_RESTART is off and a signal can interrupt a blocking call with
  // EINTR instead of having it resumed.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Writing to a peer that has gone then fails with EPIPE instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  if (mode == Mode::kPty) {
    vboard::PtyEndpoint pty;
    if (!vboard::OpenPty(&pty, &error)) {
      std::fprintf(stderr, "vantrel-board: %s\n", error.c_str());
      return 1;
    }
    std::printf("pty %s\n", pty.slave_path.c_str());
    // A piped stdout is block-buffered; without the flush, a parent process waiting for this line
    // would not see it while the board serves.
    std::fflush(stdout);
    vboard::ServePty(board, pty.master, g_stop);
    vboard::ClosePty(&pty);
  } else {
    int fd = -1;
    if (mode == Mode::kTcp) {
      std::string host;
      uint16_t port = 0;
      // A malformed address counts as a usage error (exit code 2); failing to listen on a
      // well-formed one exits with 1.
      if (!vboard::ParseHostPort(where, &host, &port)) return Usage();
      uint16_t bound = 0;
      fd = vboard::ListenTcpLoopback(host, port, &bound, &error);
      if (fd >= 0) std::printf("tcp %s:%u\n", host.c_str(), static_cast<unsigned>(bound));
    } else {
      fd = vboard::ListenUnix(where, &error);
      if (fd >= 0) std::printf("unix %s\n", where.c_str());
    }
    if (fd < 0) {
      std::fprintf(stderr, "vantrel-board: %s\n", error.c_str());
      return 1;
    }
    std::fflush(stdout);
    vboard::ServeSocket(board, fd, g_stop);
    close(fd);
    // Closing a Unix socket leaves its path in the file system, so it is removed separately.
    if (mode == Mode::kUnix) unlink(where.c_str());
  }

  // Reached only after serving ends; the earlier error returns leave no transcript.
  if (!transcript_path.empty() && !WriteTranscript(board, transcript_path)) {
    std::fprintf(stderr, "vantrel-board: cannot write %s\n", transcript_path.c_str());
    return 1;
  }
  return 0;
}
