// Program loading: the symbol load (LS) of the large fixture program timed inside the engine,
// beside GDB reading the same file with -readnow when the toolchain is installed (printed as a
// ratio; the goal is at most half of GDB's time), and the download (L) into the simulated
// board, in the same process and over a Unix socket to the board program, in bytes per second,
// with the memory writes the wire carried. Before LS is timed, what it stored (the symbols, the
// line records, the number of scope records) is checked against what it stored before the load
// was tuned for speed.
//
// Usage: load_bench [path to v850-elf-gdb]
// The board program is the one built beside this benchmark (VANTREL_BOARD_PATH).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "tests/support/recording_host.h"
#include "platform/driver/builtin_board.h"
#include "support/byte_cursor.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"

extern char** environ;

namespace {

constexpr int kRounds = 3;
constexpr const char* kProgram = "large.elf";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

bool CopyFile(const std::string& from, const std::string& to) {
  const std::vector<uint8_t> bytes = ReadFile(from);
  std::ofstream out(to, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  return !bytes.empty() && out.good();
}

// The bytes of the allocated PROGBITS sections: what a load writes.
uint64_t LoadableBytes(const std::vector<uint8_t>& file) {
  vsupport::ByteCursor c(file.data(), file.size());
  c.Seek(32);
  const uint32_t shoff = c.U32();
  c.Seek(48);
  const uint16_t count = c.U16();
  uint64_t total = 0;
  for (uint16_t i = 0; i < count; ++i) {
    c.Seek(shoff + i * 40u + 4);
    const uint32_t type = c.U32();
    const uint32_t flags = c.U32();
    c.Skip(8);
    const uint32_t size = c.U32();
    if (type == 1 && (flags & 2)) total += size;
  }
  return c.Ok() ? total : 0;
}

// Types a command and waits for the prompt; the seconds it took.
double Timed(RecordingHost& host, const std::string& line) {
  auto start = std::chrono::steady_clock::now();
  host.TypeText(line + "\n");
  while (!host.AtCommandLine() && !host.Finished()) host.Tick();
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  const std::string out = host.TakeOutput();
  if (out.find("\rComplete") == std::string::npos)
    std::printf("  (%s did not complete: %s)\n", line.c_str(), out.c_str());
  return seconds;
}

double Best(RecordingHost& host, const std::string& line) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) best = std::min(best, Timed(host, line));
  return best;
}

// The memory writes on the wire: 'E' blocks and 'A' single units (false at anything else).
bool CountWrites(const std::vector<uint8_t>& b, size_t* blocks, size_t* units) {
  size_t i = 0;
  auto word = [&](size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  };
  while (i < b.size()) {
    if (b[i] == 'E' && i + 10 <= b.size()) {
      i += 10 + (word(i + 5) - word(i + 1));
      ++*blocks;
    } else if (b[i] == 'A' && i + 6 <= b.size()) {
      i += 6 + (b[i + 5] == 2 || b[i + 5] == 4 ? b[i + 5] : 1);
      ++*units;
    } else {
      return false;
    }
  }
  return true;
}

pid_t Spawn(const std::vector<std::string>& args, bool quiet) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Seconds of `gdb -batch -readnow` on the program; negative when it failed.
double RunGdb(const std::string& gdb) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Spawn({gdb, "-nx", "-batch", "-readnow", kProgram}, true);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

std::string FindGdb(int argc, char** argv) {
  if (argc > 1) return argv[1];
  const std::string toolchain = VANTREL_V850_TOOLCHAIN;
  return toolchain.empty() ? "" : toolchain + "/v850-elf-gdb";
}

// The line records of every module (the DWARF line table's part of the load).
uint32_t LineRecordTotal() {
  uint32_t total = 0;
  for (uint32_t i = 0; i < ModuleCount; ++i) total += ModuleRecordByIndex(i)->line_count;
  return total;
}

// FNV-1a over what LS of the large program stores: every symbol's name, address and type, and
// every module's line records.
uint64_t LoadedHash() {
  uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](uint32_t value) {
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  };
  for (uint32_t i = 0; i < SymbolCount; ++i) {
    const SymbolRecord* symbol = SymbolByIndex(i);
    for (const char* c = SymbolNameText(*symbol); *c; ++c) mix(static_cast<uint8_t>(*c));
    mix(symbol->address);
    mix(symbol->type);
  }
  for (uint32_t m = 0; m < ModuleCount; ++m) {
    ModuleRecord* module = ModuleRecordByIndex(m);
    for (int32_t n = 0; n < module->line_count; ++n) {
      const LineRecord* line = LineRecordOf(module, static_cast<uint32_t>(n));
      mix(line->line);
      mix(line->address);
    }
  }
  mix(ScopeCount);
  return hash;
}

