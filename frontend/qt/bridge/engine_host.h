// The window program's engine host: the engine coroutine started with the program's engine
// main (services installed, module state reset), resumed and ended for the frame.
#pragma once
#include "frontend/window_side/engine_session.h"

class EngineCoroutineHost final : public EngineHost {
 public:
  void Start() override;
  void Resume() override;
  void End() override;
  bool Alive() const override;
};

// The program's one engine host.
EngineHost& ProgramEngineHost();
