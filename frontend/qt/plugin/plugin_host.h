// The plug-in host: loads the optional plug-in (frontend/qt/plugin/vantrel_plugin.h) from the
// program's directory, hands it the service table and tells it the status notices.
//
// The library is opened only by its absolute path in ProgramDirectory, never through the
// system's library search. While no plug-in is loaded every entry slot holds PluginEntryStub.
// The plug-in is called only on the window side's thread: a notice the engine gives while it
// runs (a run starts, a stop is processed) is handed to that thread (CallOnWindowStack) while
// the engine waits. A service called from inside a call into the plug-in, or from inside
// another service, is refused (VANTREL_TIP_RESULT_REENTERED).
#pragma once
#include <cstdint>
#include <string>

#include "frontend/qt/plugin/vantrel_plugin.h"

// What an empty entry slot does: -1. The four slots (TipInit, TipExit, TipGetImpLvl,
// TipNtcStsChg) are the host's own: it calls them, never its users.
int32_t PluginEntryStub();
// True while every entry slot holds the stub (no plug-in is loaded).
bool PluginEntriesHoldTheStub();

// The table handed to TipInit.
extern const TipServiceEntry TipServiceTable[VANTREL_TIP_SERVICE_COUNT];

// Opens ProgramDirectory + VANTREL_PLUGIN_LIBRARY, resolves its entries and calls TipInit;
// 0 loaded, -1 absent, incomplete or refused (nothing is reported). Installs NotifyPluginStatus
// as the engine's WindowSide.NotifyPluginStatus while a plug-in is loaded.
int LoadPlugin(void* instance, int32_t reserved);
// TipExit, the library closed, the slots back to the stub; nothing without a plug-in.
void UnloadPlugin();
bool PluginLoaded();

// A status notice (VANTREL_TIP_STATUS_) for the plug-in, from wherever it arises: on the
// engine's stack it is handed to the window side's thread.
void NotifyPluginStatus(int status);
// The notice itself, on the window side's thread (the program loader's direct call).
void CallTipNtcStsChg(int status);
// The plug-in's TipGetImpLvl with the three arguments, and its answer; 256 without a plug-in.
// Nothing in the program asks it.
inline constexpr int32_t kNoPluginLevel = 256;
int32_t CallTipGetImpLvl(int32_t argument0, int32_t argument1, int32_t argument2);

// What posting a request needs of the window side: one heartbeat tick, sent synchronously.
class PluginTimer {
 public:
  virtual void SendTimer() = 0;

 protected:
  ~PluginTimer() = default;
};
// The Code window's own timer handler (nothing while there is no Code window): the host's timer
// until it is given another.
PluginTimer& CodeWindowTimer();
// Gives the host `timer`, or CodeWindowTimer() for nullptr; gives the one it had before.
PluginTimer* UsePluginTimer(PluginTimer* timer);

// The attempts PostPluginRequest makes before it leaves a request posted.
inline constexpr int kPluginRequestTries = 1000;
// Stores the request and ticks the heartbeat until the engine has taken it (DeferredRequest
// back to 0) or kPluginRequestTries ticks were sent; the number of ticks sent.
int PostPluginRequest(uint32_t code, uint32_t argument);
