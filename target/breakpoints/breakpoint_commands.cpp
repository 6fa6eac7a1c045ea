// The breakpoint commands BP, BE, BD, BC, BS and BL, the saved breakpoint text, and the
// operations of the Break window, the code pane and the plug-in.
#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_printf.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/listing.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "support/byte_writer.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"

namespace {

constexpr size_t kAddressTextSize = 256;

char g_saved_text[kSavedBreakpointTextSize] = {};
// BL runs its lines through BP: they leave the Break window's refresh to BL.
bool g_restoring = false;

// Asks the window side to refresh the Break window (argument 1: a breakpoint was added) and
// redraws the code pane.
void RefreshBreakWindow(uintptr_t added) {
  if (!EngineActive) return;
  GuiRequestBlock[0] = added;
  RaiseGuiRequest(kGuiRefreshBreakWindow);
  CodePane.RedrawCodePane();
}

// The label of an address for the listing: the stored label without its 0xFE bytes.
std::string ListingLabel(uint32_t address) {
  std::string text;
  const char* label = Symbols.SymbolLabelForAddress(address, false);
  if (!label) return text;
  for (const char* p = label; *p; ++p) {
    if (static_cast<uint8_t>(*p) != 0xFE) text += *p;
  }
  return text;
}

// One line of the saved text, with its CR LF.
std::string SavedLine(const BreakpointRecord& record) {
  char address[kAddressTextSize];
  FormatAddressSymbol(address, sizeof address, record.address, 1);
  char pass[16];
  EngineSprintf(pass, "%u", uint32_t{record.pass_count});
  std::string line = (record.enabled & 1) ? "E " : "D ";
  line += address;
  line += ',';
  line += pass;
  const char* command = BreakpointCommandText(record.command);
  if (command[0]) {
    line += ',';
    line += command;
  }
  line += "\r\n";
  return line;
}

// The saved lines of the breakpoints appended to `out`, only whole ones: the first that does
// not fit leaves the writer in its error, which refuses the rest. True when all of them went in.
bool WriteSavedLines(vsupport::ByteWriter& out) {
  for (int i = 0; i < BreakpointCount; ++i)
    if (!out.Append(SavedLine(BreakpointTable[i]))) break;
  return out.Ok();
}

// A writer into the saved text, with room left for its NUL.
vsupport::ByteWriter SavedTextWriter() {
  return vsupport::ByteWriter(g_saved_text, sizeof g_saved_text - 1);
}

}  // namespace

const char* SavedBreakpointTextData() { return SavedBreakpointText ? g_saved_text : ""; }

// --- The Break window's, the code pane's and the plug-in's operations ---

int WindowBreakpointCount() { return BreakpointCount; }

int WindowToggleBreakpoint(int number) {
  if (number < 1 || number > BreakpointCount) return 1;
  BreakpointRecord& record = BreakpointTable[number - 1];
  int16_t saved_error = CommandError;
  CommandError = 0;
  int result = 0;
  if (record.enabled & 1) {
    UnplantBreakpoint(record.address);
    record.enabled = kBreakpointDisabled;
  } else if (PlantBreakpoint(record.address) == 0 && CommandError == 0) {
    record.enabled = kBreakpointEnabled;
  } else {
    result = 1;  // the driver refused it: it stays disabled
  }
  CommandError = saved_error;
  return result;
}

void WindowDeleteBreakpoint(int number) {
  if (number < 1 || number > BreakpointCount) return;
  const BreakpointRecord& record = BreakpointTable[number - 1];
  uint32_t address = record.address;
  if (record.enabled & 1) {
    UnplantBreakpoint(address);
    if (SyscallEntryPoint != 0 && address == SyscallEntryPoint) SetSyscallBreakpoint(address);
  }
  DeleteBreakpointEntry(number - 1);
}

void WindowSetBreakpointAt(uint32_t address) {
  if (FindBreakpoint(address) < 0 && BreakpointCount >= kMaxUserBreakpoints) return;
  AddBreakpoint(address, 1, 0);
}

