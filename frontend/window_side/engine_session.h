// The engine session as a window side sees it: the engine's wait as a type.
//
// The engine writes its wait into the hand-over record's EngineWaitState word (0 yielded for a
// request, 1 waiting for a key at its command line, 9 busy inside a command and polling, 5
// finished). A window side reads the word through EngineSession and never tests its bits: what
// a state means for the window side is said once, here.
//
// Beside the wait, the session carries the words and calls the frame shares with the engine,
// each under the engine's own name (ExitRequest, PendingErrorId, MessageText, ...), and the
// requests, phases and keys as the frame's operations on them, so that the frame asks the
// session and never tests an engine constant itself.
//
// This header names no engine header, so that a window-side library can see the session and
// nothing else of the engine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

  // --- Words shared with the engine ---
  // Bit 0: the program is to end (a start that failed, a start-up error confirmed).
  static uint16_t& ExitRequest();
  // The board set-up tool is to start when the program ends.
  static uint16_t& RunSetupAtExit();
  // The -Q option: the set-up tool also starts after a failed start.
  static uint16_t SetupOnExitOption();
  // The string id of an error the window side must show; 0 none.
  static uint16_t& PendingErrorId();
  // The engine's message (CP932), up to its end or its buffer's.
  static std::string_view MessageText();
  // The engine's string `id` (CP932).
  static std::string StringText(unsigned id);
  // The engine's text saying that there is no help file (CP932).
  static std::string NoHelpFileText();
  // The default radix of numbers typed to the engine.
  static uint16_t& DefaultRadix();
  // A program named on the command line is to be loaded once the windows exist.
  static bool AutoLoadProgram();
  // The program file's directory, with its final '/' ("" unknown).
  static std::string ProgramDirectory();
  // The program loaded last, as the load command named it.
  static std::string LoadNameBuffer();
  // The code pane's view: 2 source, else disassembly.
  static int16_t CodeViewMode();
  // The code pane shows the source (CodeViewMode 2).
  static bool CodeViewIsSource();
  // The execution options (the mode in bits 0-1, the switches above) and whether symbols are
  // told apart by case, as the execution-mode dialog sets them.
  static uint16_t& ExecutionOptions();
  static uint16_t& CaseSensitiveSymbols();
  // The engine's messages are in Japanese.
  static bool JapaneseMessages();
  // The program's version texts (CP932), each up to its end or its field's.
  static std::string ProductName();
  static std::string FileVersion();
  static std::string Copyright();
  // The coded status-bar message (0 none) and the text a code stands for (CP932).
  static uint16_t& StatusMessageCode();
  static std::string StatusMessageText(uint16_t code);

  // --- Requests ---
  // GuiRequest 11: the engine asks for its error box.
  static bool ErrorBoxRequested();
  // GuiRequest 100: the engine has finished and parks.
  static bool Parked();
  // The request is carried out: GuiRequest 0.
  static void ClearGuiRequest();

  // --- Command phase ---
  // The close question is open: the phase says the program is closing; returns the phase
  // before, which RestoreCommandPhase gives back on a refusal.
  static uint16_t EnterClosingPhase();
  static void RestoreCommandPhase(uint16_t phase);
  // A background run (G) is asked to break.
  static void RequestBreakOfBackgroundRun();

  // --- Keys for the engine's next resume ---
  // The close key: no character, key code 0xFFFF (the engine saves its state file and parks).
  static void GiveCloseKey();
  // ESC, without key code or shift.
  static void GiveBreakKey();
  // A key code with its shift bits; the character stays as it is.
  static void GiveKeyCode(uint16_t key_code, uint16_t shift_bits);
  // The shift bits of the keys held.
  static uint16_t ShiftBits(bool shift, bool alt, bool ctrl);
  // The heartbeat's stop of a hung target is forgotten.
  static void ClearLinkCheckState();

  // --- Calls ---
  // The engine's hook of the close question (it does nothing).
  static void EngineShutdownHook();
  // Runs a line of the engine's own (the load, a redraw) while it waits at its prompt; 0 when
  // it succeeded.
  static int RunLineRequest(const char* text, int kind);
  // The plug-in is told that a program was loaded.
  static void NotifyProgramLoaded();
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
