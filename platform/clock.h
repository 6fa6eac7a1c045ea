// Host clock behind the engine's time services.
//
// Engine and link code never read the system clock directly: they ask the installed Clock, so
// that tests can install a VirtualClock and the link's fixed waits (500 ms sync tries and the
// like) cost no real time. Milliseconds are a 32-bit counter that wraps, like the system tick
// counter of the original platform.
#pragma once
#include <cstdint>

namespace vplatform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a free-running 32-bit tick counter (wraps after about 49 days).
  virtual uint32_t NowMs() = 0;
  // Sleeps (or, for a virtual clock, advances) by `ms`.
  virtual void SleepMs(uint32_t ms) = 0;
  // Milliseconds since local midnight, for time stamps.
  virtual uint32_t MsSinceMidnight() = 0;
};

// The real clock: CLOCK_MONOTONIC for ticks, local time for the time of day.
class RealClock final : public Clock {
 public:
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  uint32_t MsSinceMidnight() override;
};

// A clock that moves only when told to: SleepMs advances it, as does Advance.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t start_ms = 1000, uint32_t time_of_day_ms = 0)
      : now_(start_ms), time_of_day_(time_of_day_ms) {}
  uint32_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override {
    slept_ += ms;
    Advance(ms);
  }
  uint32_t MsSinceMidnight() override { return time_of_day_; }
  void Advance(uint32_t ms) {
    now_ += ms;
    time_of_day_ = static_cast<uint32_t>((uint64_t{time_of_day_} + ms) % 86400000u);
  }
  void SetNow(uint32_t ms) { now_ = ms; }
  void SetTimeOfDay(uint32_t ms) { time_of_day_ = ms % 86400000u; }
  uint64_t total_slept() const { return slept_; }

 private:
  uint32_t now_;
  uint32_t time_of_day_;
  uint64_t slept_ = 0;
};

// The installed clock (the real one unless a test installed another).
Clock& CurrentClock();
// Installs `clock` (not owned); nullptr restores the real clock.
void InstallClock(Clock* clock);

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock* clock) : previous_(&CurrentClock()) { InstallClock(clock); }
  ~ScopedClock() { InstallClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace vplatform
