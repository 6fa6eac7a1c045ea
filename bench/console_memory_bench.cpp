// The console program's memory over a long piped session: the program keeps nothing of what it
// printed, so its peak resident size after 100,000 commands stays within a few MB of the size
// after 1,000 (the goal: at most 4 MB more). Each session is the program started as a process
// the way ./scripts/run.sh starts it (in a copy of the run set-up, on the built-in board, -XG)
// with its commands piped in and its output thrown away; the figure is the peak resident size
// the system reports for the process at its end.
//
// Usage: console_memory_bench [commands of the long session, 100000 by default] [program]
// The console program is the one built beside this benchmark (VANTREL_CONSOLE_PATH) unless
// another one is named (an earlier build, for a comparison).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr long kShortSession = 1000;
constexpr double kGoalMb = 4.0;

// Runs the console program in `directory` with `input` on its standard input; its peak resident
// size in KB, or -1 when it could not start or did not end with exit code 0.
long PeakResidentKb(std::string program, const fs::path& directory, const fs::path& input) {
  std::string option = "-XG";
  char* argv[] = {program.data(), option.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The working directory is the child's own (posix_spawn has no portable way to set it).
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long long_session = argc > 1 ? std::max(kShortSession, std::atol(argv[1])) : 100000;
  const std::string program = argc > 2 ? argv[2] : VANTREL_CONSOLE_PATH;
  char dir_template[] = "/tmp/console_memory_bench_XXXXXX";
  if (!mkdtemp(dir_template)) return 1;
  const fs::path dir = dir_template;
  const fs::path run = dir / "run";
  std::error_code error;
  fs::copy(std::string(VANTREL_SOURCE_DIR) + "/run", run, fs::copy_options::recursive, error);
  if (error) {
    std::printf("cannot set up %s: %s\n", run.c_str(), error.message().c_str());
    return 1;
  }
  setenv("ZVNDRV_COM1", "sim", 1);

  // The register display (several lines each) and a dump of a line of memory.
  const std::vector<std::pair<const char*, const char*>> commands = {{"R", "R\n"},
                                                                     {"D", "D 400000,40000F\n"}};
  bool failed = false;
  for (const auto& [name, line] : commands) {
    long peak[2] = {0, 0};
    const long counts[2] = {kShortSession, long_session};
    for (int i = 0; i < 2; ++i) {
      const fs::path input = dir / "input";
      {
        std::ofstream out(input);
        for (long n = 0; n < counts[i]; ++n) out << line;
        out << "EXIT\n";
      }
      peak[i] = PeakResidentKb(program, run, input);
      if (peak[i] < 0) {
        std::printf("%s x %ld: the session failed\n", name, counts[i]);
        failed = true;
      }
    }
    if (peak[0] < 0 || peak[1] < 0) continue;
    const double growth = (peak[1] - peak[0]) / 1024.0;
    std::printf("%s: %.1f MB after %ld commands, %.1f MB after %ld: %+.1f MB (goal: at most %.0f)\n",
                name, peak[0] / 1024.0, counts[0], peak[1] / 1024.0, counts[1], growth, kGoalMb);
    if (growth > kGoalMb) failed = true;
  }
  fs::remove_all(dir, error);
  return failed ? 1 : 0;
}
