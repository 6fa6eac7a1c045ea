// The load commands and the loader dispatch: the file name, the reload question, the progress,
// the reader of the tool chain, the entry, and the work after every load.
#include "symbols/load_command.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/code_pane_services.h"
#include "engine/symbol_services.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/download_progress.h"
#include "symbols/load_file_name.h"
#include "symbols/load_services.h"
#include "symbols/object_file_services.h"
#include "symbols/project_directory.h"
#include "symbols/readers/coff_loader.h"
#include "symbols/readers/download_sink.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/watch_list.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_listing.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"

uint16_t LoadedWithSource = 0;
uint16_t LoadFailed = 0;

namespace {

constexpr uint8_t kLoadToken = 0xAF;
constexpr uint8_t kHighlightOn = 0xFF;
constexpr uint8_t kHighlightOff = 0xFE;

// The last LoadProgramCommand loaded its program (no failure, no cancel).
bool g_loaded = false;

uint16_t VariantOfKeyword(char last_letter) {
  switch (std::toupper(static_cast<unsigned char>(last_letter))) {
    case 'A': return kLoadKeepTables;
    case 'P': return kLoadCodeOnly;
    case 'S': return kLoadNoDownload;
    default: return kLoadFull;
  }
}

// No system-call entry is kept across a load: its address means nothing in another program.
void ClearSyscallEntry() { SwitchSyscallEntryOff(); }

void DeleteAllWatches() { DeleteWatchesWith("*"); }

uint32_t& Pc() { return RegisterValues[kRegisterSlotPc]; }

// The code pane leaves source mode and shows the PC.
void ShowPcInCodePane() {
  CodeViewAddress = Pc();
  LeaveSourceMode();
  ShowCodeAtCurrentPc(0);
}

int32_t RunReader(const char* name, uint16_t flags) {
  LoaderCompilerKind = CompilerKind;
  LoaderModuleDirectories = StripModulePaths;
  // The driver reports a write it could not make in CommandError (and its text in the status
  // bar); the reader only writes.
  CommandError = 0;
  const int32_t result =
      CompilerKind == kToolChainVdebug ? LoadElfFile(name, flags) : LoadCoffFile(name, flags);
  if (result == kLoadSuccess && CommandError != 0) {
    CommandError = 0;
    LoadFailed = 1;  // a download that did not reach the target is no load
  }
  return result;
}

void TakeEntry() {
  if (LoadEntry.found) Pc() = LoadEntry.address;
}

void ReportFailure(int32_t result) {
  if (result == kLoadTableFull) SymbolPoolFull = 1;
  PrintErrorMessage(static_cast<int16_t>(LoadResultError(result)));
  CommandError = 0;
  LoadFailed = 1;
}

uint32_t MainSymbolAddress() {
  uint32_t address = 0;
  if (LookupSymbolAddress("main", &address) || LookupSymbolAddress("_main", &address))
    return address;
  return 0;
}

// After a load that did not fail: the program's directory, the order of the symbols, main, and
// the code pane.
void FinishLoad(const char* name) {
  LoadFileDirectory(name, LoadedProgramDirectory, sizeof LoadedProgramDirectory);
  SetProjectDirectory(LoadedProgramDirectory);
  if (SortSymbolsByAddress() != 0) {
    ReportFailure(kLoadTableFull);
    return;
  }
  MainAddress = MainSymbolAddress();
  // The source mode a line reader (or LP of a program with source modules) asked for, once the
  // program's directory is known: the source files are looked for there.
  if (LoadEntry.source_mode) SwitchToView(1);
  if (InSourceView() && LoadedWithSource) {
    RedrawCodePane();
  } else {
    ShowPcInCodePane();
  }
  RequestWindowRefresh();
}

// The reload question: waits for the answer key and echoes it; true when it is Y.
bool ConfirmReload() {
  ConsolePutChar(' ');
  ConsolePutChar(kHighlightOn);
  ConsolePutString(LoadNameBuffer);
  ConsolePutChar(kHighlightOff);
  ConsolePutString("\nSure ? (Y/N) ");
  SetEngineCaret(CursorColumn, CursorRow);
  uint8_t answer = 0;
  do {
    answer = ReadKey();
  } while (!answer);
  ConsolePutChar(answer);
  return answer == 'Y' || answer == 'y';
}

// The typed name (the rest of the line, trailing blanks dropped) into `name`; false when it
// does not fit into LoadNameBuffer.
bool TakeTypedName(char (&name)[kLoadNameBufferSize]) {
  size_t n = std::strlen(CommandCursor);
  while (n > 0 && static_cast<unsigned char>(CommandCursor[n - 1]) <= ' ') --n;
  if (n + 1 > sizeof name) return false;
  std::memcpy(name, CommandCursor, n);
  name[n] = '\0';
  return true;
}

}  // namespace

