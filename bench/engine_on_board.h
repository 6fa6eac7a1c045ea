// What the built-in board benchmarks share: a scratch working directory holding the run
// set-up's board configuration file, the built-in board on COM1 and the real clock, as
// ./scripts/run.sh starts the program; and the engine under the headless window side.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/recording_host.h"

namespace vbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class RunDirectory {
 public:
  RunDirectory() {
    char name[] = "/tmp/vantrel_bench_XXXXXX";
    if (!mkdtemp(name)) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = name;
    std::filesystem::copy_file(std::string(VANTREL_SOURCE_DIR) + "/run/ZVNZ850UZO1C.CFG",
                               path_ / "ZVNZ850UZO1C.CFG");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    setenv("ZVNDRV_COM1", "sim", 1);
  }
  ~RunDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Starts the engine connected to the board; false (with a message) when it did not reach its
// prompt.
inline bool StartEngine(RecordingHost* host) {
  HeadlessHost::StartOptions options;
  options.open_target = true;
  host->Start(options);
  if (!host->AtCommandLine()) {
    std::fprintf(stderr, "the engine did not reach its prompt\n");
    return false;
  }
  return true;
}

}  // namespace vbench
