// The breakpoint table: records, their command texts, setting and removing them in the driver,
// the system-call breakpoint, and the evaluation of the pass counts at a stop.
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/driver_api.h"
#include "target/run/run_control.h"
#include "target/run/run_registers.h"
#include "target/syscall/system_call.h"

// Keeps the user breakpoints packed at the front of one table and mirrors the enabled ones into
// the driver. Command texts sit in a separate slot pool and are reached from a record by handle,
// so whoever drops a record must free its handle first. Adding plants the address before the count
// goes up, and removing unplants it before the record disappears. At a stop, the evaluation counts
// arrivals at the PC, picks the hit and copies its command aside for the command loop to take
// once. Driver failures travel through CommandError, which adding a breakpoint relies on to detect
// a refusal.
BreakpointRecord BreakpointTable[kBreakpointRecords] = {};
uint16_t BreakpointCount = 0;
uint16_t HitBreakpointNumber = 0;
uint32_t SavedBreakpointText = 0;

namespace {

// Command texts live in slots of their own; a handle is the slot number + 1. There is one slot
// per record, and one more for a record being replaced while its successor is stored.
constexpr int kCommandSlots = kBreakpointRecords + 1;
struct CommandSlot {
  bool used;
  char text[kBreakpointCommandSize];
};
CommandSlot g_commands[kCommandSlots];

// The command of the breakpoint hit last waits for the command loop.
bool g_command_pending = false;
// A copy rather than a handle, so the text survives deletion of the breakpoint and reuse of its
// slot before the command loop takes it.
char g_pending_command[kBreakpointCommandSize];

TvxAccessRecord BreakRecord(uint16_t kind, uint32_t address) { return {kind, 0, address}; }

int32_t SetDriverBreak(uint16_t kind, uint32_t address) {
  TvxAccessRecord record = BreakRecord(kind, address);
  return CheckTvxResult(TvxSetBreakpoint(TvxHandle, &record));
}

int32_t RemoveDriverBreak(uint16_t kind, uint32_t address) {
  TvxAccessRecord record = BreakRecord(kind, address);
  return CheckTvxResult(TvxRemoveBreakPoint(TvxHandle, &record));
}

}  // namespace

// ---- Command texts ----

const char* BreakpointCommandText(uint32_t handle) {
  // Handles 1 to 17 map to slots 0 to 16; the zero test also keeps `handle - 1` from wrapping
  // around.
  if (handle == 0 || handle > kCommandSlots || !g_commands[handle - 1].used) return "";
  return g_commands[handle - 1].text;
}

uint32_t StoreBreakpointCommand(const char* text) {
  // An overlong text is refused, not cut: 1023 characters fit with the NUL, 1024 return 0.
  if (std::strlen(text) >= kBreakpointCommandSize) return 0;
  for (int i = 0; i < kCommandSlots; ++i) {
    if (g_commands[i].used) continue;
    g_commands[i].used = true;
    CopyText(g_commands[i].text, sizeof g_commands[i].text, text);
    return static_cast<uint32_t>(i + 1);
  }
  return 0;
}

void FreeBreakpointCommand(uint32_t handle) {
  if (handle == 0 || handle > kCommandSlots) return;
  g_commands[handle - 1].used = false;
  g_commands[handle - 1].text[0] = '\0';
}

// ---- Driver ----

int32_t PlantBreakpoint(uint32_t address) { return SetDriverBreak(0, address); }
int32_t UnplantBreakpoint(uint32_t address) { return RemoveDriverBreak(0, address); }

int32_t SetSyscallBreakpoint(uint32_t address) {
  return SetDriverBreak(kTvxSyscallBreakKind, address);
}

int32_t RemoveSyscallBreakpoint(uint32_t address) {
  return RemoveDriverBreak(kTvxSyscallBreakKind, address);
}

void PlantBreakpoints() {
  for (int i = 0; i < BreakpointCount; ++i) {
    // Only bit 0 means planted, so a record marked kBreakpointClearing (2) is skipped like a
    // disabled one.
    if (BreakpointTable[i].enabled & 1) PlantBreakpoint(BreakpointTable[i].address);
  }
}

