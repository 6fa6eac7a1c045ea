// Key replay (-KEY file) and key record (-LOG file): the engine's only source of keys.
//
// StepKeyReplay sits between the engine's key wait and the key handling. With a replay file open
// the keys come from the file and the keyboard waits; otherwise they come from the window side
// and, with a record file, each one is appended to it as three bytes.
//
// Replay file lines (ended by CR; line feeds are ignored):
//   "*TM_MAX n"    wait budget: ticks to wait before each line is typed
//   "*TM_KEY n"    wait cost: ticks to wait after each typed character
//   "*CODE f,c,ch" one raw key event (shift bits, key code, character; default radix)
//   anything else  typed character by character, then a carriage return
#pragma once
#include <cstdint>

#include "engine/key_replay_facade.h"

constexpr int kReplayLineSize = 1024;

extern int32_t KeyReplayFile;  // 0 when none
extern int32_t KeyRecordFile;  // 0 when none
extern uint16_t ReplayWaitBudget;
extern uint16_t ReplayWaitCost;
extern int16_t ReplayWaitCounter;  // below the budget the replay waits one tick per call
extern uint16_t KeyRecordDirty;    // keys written since the record file was last reopened
// Counts every change of ReplayWaitCounter (the key wait closes the source reader's files after
// every 50 of them).
extern uint32_t ReplayWaitChanges;

// Start-up: creates the record file or opens the replay file named by -LOG / -KEY. A file that
// cannot be made or opened silently disables recording or replay.
void OpenKeyFiles();
// Shut-down: the record file is closed (the only place it is); a close that fails is reported.
void CloseKeyRecordFile();
// Closes both files and resets the replay state (a new engine, tests).
void ResetKeyReplay();

// 1 when a key is in EngineKeyEvent (or a window command waits in KeyEventRecord), 0 otherwise.
int StepKeyReplay();
// KeyReplayRunning: engine/key_replay_facade.h.
// PeekKey during a replay: one tick of the replay's wait, no key taken.
void TickKeyReplay();
