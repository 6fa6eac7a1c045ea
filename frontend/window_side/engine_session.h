// The engine session as a window side sees it: the engine's wait as a type.
//
// The engine writes its wait into the hand-over record's EngineWaitState word (0 yielded for a
// request, 1 waiting for a key at its command line, 9 busy inside a command and polling, 5
// finished). A window side reads the word through EngineSession and never tests its bits: what
// a state means for the window side is said once, here.
//
// This header names no engine header, so that a window-side library can see the session and
// nothing else of the engine.
#pragma once
#include <cstdint>

// The four values of EngineWaitState, as their type.
enum class EngineWait : uint16_t {
  kYielded = 0,   // the engine yielded for a request: serve it and resume
  kKeyWait = 1,   // at its command line, waiting for a key
  kFinished = 5,  // the engine has ended
  kBusy = 9,      // inside a command, polling for a key now and then
};

class EngineSession {
 public:
  // The engine's wait now. A value the engine never writes reads as kYielded.
  static EngineWait State();

  // At the command line: a typed line, a window command or a dialog's text may go to it.
  static bool WaitsForKey() { return State() == EngineWait::kKeyWait; }
  // Inside a command: only a break (ESC) or a window command is taken.
  static bool Busy() { return State() == EngineWait::kBusy; }
  static bool Finished() { return State() == EngineWait::kFinished; }
  // Yielded for a request: the window side serves it and resumes the engine again; in every
  // other state the engine waits for the window side's next event.
  static bool Yielded() { return State() == EngineWait::kYielded; }
};

// The engine's life as the frame drives it: its start, each resume, its end. The window
// program's bridge implements it over the engine coroutine.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // Creates the engine: its first resume runs the engine's main from its start, on a stack of
  // its own.
  virtual void Start() = 0;
  // Continues the engine until it yields again; nothing without a live engine.
  virtual void Resume() = 0;
  // Ends the engine and frees its stack; nothing without one.
  virtual void End() = 0;
  // True between Start and the engine's end (it returned, or End ran).
  virtual bool Alive() const = 0;
};