void UnplantBreakpoints() {
  for (int i = 0; i < BreakpointCount; ++i) {
    if (BreakpointTable[i].enabled & 1) UnplantBreakpoint(BreakpointTable[i].address);
  }
}

// ---- The table ----

int FindBreakpoint(uint32_t address) {
  for (int i = 0; i < BreakpointCount; ++i) {
    if (BreakpointTable[i].address == address) return i;
  }
  return -1;
}

int FindEnabledBreakpoint(uint32_t address) {
  for (int i = 0; i < BreakpointCount; ++i) {
    if (BreakpointTable[i].address == address && (BreakpointTable[i].enabled & 1)) return i;
  }
  return -1;
}

void DeleteBreakpointEntry(int index) {
  if (index < 0 || index >= BreakpointCount) return;
  FreeBreakpointCommand(BreakpointTable[index].command);
  // The shift runs through the whole table, not just up to BreakpointCount, so the temporary
  // record behind the user breakpoints moves along. With three breakpoints and the temporary one
  // at index 3, deleting index 1 leaves it at index 2, again right after the last.
  for (int i = index; i + 1 < kBreakpointRecords; ++i) BreakpointTable[i] = BreakpointTable[i + 1];
  BreakpointTable[kBreakpointRecords - 1] = {};
  --BreakpointCount;
  // The hit number is 1-based and must follow the shift: with hit 3, deleting index 0 makes it 2,
  // deleting index 2 clears it, and deleting index 3 leaves it alone.
  if (HitBreakpointNumber == index + 1) {
    HitBreakpointNumber = 0;
  } else if (HitBreakpointNumber > index + 1) {
    --HitBreakpointNumber;
  }
}

int RemoveBreakpoint(uint32_t address) {
  int index = FindBreakpoint(address);
  if (index < 0) return 1;
  BreakpointRecord& record = BreakpointTable[index];
  if (record.enabled & 1) {
    UnplantBreakpoint(address);
    record.enabled = kBreakpointDisabled;
    // The user breakpoint took the place of the system-call one at this address, so that one is
    // set again once the user's is gone.
    if (SyscallEntryPoint != 0 && address == SyscallEntryPoint) SetSyscallBreakpoint(address);
  }
  DeleteBreakpointEntry(index);
  return 0;
}

int AddBreakpoint(uint32_t address, uint16_t pass_count, int with_command) {
  // Going first, this frees a record and a command slot, so replacing a breakpoint works even when
  // 15 exist.
  RemoveBreakpoint(address);
  if (BreakpointCount >= kMaxUserBreakpoints) {
    PrintErrorMessage(kErrorTooManyBreakpoints);
    return 1;
  }
  uint32_t command = 0;
  if (with_command) {
    const char* text = SkipBlanksIn(CommandCursor);
    if (*text) {
      command = StoreBreakpointCommand(text);
      if (command == 0) {
        PrintErrorMessage(kErrorTableFull);
        return 1;
      }
    }
    // The command takes the whole rest of the line, so the cursor moves to its end and nothing
    // after it is parsed as further arguments.
    CommandCursor = text + std::strlen(text);
  }
  int index = BreakpointCount;
  BreakpointTable[index] = {address, kNoModule, 0, pass_count, kBreakpointEnabled, command, 0};
  // The error word is cleared so that a nonzero value after planting can only come from this call.
  // The earlier value returns on success; on a refusal the driver's error stays for the caller.
  int16_t saved_error = CommandError;
  CommandError = 0;
  PlantBreakpoint(address);
  if (CommandError) {
    // The driver refused it (a second entry at the address, a full table): not added.
    FreeBreakpointCommand(command);
    BreakpointTable[index] = {};
    return 1;
  }
  CommandError = saved_error;
  ++BreakpointCount;
  uint16_t module = kNoModule;
  const char* file = nullptr;
  uint16_t line = 0;
  if (Symbols.SourceLineAt(address, &module, &file, &line)) {
    BreakpointTable[index].module = module;
    BreakpointTable[index].line = line;
    if (CodePane.SourceModeActive())
      BreakpointTable[index].source_position = Symbols.SourcePositionAt(address);
  }
  return 0;
}

