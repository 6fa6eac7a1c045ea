// Descriptor waits on the host clock.
#include "platform/driver/fd_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/driver/common_driver.h"

namespace vdriver {
namespace {
// Longest single wait, so that a clock that does not run by itself is moved on in small steps
// (and the wait's turns come on time).
constexpr uint32_t kWaitStepMs = 20;

void (*g_wait_turn)() = nullptr;
}  // namespace

void SetWaitTurn(void (*turn)()) { g_wait_turn = turn; }

WaitResult WaitForDescriptor(int fd, short events, uint32_t start_ms, uint32_t timeout_ms) {
  vplatform::Clock& clock = vplatform::CurrentClock();
  uint32_t last_turn = clock.NowMs();
  for (;;) {
    uint32_t now = clock.NowMs();
    if (g_wait_turn && now - last_turn >= kDriverWaitTurnMs) {
      g_wait_turn();
      last_turn = now = clock.NowMs();
    }
    uint32_t elapsed = now - start_ms;
    uint32_t step = elapsed >= timeout_ms ? 0 : std::min(timeout_ms - elapsed, kWaitStepMs);
    pollfd p{fd, events, 0};
    int ready = poll(&p, 1, static_cast<int>(step));
    if (ready > 0) return WaitResult::kReady;
    if (ready < 0 && errno != EINTR) return WaitResult::kFailed;
    if (elapsed >= timeout_ms) return WaitResult::kTimedOut;
    if (ready == 0 && clock.NowMs() == now) clock.SleepMs(step);
  }
}

}  // namespace vdriver