void ListBreakpoints() {
  ConsolePrintf("\nNO E/D Address\t      Pass\t\t    Command");
  BeginListing();
  const bool source_mode = CodePane.SourceModeActive() != 0;
  for (int i = 0; i < BreakpointCount; ++i) {
    if (CheckBreakKey()) break;
    if (NextListingLine()) break;
    const BreakpointRecord& record = BreakpointTable[i];
    ConsolePrintf("%2d  %c  ", i + 1, (record.enabled & 1) ? 'E' : 'D');
    uint16_t module = kNoModule;
    const char* file = nullptr;
    uint16_t line = 0;
    if (source_mode && Symbols.SourceLineAt(record.address, &module, &file, &line) && file) {
      char place[kAddressTextSize];
      EngineSprintf(place, "%s:%d", file, line);
      ConsolePrintf("%-13s ", place);
    } else {
      ConsolePrintf("%08lx      ", uint32_t{record.address});
    }
    ConsolePrintf("%5u ", uint32_t{record.pass_count});
    std::string label = ListingLabel(record.address);
    ConsolePrintf("%-15s : %s", label, BreakpointCommandText(record.command));
  }
}

void BreakpointCommand() {
  SkipBlanks();
  if (*CommandCursor == '\0') {
    ListBreakpoints();
    return;
  }
  AbortWhileRunning();
  uint32_t address = ParseAddressArg();
  if (CommandError) {
    CommandError = 0;
    PrintErrorMessage(kErrorBadAddress);
    return;
  }
  uint32_t pass_count = 1;
  int with_command = 0;
  SkipBlanks();
  if (*CommandCursor == ',') {
    ++CommandCursor;
    SkipBlanks();
    if (*CommandCursor != ',' && *CommandCursor != '\0') {
      pass_count = ParseDecimalArg();
      SkipBlanks();
      if (CommandError || pass_count > 0xFFFF ||
          (*CommandCursor != ',' && *CommandCursor != '\0')) {
        CommandError = 0;
        PrintErrorMessage(kErrorBadValue);
        return;
      }
    }
    if (*CommandCursor == ',') {
      ++CommandCursor;
      with_command = 1;
    }
  } else if (*CommandCursor != '\0') {
    PrintErrorMessage(kErrorBadAddress);
    return;
  }
  int added = 0;
  if (pass_count == 0) {
    RemoveBreakpoint(address);
  } else {
    added = AddBreakpoint(address, static_cast<uint16_t>(pass_count), with_command) == 0;
  }
  if (ConsoleEcho && !g_restoring) RefreshBreakWindow(added ? 1 : 0);
}

void RunBreakpointCommandLine(const char* text) {
  CommandCursor = text;
  BreakpointCommand();
}

void ClearAllBreakpoints() {
  UnplantBreakpoints();
  ForgetAllBreakpoints();
  RefreshBreakWindow(0);
}

void BreakpointListCommand() {
  AbortWhileRunning();
  // The keyword is BE, BD, BS, BL or BC: its last letter stands right before the cursor.
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(CommandCursor[-1])));
  if (letter == 'S') {
    SaveBreakpoints(0);
    return;
  }
  if (letter == 'L') {
    RestoreBreakpoints();
    return;
  }
  if (letter != 'E' && letter != 'D' && letter != 'C') {
    CommandNotSupported();
    return;
  }
  int numbers[kMaxBreakpointNumbers];
  // The list is read before the driver is touched, so a bad list leaves everything as it was.
  int count = ParseBreakpointNumbers(numbers, kMaxBreakpointNumbers);
  if (count < 0) return;
  if (count == 0 && letter == 'C') {
    ClearAllBreakpoints();
    return;
  }
  UnplantBreakpoints();
  if (count == 0) {
    for (int i = 0; i < BreakpointCount; ++i)
      BreakpointTable[i].enabled = letter == 'E' ? kBreakpointEnabled : kBreakpointDisabled;
  } else {
    uint8_t flag = letter == 'E'   ? kBreakpointEnabled
                   : letter == 'D' ? kBreakpointDisabled
                                   : kBreakpointClearing;
    for (int i = 0; i < count; ++i) BreakpointTable[numbers[i] - 1].enabled = flag;
    if (letter == 'C') {
      for (int i = BreakpointCount - 1; i >= 0; --i) {
        if (BreakpointTable[i].enabled == kBreakpointClearing) DeleteBreakpointEntry(i);
      }
    }
  }
  // A breakpoint the driver now refuses is shown disabled rather than claimed.
  for (int i = 0; i < BreakpointCount; ++i) {
    BreakpointRecord& record = BreakpointTable[i];
    if (!(record.enabled & 1)) continue;
    if (PlantBreakpoint(record.address) != 0) record.enabled = kBreakpointDisabled;
  }
  RefreshBreakWindow(0);
}

