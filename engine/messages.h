// Messages, errors, status words and the exit words shared by the engine and the window side.
//
// Engine error n is string-table text n+1 (CP932). While the engine runs, errors are printed on
// its console; raised while the window side runs engine code (EngineActive 0) they become
// PendingErrorId, which the window side shows in a box.
#pragma once
#include <cstdint>
#include <string>

// MessageText, the words a window side reads and sets, the error box, the status-bar message
// and its decoding, StringText and the window side's services (WindowSide): the message ids
// come with it.
#include "engine/messages_facade.h"
#include "engine/settings/command_phase.h"  // CommandPhase, shared with the link

// The other error, status and exit words (engine/message_words.cpp, which uses nothing).
extern uint16_t ErrorBoxMode;  // engine errors shown in a box (runs from function keys)
extern uint16_t MemoUnavailable;

// Loads string-table text n+1 into MessageText and returns it.
const char* LoadMessageText(int n);
// StringText, the CP932 text of a string-table id: engine/messages_facade.h.

void PrintErrorMessage(int16_t n);
void PrintMessage(int n);
// ShowErrorBox: engine/messages_facade.h.
constexpr uint16_t kErrorBoxText = 0;                // the box shows the text given
constexpr uint16_t kErrorBoxTargetMessage = 0xFFFF;  // the box shows TargetMessage
// A file the engine writes on its own (the key record, a link log) that could not be written
// or closed: a box names it with "ディスクがいっぱいです" (CP932 `name`).
void ReportFileWriteFailure(const char* name);

// PostStatusMessage: engine/messages_facade.h, with the kinds 0, 1, 3 and 4. The others:
constexpr int16_t kStatusKindWaitBusy = 2;  // MessageText; waits, EngineWaitState 9
constexpr int16_t kStatusKindLoadText = 5;  // status message n loaded into MessageText; beep
constexpr int16_t kStatusKindWaitKey = 6;   // MessageText; waits, EngineWaitState 1

// StatusMessageCode forms, as DecodeStatusMessage reads them (kStatusCodeHint,
// kStatusCodeMessageText and kStatusCodeTargetMessage: engine/messages_facade.h).
constexpr uint16_t kStatusCodeHintMask = 0x7FFF;
constexpr uint16_t kStatusCodeAlert = 0x2000;       // alert style
constexpr uint16_t kStatusCodeStringMask = 0x0FFF;  // otherwise: string code & this mask
void RingBell();
// RequireTargetStopped, IsMemoUnavailable: engine/messages_facade.h.

// DecodeStatusMessage, the window side's reading of StatusMessageCode, and the services the
// engine asks of the window side (WindowSideServices, WindowSide, kNoWindowSide):
// engine/messages_facade.h.
