// The listing commands U, UX, V, UPUSH, UPOP and UEND.
#include "symbols/codepane/listing_commands.h"

#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/host_os/host_os_services.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "target/access/target_access.h"
#include "target/disasm/disasm_listing.h"
#include "target/registers/register_table.h"

// Carries out the commands that move the code pane or list code on the console.
// InstallListingCommands ties the handlers to their tokens, and each handler reads its arguments
// from CommandLineBuffer. The disassembly commands share CodeViewAddress: they set it and then let
// ShowDisassembly draw from there. ListingCommands holds the stack of pane positions that UPUSH
// fills and UPOP and UEND go back to. Errors leave through AbortWithError, which does not return,
// so the order of checks and changes decides what a refused command leaves behind.
ListingCommandState ListingCommands;

namespace {

constexpr uint8_t kTokenU = 0xAA;
constexpr uint8_t kTokenUpush = 0xC8;
constexpr uint8_t kTokenUpop = 0xC9;
constexpr uint8_t kTokenUend = 0xCA;
constexpr uint8_t kTokenV = 0xD3;
// The line limit of a module made for a file without debugging information.
constexpr uint32_t kPlainFileLines = 200;

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }

// The text behind the command word (which may have blanks before it).
const char* ArgumentsAfter(size_t keyword_length) {
  return SkipBlanksIn(CommandLineBuffer) + keyword_length;
}

// Clears the access error before aborting, so that only the address map error remains to be
// reported.
[[noreturn]] void OutsideMap() {
  TargetAccessError = 0;
  ConsolePutChar('\n');
  AbortWithError(kErrorBusAddressMap);
}

// True only for a dot standing alone, before the end or a comma; text such as ".5" goes to the
// evaluator. The caller's pointer is not moved, so the caller must step over the dot itself.
bool AtDot(const char* p) {
  p = SkipBlanksIn(p);
  if (*p != '.') return false;
  p = SkipBlanksIn(p + 1);
  return *p == '\0' || *p == ',';
}

// Reads at CommandCursor, which the caller must have set, and moves no further than the
// expression; trailing text is for the caller to check.
uint32_t ReadAddress() {
  uint32_t address = ParseAddressArg();
  if (CommandError) AbortWithError(kErrorBadAddress);
  return address;
}

uint16_t ConsoleHeight() {
  const ScreenRegion r = CurrentRegion == kRegionConsole
                             ? ScreenRegion{CursorColumn, CursorRow, RegionTop, RegionBottom}
                             : ScreenRegionTable[kRegionConsole];
  return r.bottom > r.top ? r.bottom - r.top : 0;
}

// UX [start][,end]: labels, source lines and instructions on the console.
void ListMixedCode(const char* arguments) {
  CommandCursor = SkipBlanksIn(arguments);
  // Without a start the listing goes on from the shared position, so repeated UX commands follow
  // one another.
  uint32_t start = CodeViewAddress;
  if (AtDot(CommandCursor)) {
    start = Pc();
    CommandCursor = SkipBlanksIn(SkipBlanksIn(CommandCursor) + 1);
  } else if (*CommandCursor && *CommandCursor != ',') {
    start = ReadAddress();
  }
  SkipBlanks();
  bool have_end = false;
  uint32_t end = 0;
  if (*CommandCursor == ',') {
    ++CommandCursor;
    SkipBlanks();
    end = ReadAddress();
    have_end = true;
    if (end < start) AbortWithError(kErrorBadAddress);
  }
  SkipBlanks();
  if (*CommandCursor) AbortWithError(kErrorBadAddress);

  // Set only once all arguments are accepted, so a mistyped UX does not lose the position.
  CodeViewAddress = start;
  const uint32_t rows = ConsoleHeight() > 1 ? ConsoleHeight() - 1u : 1u;
  uint32_t printed = 0;
  char line[kDisassemblyLineSize];
  for (;;) {
    // With an end, the instruction that starts exactly at it is still listed. Without one, the row
    // count is tested only between instructions: with a limit of 24 and 23 printed, a label, a
    // source line and an instruction can bring it to 26.
    if (have_end ? CodeViewAddress > end : printed >= rows) break;
    if (CheckBreakKey()) break;
    const uint32_t address = CodeViewAddress;
    if (!IsValidTargetRange(address, 2)) OutsideMap();
    if (PrintAddressLabelLine(address, false)) ++printed;
    uint32_t number = 0;
    if (const char* file = AddressToSourceLine(address, &number)) {
      char name[kSourcePathSize];
      // Copied so that the name does not depend on the storage behind the returned pointer while
      // GetSourceLine runs.
      CopyText(name, sizeof name, file);
      ConsolePutChar('\n');
      const uint16_t saved = SourceLineMode;
      SourceLineMode = kSourceLinePrint;
      GetSourceLine(name, number);
      SourceLineMode = saved;
      ++printed;
    }
    ConsolePutChar('\n');
    // This call must move CodeViewAddress past the instruction; nothing else in the loop advances
    // it.
    FormatDisassemblyLine(false, line, sizeof line);
    ++printed;
    // The listing ends at the top of the address space rather than wrapping to 0.
    if (CodeViewAddress < address) break;
  }
}

// The address is checked first, so a refused one leaves both the view and the position as they
// were.
void ShowDisassemblyAt(uint32_t address) {
  if (!IsValidTargetRange(address, 2)) OutsideMap();
  CodeViewAddress = address;
  SetCodeViewMode(kCodeViewDisassembly);
  ShowDisassembly(0);
}

