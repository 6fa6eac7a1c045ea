// The target environment: connection, re-initialisation, reset, the memory map listing and the
// monitor pass-through.
#include "target/access/target_environment.h"

#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "symbols/storage/symbol_database.h"
#include "target/access/config_file.h"
#include "target/access/port_options.h"
#include "target/access/target_access.h"
#include "target/disasm/disasm_listing.h"
#include "target/link/driver_api.h"
#include "target/link/link_log.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/memory_commands.h"
#include "target/registers/register_commands.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/registers/register_engine.h"

// Opens, restarts and closes the connection to the target through one driver handle, TvxHandle,
// and builds the INIT, RESET, MAP and NC commands on it. OpenTarget creates the handle;
// InitTargetEnvironment, ShowMonitorIdentity and CloseTarget return at once while it is 0.
// InitTargetEnvironment restarts the link, reads the configuration file and only then sets PC and
// SP from it. Text for the monitor shares one buffer with its reply, so each exchange overwrites
// the request.
char MonitorIdText[kMonitorIdTextSize] = {};
char MonitorCommandBuffer[kMonitorCommandBufferSize] = {};

namespace {

constexpr char kExitText[] = "\nExit VANTREL";
constexpr uint32_t kDefaultStackOffset = 0x100;

void ShowConnectionFailure(const char* text) {
  std::string box = text;
  box += kExitText;
  WindowSide.ShowMessageBox("VANTREL ERROR", box.c_str(), 1);
}

// The configuration's INIT_PC and INIT_SP for the register cache of every connect.
void SupplyInitialRegisters(TvxInitialRegisters* out) {
  out->pc = ConfigInitPc;
  // The presence flags travel with the values, so a configured address of 0 differs from none
  // given.
  out->pc_present = ConfigInitPcPresent;
  out->sp = ConfigInitSp;
  out->sp_present = ConfigInitSpPresent;
}

// The monitor's reply to a text command, sent from MonitorCommandBuffer; printed when not empty.
void SendMonitorText(const char* text) {
  // Byte 0 holds the command code and the text starts at byte 1, hence the size less 1 in the
  // copy.
  MonitorCommandBuffer[0] = static_cast<char>(kTvxCommandText);
  CopyText(MonitorCommandBuffer + 1, sizeof MonitorCommandBuffer - 1, text);
  EnterGuiStack();
  int32_t result = TvxCommand(TvxHandle, MonitorCommandBuffer, 1);
  LeaveGuiStack();
  CheckTvxResult(result);
  // The driver answers in the same buffer; the forced terminator keeps "%s" inside it even when
  // the reply fills it.
  MonitorCommandBuffer[sizeof MonitorCommandBuffer - 1] = '\0';
  if (result == 0 && MonitorCommandBuffer[0]) ConsolePrintf("%s", MonitorCommandBuffer);
}

}  // namespace

int OpenTarget() {
  TvxOpenRecord record{};
  record.language = 1;
  ParsePortOptions();
  SetTvxInitialRegistersHook(SupplyInitialRegisters);
  TvxHandle = TvxOpen(&record);
  // Without a handle the error code comes from the open record, and its text is asked for with
  // handle 0.
  if (TvxHandle == 0) {
    char text[100];
    TvxGetErrorString(0, record.error, text, sizeof text);
    ShowConnectionFailure(text);
    return 1;
  }
  int32_t result = TvxInit(TvxHandle);
  CommandError = static_cast<int16_t>(result);
  // On this failure TvxHandle stays nonzero, so a later CloseTarget still closes the connection.
  if (result != 0) {
    TvxGetErrorString(TvxHandle, result, TargetMessage, kTargetMessageSize);
    ShowConnectionFailure(TargetMessage);
    return 1;
  }
  char reply[kTvxCommandBufferSize] = {};
  reply[0] = static_cast<char>(kTvxCommandIdentity);
  EnterGuiStack();
  TvxCommand(TvxHandle, reply, 1);
  LeaveGuiStack();
  size_t n = 0;
  // The identity ends at its first control byte; bytes of 0x80 and above end it too.
  while (n + 1 < sizeof MonitorIdText && n < sizeof reply &&
         static_cast<signed char>(reply[n]) >= 0x20) {
    MonitorIdText[n] = reply[n];
    ++n;
  }
  // The loop stops with n at most 127, which leaves room for the terminator in the 128 bytes.
  MonitorIdText[n] = '\0';
  return 0;
}

void CloseTarget() {
  if (TvxHandle == 0) return;
  TvxClose(TvxHandle);
  // Clearing the handle makes a second CloseTarget return at once.
  TvxHandle = 0;
  // The link log's last lines, or earlier ones no key wait has reported.
  if (const char* log = TakeLinkLogFailure()) ReportFileWriteFailure(log);
}

void ReinitTarget(int full) {
  EnterGuiStack();
  int32_t result = TvxInit(TvxHandle);
  LeaveGuiStack();
  CheckTvxResult(result);
  // The restart can change the target's registers, so they are reloaded before the extra register
  // hook runs.
  ReloadRegisters();
  ExtraRegisterRefreshHook();
  TargetRunMode = kRunModeIdle;
}

