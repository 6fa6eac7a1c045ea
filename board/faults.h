// Ways the simulated board can be told to misbehave, so that tests reach the link's failure
// paths: a monitor that answers the sync late or never, reports another board kind or a bad ROM,
// loses an acknowledgement, stalls in the middle of a reply, sends a stray byte, or runs a
// target that ignores the break signal.
//
// Every setting is off by default. Counted faults (acknowledgement, stall, stray byte) fire as
// many times as their count says and then switch themselves off.
#pragma once
#include <cstdint>

namespace vboard {

// The identity word a healthy monitor reports.
inline constexpr uint32_t kMonitorIdentity = 0x0850E200;

struct BoardFaults {
  // Sync echo: 0 echoes every sync byte; N > 0 echoes only the Nth sync byte of a run of sync
  // bytes (a run ends at any other byte); -1 never echoes.
  int sync_echo_try = 0;
  // When 0 to 255: a sync byte that is not echoed is answered with this byte instead.
  int sync_other_byte = -1;

  // Identity word reported by '|'.
  uint32_t identity = kMonitorIdentity;
  // '~' answers a sum that differs from the stored one.
  bool wrong_checksum = false;

  // Drops the next `drop_ack_count` acknowledgements of command `drop_ack_command`
  // (0: of any command).
  uint8_t drop_ack_command = 0;
  int drop_ack_count = 0;

  // The next `stall_count` replies to command `stall_command` (0: any command) stop after
  // `stall_after_bytes` bytes; the rest follows `stall_ms` ms later, or never when 0.
  uint8_t stall_command = 0;
  uint32_t stall_after_bytes = 0;
  uint32_t stall_ms = 0;
  int stall_count = 0;

  // The next `stray_count` replies to command `stray_command` (0: any command) are preceded by
  // the byte `stray_value`.
  uint8_t stray_command = 0;
  uint8_t stray_value = 0;
  int stray_count = 0;

  // The running target does not stop at the break signal.
  bool ignore_break = false;
};

}  // namespace vboard
