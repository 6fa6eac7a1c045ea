// Speed of a background run on the built-in board: the engine starts a counting loop with G and
// then waits at its prompt as the console does (a heartbeat tick every 55 ms, no key typed), for
// a few seconds of real time; ESC stops the run and the loop's count gives the instructions the
// target executed meanwhile.
//
//   background_run_bench [seconds]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/engine_on_board.h"
#include "engine/coroutine.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

namespace {

constexpr int kHeartbeatMs = 55;  // as vantrel-console
constexpr int kInstructionsPerCount = 2;

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
  vbench::RunDirectory directory;
  RecordingHost host;
  if (!vbench::StartEngine(&host)) return 1;
  // 1: add 1, r10; br 1b
  host.TypeText("EW 100000 5241,FDF5\n");
  host.TypeText("_PC=100000\n");
  host.TypeText("_R10=0\n");
  host.TypeText("G\n");
  if (TargetRunState != 1) {
    std::fprintf(stderr, "the go did not leave the target running: %s\n",
                 host.TakeOutput().c_str());
    return 1;
  }
  const vbench::Clock::time_point begin = vbench::Clock::now();
  while (vbench::Seconds(vbench::Clock::now() - begin) < seconds) {
    usleep(kHeartbeatMs * 1000);
    host.Tick();
  }
  host.Type(27);
  for (int i = 0; i < 1000 && TargetRunState != 0; ++i) {
    usleep(1000);
    host.Tick();
  }
  const double elapsed = vbench::Seconds(vbench::Clock::now() - begin);
  if (TargetRunState != 0) {
    std::fprintf(stderr, "ESC did not stop the run\n");
    return 1;
  }
  const double instructions = static_cast<double>(RegisterValues[10]) * kInstructionsPerCount;
  std::printf("background run     %.1f million instructions/s (%.0f million in %.2f s)\n",
              instructions / elapsed / 1e6, instructions / 1e6, elapsed);
  host.ShutDown();
  DestroyEngineCoroutine();
  return 0;
}