void LoadObjectFile(const char* name, int) {
  CloseReaderFiles();
  ClearSyscallEntry();
  if (LoadVariant & kLoadCodeOnly) {
    WindowSide.NotifyPluginStatus(static_cast<int>(PluginStatus::kProgramLoaded));
    const int32_t result = RunReader(name, 0);
    if (result != kLoadSuccess) ReportFailure(result);
    if (LoadFailed) return;
    TakeEntry();
  } else {
    SaveBreakpoints(1);
    if (!(LoadVariant & kLoadKeepTables)) ResetSymbolDatabase();
    SymbolPoolFull = 0;  // it tells of this load (LA keeps the tables, not the last failure)
    const int32_t result = RunReader(name, kReadSymbols);
    if (result != kLoadSuccess) ReportFailure(result);
    if (!LoadFailed) TakeEntry();
    ClearAllBreakpoints();
    ClearSyscallEntry();
    StatusMessageCode = 0;
    if (LoadFailed || DownloadCancelled) return;
    DeleteAllWatches();
    LoadedWithSource = HasSourceModules != 0;
  }
  FinishLoad(name);
}

void LoadProgramCommand() { LoadWithVariant(VariantOfKeyword(CommandCursor[-1])); }

void LoadWithVariant(uint16_t variant) {
  if (TargetRunState & kRunStateRunning) AbortWithError(kErrorTargetRuns);
  LoadVariant = variant;
  g_loaded = false;
  SkipBlanks();
  // The name this load opens. A reload takes the file the last load opened; a typed name, or
  // the one the command line gave, is looked for first.
  char name[kLoadNameBufferSize] = {};
  bool name_fits = true;
  bool resolve = true;
  if (*CommandCursor != '\0') {
    name_fits = TakeTypedName(name);
  } else {
    if (!AutoLoadProgram) {
      if (LoadNameBuffer[0] == '\0') {
        ConsolePutChar('\n');
        AbortWithError(kErrorNoSuchFile);
      }
      if (!ConfirmReload()) return;
      resolve = false;
    }
    CopyText(name, sizeof name, LoadNameBuffer);
  }
  AutoLoadProgram = 0;

  if (Progress.mode == kProgressOff) {
    ConsolePutChar('\n');
    YieldToGui();
    ConsoleProgress = 1;
  }
  ProgressBegin(CommandCursor);
  name_fits = name_fits && (!resolve || ResolveLoadFileName(name, sizeof name, CompilerKind));
  if (!name_fits) name[0] = '\0';
  if (ConsoleProgress && name[0] != '\0') ConsolePrintf("Load %s\n", name);

  if (!name_fits || !LoadFileExists(name)) {
    // A file that cannot be opened reads nothing: the program loaded, its symbols, its
    // breakpoints and the name to reload stay as they were (a typo drops nothing).
    ReportFailure(kLoadCannotOpen);
    CommandError = 1;
    ProgressEnd(CommandError);
    return;
  }
  CopyText(LoadNameBuffer, sizeof LoadNameBuffer, name);

  LoadFailed = 0;
  LoadObjectFile(LoadNameBuffer, 0);
  if (!LoadFailed) ProgressPercent(100);

  CommandError = static_cast<int16_t>(LoadFailed);
  const bool cancelled = DownloadCancelled != 0;
  if (LoadFailed || cancelled) {
    if (cancelled) {
      CommandError = 0;
      LoadFailed = 0;
    }
    // The reset empties the tables; a load that ran out of symbol memory still says so.
    const uint16_t pool_full = SymbolPoolFull;
    ResetSymbolDatabase();
    SymbolPoolFull = pool_full;
    // The watches' texts were in the emptied pool: they go with it.
    DeleteAllWatches();
    LoadNameBuffer[0] = '\0';
    ShowPcInCodePane();
  }
  g_loaded = !LoadFailed && !cancelled;
  ProgressEnd(CommandError);
}

void LoadCommand() {
  ConsoleProgress = 0;
  Progress.mode = kProgressOff;
  LoadProgramCommand();
  if (g_loaded && LoadVariant == kLoadFull) RaiseGuiRequest(kGuiLoaded);
}

void LoadProgramFromText(const char* text) {
  const char* keyword = SkipBlanksIn(text);
  const char* p = keyword;
  while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
  CommandCursor = p;
  LoadWithVariant(p == keyword ? kLoadFull : VariantOfKeyword(p[-1]));
}

void InstallLoadCommands() {
  SetCommandHandler(kLoadToken, LoadCommand);
  Symbols.LoadProgram = LoadProgramFromText;
  InstallObjectFileServices();
  DownloadSink = {WriteTargetBlock, IsLoadAddressInRange};
  InstallProgressDisplay();
  InstallMemoryImageCommands();
}

void ResetLoadCommands() {
  ResetMemoryImages();
  LoadedProgramDirectory[0] = '\0';
  LoadedWithSource = 0;
  LoadFailed = 0;
  g_loaded = false;
  ResetDownloadProgress();
  ResetObjectFile();
  ResetElfReader();
  ResetCoffReader();
  // The readers' resets drop their file and display services; the command side's are their
  // start state.
  InstallObjectFileServices();
  DownloadSink = {WriteTargetBlock, IsLoadAddressInRange};
  InstallProgressDisplay();
}
