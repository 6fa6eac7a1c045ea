// The console forms of the download progress, its cancel by ESC, and the move of the system-call
// entry at the end of a load.
#include "symbols/download_progress.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_table.h"
#include "target/syscall/system_call.h"

uint16_t ConsoleProgress = 0;
ProgressDialogHooks ProgressDialog;

namespace {

constexpr const char kSyscallSymbol[] = "tolvo_syscall";

struct DisplayState {
  int updates = 0;      // percentages shown since the display began
  bool dialog = false;  // the window front end's dialog shows them
};
DisplayState g_display;

struct ImagePercentageState {
  int16_t last = 0;
  int updates = 0;
};
ImagePercentageState g_image;

bool DisplayActive() {
  return Progress.mode == kProgressActive || Progress.mode == kProgressActiveToo;
}

// The program's entry routine for system calls: the address of "tolvo_syscall", looked up as a
// command argument names a global symbol.
bool SyscallSymbolAddress(uint32_t* address) {
  return LookupSymbolAddress(kSyscallSymbol, address);
}

// Every load cleared the entry before; a program with the symbol gets its own.
void MoveSyscallEntry() {
  uint32_t address = 0;
  if (SyscallSymbolAddress(&address) && address != SyscallEntryPoint) {
    UpdateSyscallEntryAfterLoad(true, address);
    if (SyscallEntryPoint == address)
      PostStatusMessage(kStatusSyscallEntryMoved, kStatusKindLoadText);
  }
  CommandError = 0;
}

}  // namespace

int ProgressBegin(const char* text) {
  g_display.updates = 0;
  g_display.dialog = false;
  Progress.last_percentage = 0;
  DownloadCancelled = 0;
  if (Progress.mode == kProgressDialogWanted) {
    // The dialog's caption: the file's name without its directories.
    const char* caption = text ? text : "";
    for (const char* p = caption; *p; ++p)
      if (*p == '/' || *p == '\\') caption = p + 1;
    if (!ProgressDialog.open || !ProgressDialog.open(caption)) return 0;
    g_display.dialog = true;
  }
  Progress.mode = kProgressActive;
  return 1;
}

int ProgressPercent(int p) {
  if (!DisplayActive()) return 0;
  if (DownloadCancelled) return 1;
  if (g_display.updates == 0 || p > Progress.last_percentage) {
    if (g_display.dialog) {
      if (ProgressDialog.show && ProgressDialog.show(p)) DownloadCancelled = 1;
    } else {
      ConsolePrintf("\r%3d %%", p);
      YieldToGui();
      if (PeekKey() == kEsc) DownloadCancelled = 1;
    }
    ++g_display.updates;
  }
  Progress.last_percentage = static_cast<int16_t>(p);
  return 0;
}

void ProgressEnd(int result) {
  const bool cancelled = DownloadCancelled != 0;
  if (result == 0 && !cancelled) MoveSyscallEntry();
  if (g_display.dialog) {
    // The dialog closes with the load's end; the console shows nothing of it.
    if (ProgressDialog.close) ProgressDialog.close();
    g_display.dialog = false;
  } else {
    // The report goes over the progress line. A failure's message on the console (its text
    // starts a line of its own) leaves the console on that message's line, which the report
    // would cut: the report then takes a new line of its own, so that the message stays whole.
    const bool on_progress_line = LastOutputChar == '\n' || LastOutputChar == '%';
    if (cancelled) {
      ConsolePutString("\rCancel  ");
    } else if (result == 0) {
      ConsolePutString("\rComplete");
    } else {
      ConsolePutString(on_progress_line ? "\rError   " : "\nError   ");
    }
    YieldToGui();
  }
  Progress.mode = kProgressOff;
  DownloadCancelled = 0;
  Progress.total = 0;
  Progress.done = 0;
  g_display.updates = 0;
}

void ResetImagePercentage() { g_image = {}; }

void ShowImagePercentage(int p) {
  if (g_image.updates == 0) {
    ConsolePrintf("\r%3d %%", g_image.last);
  } else if (p > g_image.last) {
    ConsolePrintf("\r%3d %%", p);
    g_image.last = static_cast<int16_t>(p);
  }
  ++g_image.updates;
}

void InstallProgressDisplay() { ProgressDisplay.percent = ProgressPercent; }

void ResetDownloadProgress() {
  ResetTransferProgress();
  ConsoleProgress = 0;
  g_display = {};
  g_image = {};
}
