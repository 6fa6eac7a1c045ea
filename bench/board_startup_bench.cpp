// Start-up time on the built-in board: from the program's start (the connection to the board,
// both connects of TvxOpen and the engine's TvxInit, the engine's own start) to its first
// prompt, as ./scripts/run.sh starts it, on the real clock.
//
//   board_startup_bench [starts]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/engine_on_board.h"
#include "engine/coroutine.h"

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  vbench::RunDirectory directory;
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    const vbench::Clock::time_point begin = vbench::Clock::now();
    RecordingHost host;
    if (!vbench::StartEngine(&host)) return 1;
    times.push_back(vbench::Seconds(vbench::Clock::now() - begin));
    host.ShutDown();
    DestroyEngineCoroutine();
  }
  std::sort(times.begin(), times.end());
  std::printf("start to prompt    %.1f ms median, %.1f ms best, %.1f ms worst (%d starts)\n",
              1e3 * times[times.size() / 2], 1e3 * times.front(), 1e3 * times.back(), starts);
  return 0;
}
