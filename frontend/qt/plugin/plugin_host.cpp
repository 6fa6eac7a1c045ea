// The plug-in's loading, its end and its status notices.
#include "frontend/qt/plugin/plugin_host.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "engine/window_side.h"
#include "frontend/qt/plugin/plugin_calls.h"

namespace {

// The four entry slots, in the header's order.
struct PluginEntrySlots {
  int32_t (*init)(void* instance, int32_t reserved, const TipServiceEntry* services);
  int32_t (*exit)();
  int32_t (*implementation_level)(int32_t, int32_t, int32_t);
  int32_t (*notice)(int32_t status);
};

int g_open_calls = 0;
void* g_library = nullptr;  // the loaded plug-in, null without one

int32_t InitStub(void*, int32_t, const TipServiceEntry*) { return PluginEntryStub(); }
int32_t LevelStub(int32_t, int32_t, int32_t) { return PluginEntryStub(); }
int32_t NoticeStub(int32_t) { return PluginEntryStub(); }

constexpr PluginEntrySlots kStubEntries = {InitStub, PluginEntryStub, LevelStub, NoticeStub};

PluginEntrySlots PluginEntries = kStubEntries;

void ResetEntries() { PluginEntries = kStubEntries; }

// The four entries by name; false when any is missing (the slots are then left as they were).
bool ResolvePluginEntries(void* library) {
  void* init = dlsym(library, "TipInit");
  void* exit = dlsym(library, "TipExit");
  void* level = dlsym(library, "TipGetImpLvl");
  void* notice = dlsym(library, "TipNtcStsChg");
  if (!init || !exit || !level || !notice) return false;
  PluginEntries.init = reinterpret_cast<decltype(PluginEntrySlots::init)>(init);
  PluginEntries.exit = reinterpret_cast<decltype(PluginEntrySlots::exit)>(exit);
  PluginEntries.implementation_level =
      reinterpret_cast<decltype(PluginEntrySlots::implementation_level)>(level);
  PluginEntries.notice = reinterpret_cast<decltype(PluginEntrySlots::notice)>(notice);
  return true;
}

void DeliverNotice(void* status) { CallTipNtcStsChg(*static_cast<int*>(status)); }

}  // namespace

PluginCallScope::PluginCallScope() { ++g_open_calls; }
PluginCallScope::~PluginCallScope() { --g_open_calls; }
bool PluginCallScope::Active() { return g_open_calls > 0; }


int32_t PluginEntryStub() { return -1; }

bool PluginEntriesHoldTheStub() {
  return PluginEntries.init == kStubEntries.init && PluginEntries.exit == kStubEntries.exit &&
         PluginEntries.implementation_level == kStubEntries.implementation_level &&
         PluginEntries.notice == kStubEntries.notice;
}

bool PluginLoaded() { return g_library != nullptr; }

int LoadPlugin(void* instance, int32_t reserved) {
  if (g_library) return 0;
  ResetEntries();
  // Only the program's own directory, by an absolute path: a bare or relative name would let
  // the system's library search (or the current directory) choose the library.
  if (ProgramDirectory[0] != '/') return -1;
  std::string path(ProgramDirectory, strnlen(ProgramDirectory, sizeof ProgramDirectory));
  if (path.back() != '/') path += '/';
  path += VANTREL_PLUGIN_LIBRARY;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return -1;
  // A library without all four entries is not used (it stays mapped: it has run its own
  // initialisation already).
  if (!ResolvePluginEntries(library)) {
    ResetEntries();
    return -1;
  }
  int32_t answer;
  {
    PluginCallScope call;
    answer = PluginEntries.init(instance, reserved, TipServiceTable);
  }
  if (answer != 0) {
    dlclose(library);
    ResetEntries();
    return -1;
  }
  g_library = library;
  WindowSide.NotifyPluginStatus = NotifyPluginStatus;
  return 0;
}

void UnloadPlugin() {
  if (!g_library) return;
  WindowSide.NotifyPluginStatus = kNoWindowSide.NotifyPluginStatus;
  {
    PluginCallScope call;
    PluginEntries.exit();
  }
  ResetEntries();
  dlclose(g_library);
  g_library = nullptr;
}

void NotifyPluginStatus(int status) {
  if (!g_library) return;
  // The engine may be running: the plug-in is called on the window side's thread while the
  // engine waits, never on the engine's own stack.
  EnterGuiStack();
  CallOnWindowStack(DeliverNotice, &status);
  LeaveGuiStack();
}

void CallTipNtcStsChg(int status) {
  if (!g_library) return;
  PluginCallScope call;
  PluginEntries.notice(status);
}

int32_t CallTipGetImpLvl(int32_t argument0, int32_t argument1, int32_t argument2) {
  if (!g_library) return kNoPluginLevel;
  PluginCallScope call;
  return PluginEntries.implementation_level(argument0, argument1, argument2);
}
