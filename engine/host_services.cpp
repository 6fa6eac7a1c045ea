// The engine half of the host services: the time stamp, pending input and the small services
// the window side asks for.
#include "engine/host_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/engine_printf.h"
#include "engine/symbol_services.h"
#include "platform/clock.h"

namespace {
// Runs inside AllocHostMemory once calloc has failed. It leaves through AbortToRetmain because a
// handler that returns makes AllocHostMemory abort the whole process.
void ReportHostMemoryFull() {
  ShowErrorBox(kErrorBoxText, "WINDOWS ERROR Memory full");
  // The engine must not go on without its block.
  AbortToRetmain();
}
}  // namespace

void InstallEngineHostServices() { SetHostMemoryFullHandler(ReportHostMemoryFull); }

namespace {
bool g_lap_reference_set = false;
uint32_t g_lap_reference = 0;  // milliseconds since midnight
}  // namespace

// The first call sets the reference even without `restart`, so it shows a lap of 0.000. Later
// calls leave the reference alone: each lap counts from that same point, not from the previous
// call.
void PrintTimeStamp(int restart) {
  uint32_t now = vplatform::CurrentClock().MsSinceMidnight();
  if (restart || !g_lap_reference_set) {
    g_lap_reference = now;
    g_lap_reference_set = true;
  }
  // A lap across midnight counts on into the next day instead of going negative.
  uint32_t lap = now >= g_lap_reference ? now - g_lap_reference : now + 86400000u - g_lap_reference;
  ConsolePrintf("\n%02u:%02u:%02u.%03u", now / 3600000u, now / 60000u % 60u, now / 1000u % 60u,
                now % 1000u);
  // With the reference at 86399000 (23:59:59) and now at 1500, the lap is 1500 + 86400000 -
  // 86399000 = 2500, printed as 2.500.
  ConsolePrintf("  (LapTime= %u.%03u sec)", lap / 1000u, lap % 1000u);
}

void SetPendingInput(const char* text, int activate) {
  CopyText(PendingInputBuffer, kPendingInputBufferSize, text ? text : "");
  // PendingInput points into the buffer itself, and GetEngineKey advances it character by
  // character. Without `activate` the text is only stored and PendingInput stays as it was.
  if (activate) PendingInput = PendingInputBuffer;
}

void FormatValueLocation(char* buffer, size_t size) {
  int number = 0;
  uint32_t address = 0;
  const char* name = nullptr;
  // The name stays null both for a value outside the registers and for a register without a name;
  // either way the address form is printed.
  if (Symbols.LastValueInRegister(&number, &address)) name = Symbols.RegisterNameOf(number);
  if (name)
    EngineSprintf(buffer, size, "(%s)", name);
  else
    EngineSprintf(buffer, size, "(@%08lx)", address);
}

void GetSourceModuleName(int module, char* buffer, size_t size) {
  std::string name;
  if (!Symbols.SourceModuleFileName(module, &name)) name.clear();
  if (StripModulePaths) {
    // Cuts behind the last slash, backslash or colon, so "C:\src\main.c" gives "main.c"; a name
    // with none of them stays whole.
    size_t cut = name.find_last_of("/\\:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
  }
  CopyText(buffer, size, name.c_str());
}

int GetPcContext(int kind, uint32_t range[2]) {
  std::string name;
  uint32_t start = 0;
  uint32_t length = 0;
  // On failure MessageText and `range` keep their old contents.
  if (!Symbols.PcContextRange(kind, &name, &start, &length)) return 0;
  CopyText(MessageText, sizeof MessageText, name.c_str());
  range[0] = start;
  range[1] = length;
  return 1;
}

uint16_t GetCodeScrollPosition() { return CodePane.ScrollPosition(); }

namespace {
std::string g_breakpoint_section;
}  // namespace

// The result points into g_breakpoint_section and holds only until the next call, which assigns
// the string anew. An empty text counts as none.
const char* BreakpointSectionText(const char* text) {
  if (text && *text)
    g_breakpoint_section = text;
  else
    g_breakpoint_section = Hooks.BreakpointListText();
  return g_breakpoint_section.c_str();
}

int ExtraRegisterGroupHook() { return 1; }
int CoprocessorRegisterHook() { return 1; }
