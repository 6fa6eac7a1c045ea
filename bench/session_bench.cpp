// Whole sessions of the console program, each started as a process the way ./scripts/run.sh
// starts it (in a copy of the run set-up, on the built-in board, -XG): the start to the first
// prompt ended by EXIT (the goal: at most 0.1 s), and a session that loads the symbols of the
// large fixture program (LS), then ends by EXIT, beside GDB reading the same file with
// `-batch -readnow` (the goal: at most half of GDB's time). The runs alternate, so that both
// programs meet the same load on a shared machine; each figure is the best of the rounds. Before
// anything is timed, each session's output is checked: the prompt, the load's "Complete", no
// message of a failure.
//
// Usage: session_bench [rounds] [path to v850-elf-gdb]
// The console program is the one built beside this benchmark (VANTREL_CONSOLE_PATH).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "large.elf";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs `args` in `directory` with `input` on its standard input and its standard output into
// `output_path` (nullptr: thrown away); the wall seconds from the start to its end, negative
// when it could not start or did not end with exit code 0.
double RunProcess(const std::vector<std::string>& args, const fs::path& directory,
                  const fs::path& input_path, const char* output_path) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   output_path ? output_path : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The working directory is the child's own (posix_spawn has no portable way to set it).
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = Seconds(Clock::now() - start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Session {
  const char* name;
  std::string input;                   // the lines typed
  std::vector<std::string> must_show;  // texts the output holds
};

// Failure texts no checked session may show.
const char* const kFailureTexts[] = {"rror", "cannot", "not found", "Abort"};

bool CheckOutput(const Session& session, const std::string& output) {
  bool ok = true;
  for (const std::string& text : session.must_show) {
    if (output.find(text) == std::string::npos) {
      std::printf("%s: the output lacks \"%s\"\n", session.name, text.c_str());
      ok = false;
    }
  }
  for (const char* text : kFailureTexts) {
    if (output.find(text) != std::string::npos) {
      std::printf("%s: the output shows \"%s\"\n", session.name, text);
      ok = false;
    }
  }
  if (!ok) std::printf("--- output ---\n%s\n---\n", output.c_str());
  return ok;
}

std::string FindGdb(int argc, char** argv) {
  if (argc > 2) return argv[2];
  const std::string toolchain = VANTREL_V850_TOOLCHAIN;
  return toolchain.empty() ? "" : toolchain + "/v850-elf-gdb";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  char dir_template[] = "/tmp/session_bench_XXXXXX";
  if (!mkdtemp(dir_template)) return 1;
  const fs::path dir = dir_template;
  const fs::path run = dir / "run";
  const std::string source = VANTREL_SOURCE_DIR;
  std::error_code error;
  fs::copy(source + "/run", run, fs::copy_options::recursive, error);
  if (!error)
    fs::copy_file(source + "/tests/fixtures/programs/large/large.elf", run / kProgram, error);
  if (error) {
    std::printf("cannot set up %s: %s\n", run.c_str(), error.message().c_str());
    return 1;
  }
  setenv("ZVNDRV_COM1", "sim", 1);

  const std::vector<Session> sessions = {
      {"start to prompt and EXIT", "EXIT\n", {"\n>EXIT"}},
      {"LS of the large program and EXIT",
       std::string("LS ") + kProgram + "\nEXIT\n",
       {std::string(">LS ") + kProgram, "\rComplete\n>EXIT"}},
  };
  const std::vector<std::string> console = {VANTREL_CONSOLE_PATH, "-XG"};
  std::vector<fs::path> inputs;
  for (size_t i = 0; i < sessions.size(); ++i) {
    inputs.push_back(dir / ("input" + std::to_string(i)));
    std::ofstream(inputs.back()) << sessions[i].input;
    const fs::path output = dir / "output";
    const double s = RunProcess(console, run, inputs[i], output.c_str());
    if (s < 0 || !CheckOutput(sessions[i], ReadFile(output))) {
      std::printf("%s: the session failed; no timing\n", sessions[i].name);
      fs::remove_all(dir, error);
      return 1;
    }
  }

  const std::string gdb = FindGdb(argc, argv);
  const bool have_gdb = !gdb.empty() && access(gdb.c_str(), X_OK) == 0;
  const std::vector<std::string> gdb_args = {gdb, "-nx", "-batch", "-readnow", kProgram};
  const fs::path no_input = "/dev/null";
  if (have_gdb && RunProcess(gdb_args, run, no_input, nullptr) < 0) {
    std::printf("gdb: failed to run %s\n", gdb.c_str());
    fs::remove_all(dir, error);
    return 1;
  }

  std::vector<double> best(sessions.size(), 1e9);
  double gdb_best = 1e9;
  bool failed = false;
  auto keep_best = [&failed](double* best_so_far, double seconds) {
    if (seconds < 0) failed = true;
    *best_so_far = std::min(*best_so_far, seconds);
  };
  for (int round = 0; round < rounds && !failed; ++round) {
    for (size_t i = 0; i < sessions.size(); ++i)
      keep_best(&best[i], RunProcess(console, run, inputs[i], nullptr));
    if (have_gdb) keep_best(&gdb_best, RunProcess(gdb_args, run, no_input, nullptr));
  }
  fs::remove_all(dir, error);
  if (failed) {
    std::printf("a timed run failed; no figures\n");
    return 1;
  }

  std::printf("%s: %.1f ms (goal: at most 100 ms), best of %d\n", sessions[0].name,
              best[0] * 1e3, rounds);
  std::printf("%s: %.1f ms, best of %d\n", sessions[1].name, best[1] * 1e3, rounds);
  if (!have_gdb) {
    std::printf("gdb: not found (%s); no ratio\n", gdb.c_str());
    return 0;
  }
  std::printf(
      "gdb -batch -readnow: %.1f ms; the session takes %.2f of GDB's time (goal: at most 0.5)\n",
      gdb_best * 1e3, best[1] / gdb_best);
  return 0;
}
