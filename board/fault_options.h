// Fault settings of the board program's command line ("--fault NAME[=VALUE]"), so that a
// board served on a socket or a pseudo-terminal can misbehave like the in-process one.
//
//   sync-echo-try=N        echo only the Nth sync byte of a run (-1: never)
//   sync-other-byte=B      answer the other sync bytes with B
//   identity=W             report identity word W
//   wrong-checksum         '~' disagrees with the stored sum
//   drop-ack=C[:COUNT]     drop COUNT (1) acknowledgements of command C (0: any)
//   stall=C:AFTER:MS[:COUNT]  replies to C stop after AFTER bytes for MS ms (0: for good)
//   stray=C:B[:COUNT]      replies to C are preceded by the byte B
//   ignore-break           the target ignores the break signal
//
// A command C is a single printable character or a number; numbers are decimal or 0x hex.
#pragma once
#include <string>

#include "board/faults.h"

namespace vboard {

bool ParseFaultOption(const std::string& text, BoardFaults* faults, std::string* error);

}  // namespace vboard
