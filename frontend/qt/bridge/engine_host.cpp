// The engine host over the engine coroutine.
#include "frontend/qt/bridge/engine_host.h"

#include "engine/coroutine_facade.h"
#include "system/system_initializer.h"

// Forwards the host calls to one engine coroutine that runs SystemEngineMain. The host object
// keeps no state, so Alive always asks the coroutine itself.
void EngineCoroutineHost::Start() { CreateEngineCoroutine(SystemEngineMain); }

void EngineCoroutineHost::Resume() { ResumeEngine(); }

void EngineCoroutineHost::End() { DestroyEngineCoroutine(); }

bool EngineCoroutineHost::Alive() const { return EngineCoroutineAlive(); }

EngineHost& ProgramEngineHost() {
  static EngineCoroutineHost host;
  return host;
}
