// Real and installable clocks.
#include "platform/clock.h"

#include <ctime>

namespace vplatform {

// Reads system time through RealClock and hands out the clock that InstallClock set last, starting
// with the real one.
uint32_t RealClock::NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void RealClock::SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the remaining time back into ts, so the loop sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

uint32_t RealClock::MsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // Local time 01:02:03.004 gives (62 * 60 + 3) * 1000 + 4 = 3723004.
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                               ts.tv_nsec / 1000000L);
}

namespace {
RealClock g_real_clock;
Clock* g_clock = &g_real_clock;
}  // namespace

Clock& CurrentClock() { return *g_clock; }

void InstallClock(Clock* clock) { g_clock = clock ? clock : &g_real_clock; }

}  // namespace vplatform
