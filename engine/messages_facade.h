// What a window side reads and shows of the engine's messages: the message text and the error,
// status and exit words, the error box and the status-bar message with its decoding, the string
// table's texts and the services the engine asks of a window side. The messages implement it;
// the window side includes it through engine/window_side.h.
#pragma once
#include <cstdint>
#include <string>

// The names of the engine's message numbers (kError..., kMessage..., kStatus..., kString...),
// generated from the string table.
#include "resources/engine_message_ids.h"

constexpr int kMessageTextSize = 1024;
extern char MessageText[kMessageTextSize];

// The error, status and exit words a window side reads and sets (engine/message_words.cpp,
// which uses nothing; the others: engine/messages.h).
extern int16_t CommandError;        // 0 none, 1 reported; parsers also leave 2, -1, -2
extern uint16_t StatusMessageCode;  // coded status-bar message; 0 none
extern uint16_t SuppressBeep;
extern uint16_t ExitRequest;  // bit 0: the program is to end

// The CP932 text of string-table id `id` (not n+1), empty when none.
std::string StringText(unsigned id);

// n = 0xFFFF: TargetMessage; other nonzero n: string n+1; 0: `text`, or string 115 without one.
void ShowErrorBox(uint16_t n, const char* text);

void PostStatusMessage(uint16_t n, int16_t kind);
// Kinds of PostStatusMessage a window side posts: what n is and what the window side shows (the
// others: engine/messages.h).
constexpr int16_t kStatusKindError = 0;  // engine message n (string n+1); beep
constexpr int16_t kStatusKindText = 1;   // status message n (string 721+n); beep
constexpr int16_t kStatusKindAlert = 3;  // engine message n in alert style; no beep
constexpr int16_t kStatusKindCode = 4;   // n is the StatusMessageCode itself; beep

// StatusMessageCode forms a window side writes, as DecodeStatusMessage reads them (the others:
// engine/messages.h).
constexpr uint16_t kStatusCodeHint = 0x8000;           // string 700 + (code & kStatusCodeHintMask)
constexpr uint16_t kStatusCodeMessageText = 0x4000;    // MessageText, alert style
constexpr uint16_t kStatusCodeTargetMessage = 0x1000;  // exactly this: TargetMessage
int RequireTargetStopped();
int IsMemoUnavailable();

// The window side's reading of StatusMessageCode (the heartbeat shows the result).
struct DecodedStatusMessage {
  std::string text;  // CP932
  bool alert = false;
};
DecodedStatusMessage DecodeStatusMessage(uint16_t code);

// What the engine asks of the window side directly. The window side fills these before it
// starts the engine; the defaults are those of a window side without a frame.
struct WindowSideServices {
  // Message box (the engine calls it only while the window side runs). `title` is ASCII,
  // `text` CP932. icon: 0 exclamation, 1 stop, 2 information.
  void (*ShowMessageBox)(const char* title, const char* text, int icon);
  void (*Beep)();
  // The frame has made its child windows (the start-up macro waits for them). Without a
  // frame the windows exist from the start.
  bool (*ChildWindowsCreated)();
  // A redirection file name completed by the project file's directory (the name as given
  // without a project).
  std::string (*CompleteProjectPath)(const std::string& name);
  // The plug-in host is told a PluginStatus (engine/gui_request.h): a run started, its stop was
  // processed, a program was loaded.
  void (*NotifyPluginStatus)(int status);
  // The window side opens data inspector windows (GuiRequest 1); without them an inspection
  // that asks for a new inspector prints its inspect line instead.
  bool (*OpensInspectors)();
};
extern WindowSideServices WindowSide;
// The table of a window side without a frame: no boxes, no beeps (tests restore it).
extern const WindowSideServices kNoWindowSide;
