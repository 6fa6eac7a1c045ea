// The engine session over the hand-over record.
#include "frontend/window_side/engine_session.h"

#include "engine/coroutine.h"

// The type's values are the word's.
static_assert(static_cast<uint16_t>(EngineWait::kYielded) == kEngineWaitNone);
static_assert(static_cast<uint16_t>(EngineWait::kKeyWait) == kEngineWaitKey);
static_assert(static_cast<uint16_t>(EngineWait::kFinished) == kEngineWaitFinished);
static_assert(static_cast<uint16_t>(EngineWait::kBusy) == kEngineWaitBusy);

EngineWait EngineSession::State() {
  switch (EngineWaitState) {
    case kEngineWaitKey: return EngineWait::kKeyWait;
    case kEngineWaitFinished: return EngineWait::kFinished;
    case kEngineWaitBusy: return EngineWait::kBusy;
    default: return EngineWait::kYielded;
  }
}
