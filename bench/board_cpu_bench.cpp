// Benchmark of the board's CPU: instructions per second on the fixture program bench.elf (CRC,
// sieve, sort, matrix product), run to its closing TRAP several times. When GDB's v850
// simulator (v850-elf-run) is on PATH or in the toolchain the build was configured with
// (VANTREL_V850_TOOLCHAIN), it runs the same program too, and the ratio of the two speeds is
// printed (the goal is at least 3).
//
//   board_cpu_bench [program.elf] [repetitions]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"
#include "tests/board/cpu/fixture_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs the program once from its entry to its closing TRAP; the instructions executed.
uint64_t RunOnce(vboard::V850Cpu& cpu, uint32_t entry) {
  cpu.Reset(entry);
  uint64_t executed = 0;
  for (;;) {
    const vboard::RunResult result = cpu.Run(uint64_t{1} << 40);
    executed += result.executed;
    if (result.event != vboard::CpuEvent::kNone) break;
  }
  return executed;
}

std::string FindSimulator() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  const std::string toolchain = VANTREL_V850_TOOLCHAIN;
  if (!toolchain.empty()) dirs += ":" + toolchain;
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/v850-elf-run";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Wall time of one run of the simulator on the program, or a negative value if it failed.
double TimeSimulator(const std::string& simulator, const std::string& program) {
  char* argv[] = {const_cast<char*>(simulator.c_str()), const_cast<char*>(program.c_str()),
                  nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, simulator.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : vboard_test::FixtureDirectory() + "/bench.elf";
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

  vboard::BoardMemory memory;
  vboard::V850Cpu cpu(memory);
  vboard_test::LoadedElf elf;
  std::string error;
  if (!vboard_test::LoadElf(program, memory, &elf, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The program only rewrites its own data from scratch, so repeated runs are the same run.
  const uint64_t per_run = RunOnce(cpu, elf.entry);
  double best = 1e30;
  for (int i = 0; i < repetitions; ++i) {
    const Clock::time_point start = Clock::now();
    const uint64_t executed = RunOnce(cpu, elf.entry);
    best = std::min(best, Seconds(Clock::now() - start));
    if (executed != per_run) {
      std::fprintf(stderr, "runs differ: %llu and %llu instructions\n",
                   static_cast<unsigned long long>(per_run),
                   static_cast<unsigned long long>(executed));
      return 1;
    }
  }
  const double cpu_ips = static_cast<double>(per_run) / best;
  std::printf("program            %s\n", program.c_str());
  std::printf("instructions/run   %llu\n", static_cast<unsigned long long>(per_run));
  std::printf("board CPU          %.3f s/run, %.1f million instructions/s (best of %d)\n", best,
              cpu_ips / 1e6, repetitions);

  const std::string simulator = FindSimulator();
  if (simulator.empty()) {
    std::printf("v850-elf-run       not found; no comparison\n");
    return 0;
  }
  double sim_best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const double t = TimeSimulator(simulator, program);
    if (t < 0) {
      std::fprintf(stderr, "%s failed on %s\n", simulator.c_str(), program.c_str());
      return 1;
    }
    sim_best = std::min(sim_best, t);
  }
  const double sim_ips = static_cast<double>(per_run) / sim_best;
  std::printf(
      "v850-elf-run       %.3f s/run, %.1f million instructions/s (best of 3, with start-up)\n",
      sim_best, sim_ips / 1e6);
  std::printf("speed ratio        %.1fx (goal: at least 3x)\n", cpu_ips / sim_ips);
  return 0;
}