std::string BuildSavedBreakpointText(bool* complete) {
  std::string text(kSavedBreakpointTextSize - 1, '\0');
  vsupport::ByteWriter out(text.data(), text.size());
  const bool all = WriteSavedLines(out);
  if (complete) *complete = all;
  text.resize(out.Size());
  return text;
}

std::string BreakpointListText() { return BuildSavedBreakpointText(nullptr); }

void SaveBreakpoints(int quiet) {
  if (BreakpointCount == 0) {
    if (!quiet) PrintErrorMessage(kErrorCommand);
    return;
  }
  if (!quiet) ConsolePrintf("\nSave Break Point");
  vsupport::ByteWriter out = SavedTextWriter();
  const bool complete = WriteSavedLines(out);
  g_saved_text[out.Size()] = '\0';
  SavedBreakpointText = 1;
  if (!complete && !quiet) PrintErrorMessage(kErrorTableFull);
}

int KeepSavedBreakpointText(std::string_view text) {
  if (text.empty()) return 0;
  if (text.find('\0') != std::string_view::npos) return 1;
  // A text longer than the saved text holds is refused whole: the writer appends nothing then.
  vsupport::ByteWriter out = SavedTextWriter();
  if (!out.Append(text)) return 1;
  g_saved_text[out.Size()] = '\0';
  SavedBreakpointText = 1;
  return 0;
}

const char* BreakpointSectionForSave() {
  SaveBreakpoints(1);
  return SavedBreakpointTextData();
}

void RestoreBreakpoints() {
  if (!SavedBreakpointText) {
    PrintErrorMessage(kErrorCommand);
    return;
  }
  char buffer[kSavedBreakpointTextSize];
  CopyText(buffer, sizeof buffer, g_saved_text);
  // Console output stays on while the lines run, so that a line that no longer works (its
  // address does not evaluate any more) reports its error before the next line goes on; the
  // lines print nothing else. Only their refreshes of the Break window are left out.
  struct Restoring {
    Restoring() { g_restoring = true; }
    ~Restoring() { g_restoring = false; }  // also when a line ends the command
  } restoring;
  char* p = buffer;
  while (*p) {
    char state = *p++;
    char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    char after = *end;
    *end = '\0';
    int16_t saved_error = CommandError;
    CommandError = 0;
    RunBreakpointCommandLine(p);
    bool worked = CommandError == 0;
    CommandError = saved_error;
    if (worked && state == 'D' && BreakpointCount > 0) {
      BreakpointRecord& record = BreakpointTable[BreakpointCount - 1];
      record.enabled = kBreakpointDisabled;
      UnplantBreakpoint(record.address);
    }
    p = end;
    if (after != '\0') ++p;
    if (after == '\r' && *p == '\n') ++p;
  }
  ConsoleEcho = 1;
  if (EngineActive) {
    RefreshBreakWindow(0);
    ListBreakpoints();
  }
}

void InstallBreakpointCommands() {
  // The state file's breakpoint section and the Break window's actions.
  Hooks.BreakpointListText = BreakpointListText;
  Hooks.BreakpointCount = WindowBreakpointCount;
  Hooks.ToggleBreakpoint = WindowToggleBreakpoint;
  Hooks.DeleteBreakpoint = WindowDeleteBreakpoint;
  Hooks.RemoveAllBreakpoints = RemoveAllBreakpoints;
  SetCommandHandler(0xA1, BreakpointCommand);
  SetCommandHandler(0xCD, BreakpointListCommand);
}
