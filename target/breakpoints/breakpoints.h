// The user's software breakpoints: up to 15 addresses at which the target stops, each with a
// pass count (how many arrivals it takes to stop) and an optional command line that the engine
// runs at the stop, and the temporary breakpoint of the G command in the record after them.
//
// Each enabled breakpoint is set in the driver as a user breakpoint (kind 0), which writes the
// break instruction only while the target runs. The system-call entry has a breakpoint of its
// own (kind 128); a user breakpoint at the same address takes precedence in the link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "target/breakpoints/breakpoint_facade.h"

inline constexpr int kBreakpointRecords = 16;  // 15 user breakpoints and G's temporary one
inline constexpr int kMaxUserBreakpoints = 15;
inline constexpr size_t kSavedBreakpointTextSize = 2048;
inline constexpr size_t kBreakpointCommandSize = 1024;  // a command line and its NUL
inline constexpr int kMaxBreakpointNumbers = 16;        // numbers in one BE/BD/BC list
inline constexpr uint16_t kNoModule = 0xFFFF;

// `enabled` values.
inline constexpr uint8_t kBreakpointDisabled = 0;
inline constexpr uint8_t kBreakpointEnabled = 1;
inline constexpr uint8_t kBreakpointClearing = 2;  // marked by BC, deleted afterwards

#pragma pack(push, 1)
struct BreakpointRecord {
  uint32_t address;
  uint16_t module;  // kNoModule when the address starts no source line
  uint16_t line;
  uint16_t pass_count;  // 1 stops at the first arrival; higher counts go down per arrival
  uint8_t enabled;
  uint32_t command;          // handle of the command text (BreakpointCommandText), 0 none
  uint32_t source_position;  // file position of the line, recorded in source mode
};
#pragma pack(pop)
static_assert(sizeof(BreakpointRecord) == 19);

extern BreakpointRecord BreakpointTable[kBreakpointRecords];
extern uint16_t BreakpointCount;      // user breakpoints in the first records
extern uint16_t HitBreakpointNumber;  // 1-based number of the breakpoint of the last stop

// ---- Command texts ----

// The text of a command handle ("" for 0 or an unknown handle).
const char* BreakpointCommandText(uint32_t handle);
// Stores a command text; 0 when no room is left.
uint32_t StoreBreakpointCommand(const char* text);
void FreeBreakpointCommand(uint32_t handle);
// The saved BS text ("" when none).
const char* SavedBreakpointTextData();

// ---- The table ----

// Replaces a breakpoint at `address` with a new one (pass count >= 1). With `with_command` the
// rest of the command line at CommandCursor (after blanks) is its command. Engine error 14 when
// 15 exist, 45 when the command cannot be stored; a breakpoint the driver refuses is not added
// (CommandError is then set). Returns 0 added, 1 not added.
int AddBreakpoint(uint32_t address, uint16_t pass_count, int with_command);
// 0 removed, 1 none at that address.
int RemoveBreakpoint(uint32_t address);
// Drops record `index` (0-based); the later ones move down.
void DeleteBreakpointEntry(int index);
// Index of the first user breakpoint at `address`, or -1.
int FindBreakpoint(uint32_t address);
// Index of the first enabled user breakpoint at `address`, or -1.
int FindEnabledBreakpoint(uint32_t address);
// INIT: every user breakpoint forgotten (the driver's tables are cleared by the reconnect).
void ForgetAllBreakpoints();
// Every user breakpoint unplanted and removed (the Break window's "remove all").
void RemoveAllBreakpoints();

// After an optional comma: "*" gives 0; else the 1-based numbers separated by commas go to
// `list` (at most `capacity`) and their count is returned. -1 after engine error 13 (a number
// out of range, no number, or more than `capacity`).
int ParseBreakpointNumbers(int* list, int capacity);
// The same for any numbered list: the numbers go from 1 to `highest`.
int ParseNumberList(int* list, int capacity, uint32_t highest);

// Driver calls with a TvxAccessRecord {kind, 0, address}; the result goes through
// CheckTvxResult into CommandError. Return the driver's result.
int32_t PlantBreakpoint(uint32_t address);
int32_t UnplantBreakpoint(uint32_t address);
void PlantBreakpoints();  // every enabled record
void UnplantBreakpoints();
int32_t SetSyscallBreakpoint(uint32_t address);
int32_t RemoveSyscallBreakpoint(uint32_t address);

// The evaluation at a stop: from the last user breakpoint to the first, each enabled one at the
// PC counts: a pass count below 2 makes it the hit (HitBreakpointNumber); a higher count goes
// down by one (kept), and a stop request found meanwhile (CheckRunAbortKey) stops the run with
// no hit. 1 continue (some matched, none stopped the run), 0 stop.
int EvaluateBreakpointHit();
// Marks the command of the hit breakpoint as pending: the command loop then runs it once.
void MarkBreakpointCommandPending();
// The pending command text, once (null when none); and dropping it.
char* TakeBreakpointCommand();
void CancelBreakpointCommand();

// ---- Commands ----

void BreakpointCommand();      // BP
void BreakpointListCommand();  // BE, BD, BS, BL, BC (token 0xCD; the last letter decides)
// BC *: every breakpoint unplanted and forgotten, the Break window refreshed.
void ClearAllBreakpoints();
// BS: engine error 34 without breakpoints (unless quiet).
void SaveBreakpoints(int quiet);
// The saved text of the breakpoints as they are now (at most kSavedBreakpointTextSize - 1
// bytes of whole lines; `complete` false when some did not fit). Empty without breakpoints.
std::string BuildSavedBreakpointText(bool* complete);
std::string BreakpointListText();
// BL: engine error 34 when nothing is saved.
void RestoreBreakpoints();
// Runs `text` as the argument of BP (the Break window's and the plug-in's way in).
void RunBreakpointCommandLine(const char* text);
// Lists the breakpoints as BP without an argument does.
void ListBreakpoints();
// The Break window's, the code pane's and the plug-in's breakpoint operations. The Break
// window's lines are 1-based breakpoint numbers.
int WindowBreakpointCount();
// Enables or disables breakpoint `number`, planting or unplanting it: 0 done, nonzero when the
// driver refused it (the flag is kept).
int WindowToggleBreakpoint(int number);
// Unplants breakpoint `number` (planting the system-call entry again when it stood there) and
// deletes it.
void WindowDeleteBreakpoint(int number);
// A breakpoint at `address` with pass count 1, unless 15 exist already.
void WindowSetBreakpointAt(uint32_t address);
// Installs BP and the 0xCD family in the interpreter's table.
void InstallBreakpointCommands();

// ---- Formatting ----

// Mode 0: the label as stored, or "file:line", or nothing, padded and cut to 15 characters.
// Modes 1 and 2: the label, ".file:line", ".function+lines", "function+0xoffset" or "0x%lx";
// mode 2 adds " (%lx)" after all but the last form. Returns `buffer`.
char* FormatAddressSymbol(char* buffer, size_t size, uint32_t address, int mode);

// Every breakpoint word back to its start (tests, a new engine).
void ResetBreakpoints();