// Makes no driver calls, so anything still planted must be unplanted beforehand or be cleared by
// other means. All 16 records are wiped, including the temporary one.
void ForgetAllBreakpoints() {
  for (int i = 0; i < BreakpointCount; ++i) FreeBreakpointCommand(BreakpointTable[i].command);
  for (BreakpointRecord& record : BreakpointTable) record = {};
  BreakpointCount = 0;
  HitBreakpointNumber = 0;
  g_command_pending = false;
}

void RemoveAllBreakpoints() {
  bool at_entry = false;
  for (int i = 0; i < BreakpointCount; ++i) {
    if (!(BreakpointTable[i].enabled & 1)) continue;
    UnplantBreakpoint(BreakpointTable[i].address);
    if (SyscallEntryPoint != 0 && BreakpointTable[i].address == SyscallEntryPoint) at_entry = true;
  }
  // Done after the loop, when the user breakpoint at the entry has been unplanted.
  if (at_entry) SetSyscallBreakpoint(SyscallEntryPoint);
  ForgetAllBreakpoints();
}

int ParseBreakpointNumbers(int* list, int capacity) {
  return ParseNumberList(list, capacity, BreakpointCount);
}

// With `highest` 3, ",2, 3" stores 2 and 3 and returns 2, while "1,4" stores 1 and then fails with
// -1, so the list is meaningful only when the result is positive. Duplicates are kept. "2 3" fails
// because only a comma may separate numbers.
int ParseNumberList(int* list, int capacity, uint32_t highest) {
  SkipBlanks();
  if (*CommandCursor == ',') ++CommandCursor;
  SkipBlanks();
  if (*CommandCursor == '*') {
    ++CommandCursor;
    return 0;
  }
  int count = 0;
  for (;;) {
    uint32_t number = ParseDecimalArg();
    if (CommandError || number < 1 || number > highest || count >= capacity) break;
    list[count++] = static_cast<int>(number);
    SkipBlanks();
    if (*CommandCursor == '\0') return count;
    if (*CommandCursor != ',') break;
    ++CommandCursor;
  }
  CommandError = 0;
  PrintErrorMessage(kErrorNoSuchSetting);
  return -1;
}

// ---- Stops ----

int EvaluateBreakpointHit() {
  const uint32_t pc = RunRegister(kRunRowPc);
  HitBreakpointNumber = 0;
  bool matched = false;
  for (int i = BreakpointCount - 1; i >= 0; --i) {
    BreakpointRecord& record = BreakpointTable[i];
    if (!(record.enabled & 1) || record.address != pc) continue;
    matched = true;
    // A pass count of 3 goes to 2 and then 1 on the first two arrivals and stops on the third. It
    // then stays at 1, so every later arrival stops too.
    if (record.pass_count < 2) {
      HitBreakpointNumber = static_cast<uint16_t>(i + 1);
      MarkBreakpointCommandPending();
      return 0;
    }
    --record.pass_count;
    if (CheckRunAbortKey()) {
      HitBreakpointNumber = 0;
      return 0;
    }
  }
  // Without a match the stop has some other cause, and 0 lets it stand.
  return matched ? 1 : 0;
}

void MarkBreakpointCommandPending() {
  // Cleared first, so a hit without a command cannot leave an older one waiting.
  g_command_pending = false;
  if (HitBreakpointNumber < 1 || HitBreakpointNumber > BreakpointCount) return;
  const char* text = BreakpointCommandText(BreakpointTable[HitBreakpointNumber - 1].command);
  if (!text[0]) return;
  CopyText(g_pending_command, sizeof g_pending_command, text);
  g_command_pending = true;
}

// The pointer leads into the shared buffer, which the next marked command overwrites.
char* TakeBreakpointCommand() {
  if (!g_command_pending) return nullptr;
  g_command_pending = false;
  return g_pending_command;
}

void CancelBreakpointCommand() { g_command_pending = false; }

void ResetBreakpoints() {
  ForgetAllBreakpoints();
  // Also clears slots that no counted record refers to.
  for (CommandSlot& slot : g_commands) slot = {};
  SavedBreakpointText = 0;
}
