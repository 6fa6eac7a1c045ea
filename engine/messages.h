// Messages, errors, status words and the exit words shared by the engine and the window side.
//
// Engine error n is string-table text n+1 (CP932). While the engine runs, errors are printed on
// its console; raised while the window side runs engine code (EngineActive 0) they become
// PendingErrorId, which the window side shows in a box.
#pragma once
#include <cstdint>
#include <string>

#include "engine/command_phase.h"  // CommandPhase, shared with the link

constexpr int kMessageTextSize = 1024;
extern char MessageText[kMessageTextSize];

extern int16_t CommandError;        // 0 none, 1 reported; parsers also leave 2, -1, -2
extern uint16_t ErrorBoxMode;       // engine errors shown in a box (runs from function keys)
extern uint16_t StatusMessageCode;  // coded status-bar message; 0 none
extern uint16_t SuppressBeep;
extern uint16_t ExitRequest;  // bit 0: the program is to end
extern uint16_t MemoUnavailable;

// Loads string-table text n+1 into MessageText and returns it.
const char* LoadMessageText(int n);
// The CP932 text of string-table id `id` (not n+1), empty when none.
std::string StringText(unsigned id);

void PrintErrorMessage(int16_t n);
void PrintMessage(int n);
// n = 0xFFFF: TargetMessage; other nonzero n: string n+1; 0: `text`, or string 115 without one.
void ShowErrorBox(uint16_t n, const char* text);
void PostStatusMessage(uint16_t n, int16_t kind);
void RingBell();
int RequireTargetStopped();
int IsMemoUnavailable();

// The window side's reading of StatusMessageCode (the heartbeat shows the result).
struct DecodedStatusMessage {
  std::string text;  // CP932
  bool alert = false;
};
DecodedStatusMessage DecodeStatusMessage(uint16_t code);

// Message box of the window side (the engine calls it only while the window side runs).
// `title` is ASCII, `text` CP932. icon: 0 exclamation, 1 stop, 2 information.
struct WindowSideServices {
  void (*ShowMessageBox)(const char* title, const char* text, int icon);
  void (*Beep)();
};
extern WindowSideServices WindowSide;
