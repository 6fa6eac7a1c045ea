// Target system calls: the entry point and its breakpoint, serving a stop there (console and
// file requests), and the SYSC command.
#include "target/syscall/system_call.h"

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/gui_request.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/driver_api.h"
#include "target/run/run_control.h"
#include "target/run/run_registers.h"
#include "target/syscall/syscall_memory.h"
#include "target/state/target_state.h"

uint32_t SyscallEntryPoint = 0;

namespace {

void PutConsoleByte(uint8_t c) {
  ConsolePutChar(c);
  if (c == '\r') ConsolePutChar('\n');
}

// Put string: the bytes up to the NUL, at most kSyscallStringLimit of them; a byte that cannot
// be read ends the text.
void PutTargetString(uint32_t address) {
  for (uint32_t i = 0; i < kSyscallStringLimit; ++i) {
    uint8_t c = 0;
    if (!ReadTargetByteChecked(address + i, &c) || c == 0) return;
    PutConsoleByte(c);
  }
}

// Get character: a key typed meanwhile, without waiting. An ESC is left to the run control.
uint32_t GetTypedKey() {
  uint8_t c = EngineActive ? PeekKey() : 0;
  if (c == kEsc) {
    StopRequest = 1;
    return 0;
  }
  return c;
}

void ServeRequest(uint32_t request, uint32_t argument) {
  switch (request) {
    case kSyscallPutChar: ConsolePutChar(static_cast<uint8_t>(argument)); break;
    case kSyscallGetChar: SetRunRegister(kRunRowR2, GetTypedKey()); break;
    case kSyscallPutString: PutTargetString(argument); break;
    case kSyscallCreate:
    case kSyscallOpen:
    case kSyscallClose:
    case kSyscallRead:
    case kSyscallWrite:
    case kSyscallSeek:
      SetRunRegister(kRunRowR2, static_cast<uint32_t>(TargetFileService(request, argument)));
      break;
    default: break;  // codes 9 to 255 do nothing
  }
}

// The entry in the driver: set, or removed (a user breakpoint at the address then gets its own
// break instruction back).
bool SetEntryBreakpoint(uint32_t address) {
  int16_t saved = CommandError;
  CommandError = 0;
  SetSyscallBreakpoint(address);
  bool worked = CommandError == 0;
  CommandError = worked ? saved : CommandError;
  return worked;
}

void RemoveEntry() {
  if (SyscallEntryPoint == 0) return;
  uint32_t address = SyscallEntryPoint;
  RemoveSyscallBreakpoint(address);
  if (FindEnabledBreakpoint(address) >= 0) {
    UnplantBreakpoint(address);
    PlantBreakpoint(address);
  }
  SyscallEntryPoint = 0;
}

// SYSC's report: the state, and the entry when one is set.
void ShowSyscallState() {
  ConsolePrintf("\nSYSTEM CALL = %s", SyscallEntryPoint ? "ON" : "OFF");
  if (SyscallEntryPoint) ConsolePrintf(" Entry Point=%08lx", SyscallEntryPoint);
}

// True when the first half-word at `address` reads as 0 (the no-operation instruction).
bool EntryBeginsWithNop(uint32_t address, bool* readable) {
  uint8_t bytes[2];
  *readable = ReadTargetChecked(address, bytes, sizeof bytes);
  return *readable && bytes[0] == 0 && bytes[1] == 0;
}

}  // namespace

int SystemCallService() {
  if (SyscallEntryPoint == 0) return 0;
  const uint32_t r1 = RunRegister(kRunRowR1);
  if ((r1 & kSyscallRequestMask) != kSyscallRequestTag) return 0;
  if (RunRegister(kRunRowPc) != SyscallEntryPoint) return 0;
  // A single step that ends on the entry stops there, unserved.
  if (TargetRunMode == kRunModeStep) return 0;
  ServeRequest(r1 & 0xFF, RunRegister(kRunRowR2));
  if (FindEnabledBreakpoint(SyscallEntryPoint) >= 0) {
    // The user's own breakpoint on the entry: the target stays stopped there.
    CheckTvxResult(TvxBreak(TvxHandle));
    return 0;
  }
  return 1;
}

void UpdateSyscallEntryAfterLoad(bool has_symbol, uint32_t address) {
  if (has_symbol && address == SyscallEntryPoint) return;
  RemoveEntry();
  TargetRunMode = kRunModeIdle;
  if (!has_symbol) return;
  bool readable = false;
  if (!EntryBeginsWithNop(address, &readable)) return;
  if (SetEntryBreakpoint(address)) SyscallEntryPoint = address;
}

void ClearSyscallEntryPoint() { SyscallEntryPoint = 0; }

int CheckSyscallEntryBeforeRun() {
  if (SyscallEntryPoint == 0) return 0;
  bool readable = false;
  if (EntryBeginsWithNop(SyscallEntryPoint, &readable) || !readable) return 0;
  // Another program is in memory: its code at that address is no entry routine. The user is
  // told, with SYSC's own text for such an address, since the program loses its console and
  // files from now on.
  RemoveEntry();
  PrintMessage(kErrorBadAddress);
  ShowSyscallState();
  return 1;
}

void SwitchSyscallEntryOff() {
  RemoveEntry();
  TargetRunMode = kRunModeIdle;
}

void SyscallCommand() {
  AbortWhileRunning();
  SkipBlanks();
  if (*CommandCursor == '\0') {
    ShowSyscallState();
    return;
  }
  const char* start = CommandCursor;
  if (MatchKeyword("OFF") == 0) {
    SkipBlanks();
    if (*CommandCursor == '\0') {
      SwitchSyscallEntryOff();
      return;
    }
    CommandCursor = start;
  }
  uint32_t address = ParseAddressArg();
  SkipBlanks();
  if (CommandError || *CommandCursor != '\0') AbortWithError(kErrorBadAddress);
  bool readable = false;
  if (!EntryBeginsWithNop(address, &readable)) AbortWithError(kErrorBadAddress);
  if (address == SyscallEntryPoint) return;
  RemoveEntry();
  if (!SetEntryBreakpoint(address)) AbortWithError(kErrorBadAddress);
  SyscallEntryPoint = address;
}

void InstallSyscallCommands() { SetCommandHandler(0xE7, SyscallCommand); }

void ResetSystemCalls() {
  SyscallEntryPoint = 0;
  CloseTargetFiles();
  SetSyscallFileDirectory("");
}