// The hash of LoadedHash as LS stored the large program before the load was tuned for speed.
constexpr uint64_t kLoadedHash = 0x860E4F789B610326ull;

void StartHost(RecordingHost& host) {
  HeadlessHost::StartOptions options;
  // 16 symbol pages: the large program's scope records (with its DWARF information) need more
  // than the 2P scope blocks of the default 4 pages.
  options.command_tail = "-XG -B16000";
  options.open_target = true;
  host.Start(options);
}

}  // namespace

int main(int argc, char** argv) {
  char dir_template[] = "/tmp/load_bench_XXXXXX";
  if (!mkdtemp(dir_template)) return 1;
  const std::string dir = dir_template;
  const std::string source = VANTREL_SOURCE_DIR;
  if (!CopyFile(source + "/tests/fixtures/programs/large/large.elf", dir + "/" + kProgram) ||
      !CopyFile(source + "/run/ZVNZ850UZO1C.CFG", dir + "/ZVNZ850UZO1C.CFG"))
    return 1;
  if (chdir(dir.c_str()) != 0) return 1;
  const uint64_t bytes = LoadableBytes(ReadFile(kProgram));

  setenv("ZVNDRV_COM1", "sim", 1);
  double ls = 0, in_process = 0;
  size_t blocks = 0, units = 0;
  bool wire_ok = false;
  {
    RecordingHost host;
    StartHost(host);
    host.TakeOutput();
    Timed(host, std::string("LS ") + kProgram);
    const uint64_t loaded = LoadedHash();
    if (loaded != kLoadedHash) {
      std::printf("symbol load: what LS stored changed (hash %016llx, was %016llx); no timing\n",
                  static_cast<unsigned long long>(loaded),
                  static_cast<unsigned long long>(kLoadedHash));
      host.ShutDown();
      std::system(("rm -rf '" + dir + "'").c_str());
      return 1;
    }
    ls = Best(host, std::string("LS ") + kProgram);
    std::printf(
        "symbol load: LS of %s (%u symbols, %u scope records, %u modules with %u line records) "
        "in %.1f ms\n",
        kProgram, SymbolCount, ScopeCount, ModuleCount, LineRecordTotal(), ls * 1e3);
    in_process = Best(host, std::string("L ") + kProgram);
    vboard::Board& board = vplatform::BuiltInBoard();
    board.transcript().Enable(true);
    board.transcript().Clear();
    Timed(host, std::string("LS ") + kProgram);  // no writes: the wire stays empty
    wire_ok = board.transcript().FromHost().empty();
    board.transcript().Clear();
    Timed(host, std::string("L ") + kProgram);
    std::vector<uint8_t> wire = board.transcript().FromHost();
    board.transcript().Enable(false);
    host.ShutDown();
    // The L also clears the breakpoints and the system-call entry, which cost nothing on a
    // fresh board; what remains are the memory writes.
    wire_ok = wire_ok && CountWrites(wire, &blocks, &units);
  }
  std::printf("download in process: %llu bytes in %.1f ms, %.2f MB/s\n",
              static_cast<unsigned long long>(bytes), in_process * 1e3, bytes / in_process / 1e6);
  std::printf(
      "  on the wire: %zu block writes of at most 256 bytes and %zu single-unit writes,"
      " each acknowledged (%s)\n",
      blocks, units, wire_ok ? "nothing else" : "OTHER COMMANDS TOO");

  // The board program on a Unix socket.
  const std::string socket = dir + "/board.sock";
  pid_t board = Spawn({VANTREL_BOARD_PATH, "--unix", socket}, true);
  for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i) usleep(10000);
  if (board > 0 && access(socket.c_str(), F_OK) == 0) {
    setenv("ZVNDRV_COM1", ("unix:" + socket).c_str(), 1);
    RecordingHost host;
    StartHost(host);
    host.TakeOutput();
    const double over_socket = Best(host, std::string("L ") + kProgram);
    host.ShutDown();
    std::printf("download over a Unix socket: %.1f ms, %.2f MB/s\n", over_socket * 1e3,
                bytes / over_socket / 1e6);
  } else {
    std::printf("download over a Unix socket: the board program did not start\n");
  }
  if (board > 0) {
    kill(board, SIGTERM);
    waitpid(board, nullptr, 0);
  }

  const std::string gdb = FindGdb(argc, argv);
  if (gdb.empty() || access(gdb.c_str(), X_OK) != 0) {
    std::printf("gdb: not found (%s); no ratio\n", gdb.c_str());
  } else {
    const double gdb_seconds = RunGdb(gdb);
    if (gdb_seconds < 0) {
      std::printf("gdb: failed to run %s\n", gdb.c_str());
    } else {
      std::printf("gdb -batch -readnow: %.1f ms; LS takes %.2f of GDB's time (goal: at most 0.5)\n",
                  gdb_seconds * 1e3, ls / gdb_seconds);
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