// U's address: "." (or nothing in the source view) the PC, nothing in disassembly the position
// after the last row shown, else the evaluated argument.
uint32_t DisassemblyStart(const char* arguments) {
  CommandCursor = SkipBlanksIn(arguments);
  if (AtDot(CommandCursor)) return Pc();
  if (!*CommandCursor) return CodeViewMode == kCodeViewSource ? Pc() : CodeViewAddress;
  uint32_t address = ReadAddress();
  SkipBlanks();
  if (*CommandCursor) AbortWithError(kErrorBadAddress);
  return address;
}

void RequireDisassemblyView() {
  if (CodeViewMode != kCodeViewDisassembly) AbortWithError(kErrorCommand);
}

uint32_t PaneFirstAddress() { return CodeRowEntries[PaneFirstRow()]; }

// With `remove` false the entry stays on the stack, so UEND can return to the same position again
// and again, while UPOP uses it up.
void PopListing(bool remove) {
  ListingCommandState& s = ListingCommands;
  RequireDisassemblyView();
  if (s.count == 0) AbortWithError(kErrorCommand);
  CodeViewAddress = s.ListingPositionStack[s.count - 1];
  if (remove) --s.count;
  ShowDisassembly(0);
}

}  // namespace

void ResetListingCommands() { ListingCommands = ListingCommandState{}; }

void DisassembleCommand() {
  const char* arguments = ArgumentsAfter(1);
  // The X must follow the U directly. In "U X" a blank comes first, so X is evaluated as an
  // address.
  if (*arguments == 'X' || *arguments == 'x') {
    ListMixedCode(arguments + 1);
    return;
  }
  ShowDisassemblyAt(DisassemblyStart(arguments));
}

void ShowSourceReference(const char* given, uint32_t line) {
  char file[kSourcePathSize];
  if (!CopyText(file, sizeof file, given)) AbortWithError(kErrorBadValue);
  // The lookup can change the current module, and here it serves only as a test, so the index is
  // put back. A fallback match does not count as a description of this file.
  const uint32_t saved_module = CurrentModuleIndex;
  const bool described = FindModuleByFileName(file, 0) != nullptr && !ModuleFallbackMatch;
  CurrentModuleIndex = saved_module;
  if (!described) {
    // A file without debugging information gets a module of its own, so that the pane can
    // number its lines and keep its view.
    CloseReaderFiles();
    // Opened only to prove that the file can be read, before a module is made for it, and closed
    // at once.
    int32_t handle = OpenSourceFile(file);
    if (handle < 0) AbortWithError(kErrorCannotOpenFile);
    CloseFile(handle);
    if (BeginModule(file, nullptr) != 0) AbortWithError(kErrorTableFull);
    if (ModuleRecord* module = ModuleRecordByIndex(CurrentModuleIndex)) {
      // Raises the limit to 200 lines but never lowers a higher one.
      if (module->highest_line < kPlainFileLines) module->highest_line = kPlainFileLines;
    }
    EndModule();
    if (FinishModules() != 0) AbortWithError(kErrorTableFull);
    ForgetReaderPosition();
  }
  if (ShowSourceFile(file, line) != 0) AbortWithError(kErrorBadValue);
}

void ViewSourceCommand() {
  FileAccessHook(0);
  const char* p = SkipBlanksIn(ArgumentsAfter(1));
  // A leading dot is skipped, so "V ." acts like a bare V.
  if (*p == '.') p = SkipBlanksIn(p + 1);
  if (*p) {
    uint32_t line = 0;
    const char* cursor = p;
    if (ParseLineReference(&cursor, &line) != 0 || *SkipBlanksIn(cursor))
      AbortWithError(kErrorBadValue);
    CodeJumpLine = static_cast<uint16_t>(line);
    char file[kSourcePathSize];
    // Copied out of the shared buffer before the module lookup and the file display run.
    CopyText(file, sizeof file, LineReferenceFile);
    ShowSourceReference(file, line);
    return;
  }
  // A bare V in another view switches to the source view, which needs at least one module with
  // source. In the source view it shows the current file again from its first visible line.
  if (CodeViewMode != kCodeViewSource) {
    if (!HasSourceModules) AbortWithError(kErrorBadValue);
    SourceModeActive = 2;
    SwitchCodeView(kCodeViewSource, false);
    return;
  }
  char file[kSourcePathSize];
  CopyText(file, sizeof file, CurrentSourceFileName);
  // In the source view the row entries hold line numbers, not addresses.
  ShowSourceReference(file, CodeRowEntries[PaneFirstRow()]);
}

void PushListingCommand() {
  RequireDisassemblyView();
  ListingCommandState& s = ListingCommands;
  if (s.count == kListingStackEntries) {
    // Full: the oldest position gives way.
    std::memmove(s.ListingPositionStack, s.ListingPositionStack + 1,
                 sizeof(uint32_t) * (kListingStackEntries - 1));
    --s.count;
  }
  // Stored before the new address is evaluated, so the position stays on the stack even if that
  // address is refused.
  s.ListingPositionStack[s.count++] = PaneFirstAddress();
  const char* arguments = SkipBlanksIn(ArgumentsAfter(5));
  if (*arguments) ShowDisassemblyAt(DisassemblyStart(arguments));
}

void PopListingCommand() { PopListing(true); }

void ListingEndCommand() { PopListing(false); }

// UX needs no entry of its own, because DisassembleCommand recognises the X after the U.
void InstallListingCommands() {
  SetCommandHandler(kTokenU, DisassembleCommand);
  SetCommandHandler(kTokenV, ViewSourceCommand);
  SetCommandHandler(kTokenUpush, PushListingCommand);
  SetCommandHandler(kTokenUpop, PopListingCommand);
  SetCommandHandler(kTokenUend, ListingEndCommand);
}