void InitTargetEnvironment(int full) {
  if (TvxHandle == 0) return;
  // INIT starts over: the program loaded before is forgotten (a reload has nothing to reload).
  if (full) {
    ResetSymbolDatabase();
    LoadNameBuffer[0] = '\0';
  }
  SetTvxInitialRegistersHook(SupplyInitialRegisters);
  ReinitTarget(full);
  ReadConfigFile(full);
  CloseTargetFiles();
  // The configuration file must have been read by now. Without INIT_PC and INIT_SP, a first range
  // starting at 0x1000 gives PC 0x1000 and SP 0x1100.
  uint32_t pc = ConfigInitPcPresent ? ConfigInitPc : MemoryMapTable[0];
  uint32_t sp = ConfigInitSpPresent ? ConfigInitSp : MemoryMapTable[0] + kDefaultStackOffset;
  // Set after ReinitTarget, whose register reload comes first, so that these start values are the
  // ones that remain.
  RegisterValues[kRegisterSlotPc] = pc;
  RegisterValues[kRegisterSlotSp] = sp;
  CodeViewAddress = pc;
  SetDumpPosition(pc);
  if (full) {
    CodePane.LeaveSourceMode();
    CodePane.RedrawCodePane();
  }
}

void ResetTarget() {
  EnterGuiStack();
  int32_t result = TvxReset(TvxHandle);
  LeaveGuiStack();
  CheckTvxResult(result);
}

void ShowMonitorIdentity() {
  if (TvxHandle == 0) return;
  char reply[kTvxCommandBufferSize] = {};
  reply[0] = static_cast<char>(kTvxCommandIdentity);
  EnterGuiStack();
  TvxCommand(TvxHandle, reply, 1);
  LeaveGuiStack();
  reply[sizeof reply - 1] = '\0';
  // Unlike OpenTarget, this copy does not end at the first control byte; only the terminator and
  // the buffer size limit it.
  CopyText(MonitorIdText, sizeof MonitorIdText, reply);
  ConsolePrintf("%s\n", MonitorIdText);
}

void SendMonitorCommand(const char* line) {
  ConsolePutChar('\n');
  const char* text = line;
  while (*text == ' ' || *text == '\t') ++text;
  // Just one "&" is dropped: "&&x" sends "&x".
  if (*text == '&') ++text;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text) {
    SendMonitorText(text);
    return;
  }
  // Reached only when no text followed the "&". The cursor mode is changed for the prompt loop and
  // put back when it ends.
  uint32_t saved_cursor_mode = CodeCursorMode;
  CodeCursorMode = 0;
  char input[kMaxCommandLineLength + 1];
  for (;;) {
    // Starts the prompt on a new line without adding an empty one after a reply that already ended
    // in a newline.
    if (LastOutputChar != '\n') ConsolePutChar('\n');
    ConsolePutChar('#');
    Shell.EditCommandLine(input);
    const char* typed = SkipBlanksIn(input);
    // Only a lone "&" leaves the loop; "&x" goes to the monitor with its "&", and an empty line
    // just prompts again.
    if (std::strcmp(typed, "&") == 0) break;
    ConsolePutChar('\n');
    if (*typed) SendMonitorText(typed);
  }
  CodeCursorMode = saved_cursor_mode;
}

// --- Commands ---

void InitCommand() {
  if (TargetRunState & kRunStateRunning) AbortWithError(kErrorTargetRuns);
  InitTargetEnvironment(1);
  // After a failed restart the breakpoints, watches and radix stay as they were, though the symbol
  // database has already been reset.
  if (CommandError) return;
  // The reconnect cleared the driver's break tables: the breakpoints are forgotten.
  ForgetAllBreakpoints();
  ClearSyscallEntryPoint();
  Symbols.DeleteWatches("*");
  PendingErrorId = 0;
  DefaultRadix = 16;
  SelectConsoleRegion();
  RequestWindowRefresh();
  RefreshAfterKey();
}

void ResetCommand() {
  ResetTarget();
  // The reset changes registers on the target, so they are read again before the windows are
  // redrawn.
  ReloadRegisters();
  RequestWindowRefresh();
}

void MapCommand() {
  ConsolePrintf("\nMAP: ");
  ConsolePrintf("[%2d] %08lX - %08lX\n", 0, MemoryMapTable[0], MemoryMapTable[1]);
  // The table holds start and end pairs, so i = 4 prints as entry 2. Two zeros end the list, but a
  // range that merely starts at 0 is still shown.
  for (int i = 2; i + 1 < kMemoryMapWords; i += 2) {
    if (MemoryMapTable[i] == 0 && MemoryMapTable[i + 1] == 0) break;
    ConsolePrintf("     [%2d] %08lX - %08lX\n", i / 2, MemoryMapTable[i], MemoryMapTable[i + 1]);
  }
}

void MonitorCommand() {
  // The prefix is put back before the rest of the line: " 5" becomes "&nc 5" and sends "nc 5". The
  // text is never empty, so NC does not enter the prompt loop.
  std::string line = "&nc";
  line += CommandCursor;
  SendMonitorCommand(line.c_str());
}

void InstallTargetCommands() {
  // Callers of these hooks get the plain functions, without the run-state check and breakpoint
  // cleanup of InitCommand or the register reload of ResetCommand.
  Hooks.ResetTarget = ResetTarget;
  Hooks.InitTargetEnvironment = InitTargetEnvironment;
  SetCommandHandler(0xC3, InitCommand);
  SetCommandHandler(0xBF, ResetCommand);
  SetCommandHandler(0xE1, MapCommand);
  SetCommandHandler(0xEA, MonitorCommand);
  InstallMemoryCommands();
  InstallRegisterCommands();
}
