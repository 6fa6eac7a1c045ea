// Waiting on a descriptor against the driver's time-outs, which run on the installed host
// clock rather than on the system clock.
#pragma once
#include <cstdint>

namespace vdriver {

enum class WaitResult { kReady, kTimedOut, kFailed };

// Waits until `fd` reports one of `events` (or an error or hang-up, which the caller's next
// read or write turns into its result), or until `timeout_ms` have passed since `start_ms` on
// the installed clock. A clock that does not move while the thread waits (a virtual clock) is
// moved on by the time waited, so the time-out still comes.
// While it waits, the turn set by SetWaitTurn is called after every kDriverWaitTurnMs of the
// wait.
WaitResult WaitForDescriptor(int fd, short events, uint32_t start_ms, uint32_t timeout_ms);

// The turn a wait gives away (TvxSetWaitTurnCommonDriver); null for none.
void SetWaitTurn(void (*turn)());

}  // namespace vdriver
