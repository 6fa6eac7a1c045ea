// Key input of the engine: where a key comes from, the key maps, and the polls of long commands.
//
// The engine reads every key itself, one at a time. Pending text (a paste, a function-key text,
// the start-up macro command) is read first, as if typed; then keys come from the key replay or
// the window side (StepKeyReplay). While the command-line editor waits for its key (and only in
// that outermost wait), special keys and Ctrl characters go through fixed key maps to the 72 key
// functions of the command shell's KeyFunctionTable (reached through Shell.RunKeyFunction,
// engine/shell_services.h); a key function either does its work and consumes the key or stands
// for ESC followed by a letter, an editor command of the line editor. The commands' polls
// (PeekKey, CheckBreakKey, EscapeTypedAhead) and waits (ReadKey, ReadNavigationKey) are here,
// below the commands; the line editor's own waits are the shell's (engine/shell/keys.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/coroutine.h"

// --- Key maps ---

constexpr int kKeyIndexCount = 21;  // key index 0 (no key) to 20
constexpr int kKeyFunctionCount = 72;
constexpr int kControlKeyMapSize = 27;  // ^@ to ^Z
constexpr int kFunctionKeyCount = 10;
constexpr size_t kFunctionKeyTextSize = 1024;

// Key index of an EngineKeyCode: 1 to 10 PgDn, PgUp, Ins, Del, Up, Left, Right, Down, Home,
// End; 11 to 20 F1 to F10 (from any of the three F-key code ranges); 0 for every other code.
int KeyIndex(uint16_t key_code);

// The three special-key maps by key index, and the Ctrl-character and Ctrl-digit maps; each
// value is a KeyFunctionTable slot (0: no function).
extern const uint8_t PlainKeyMap[kKeyIndexCount];
extern const uint8_t ShiftKeyMap[kKeyIndexCount];
extern const uint8_t CtrlKeyMap[kKeyIndexCount];
extern const uint8_t ControlKeyMap[kControlKeyMapSize];
extern const uint8_t DigitKeyMap[10];
// The slot of Ctrl character c (1 to 26): ControlKeyMap, except that -TRIMO (TrimoKeys) gives
// ^E and ^X the history recall of the command line (62 and 61).
int ControlKeySlot(uint8_t c);

// --- Key state ---

// The key input's one state record, reached through the references below by the names the
// code uses; ResetKeyInput puts it back with one assignment.
// Keys typed while a command runs that no reader has taken yet.
constexpr int kTypeAheadKeyCapacity = 16;

struct KeyInputState {
  uint16_t LineEditActive = 0;  // 1 while the command-line editor waits for a key
  uint16_t KeyWaitNesting = 0;  // ReadKey depth; the maps apply only at depth 1
  uint16_t QuotePrefix = 0;     // ^Q: 2; the key after it sees 3 (active), the next one 0
  // The key-input mode word shown as the status-bar hint set: 0 plain, 10 Ctrl, 20 Shift,
  // 0x8000 Ctrl+Shift (no hint); other components set their own modes (40: word selection).
  uint16_t KeyInputMode = 0;

  // Words of keys.cpp alone.
  char function_key_texts[kFunctionKeyCount][kFunctionKeyTextSize] = {};
  bool startup_macro_offered = false;
  bool reading_pending = false;  // the current pending text has begun
  // A key that arrived while pending text was being typed; it is taken once the text has
  // ended.
  bool key_held = false;
  EngineKeyEventType held_key = {};
  // Keys typed while a command ran that no reader has taken yet, oldest first.
  EngineKeyEventType type_ahead[kTypeAheadKeyCapacity] = {};
  int type_ahead_count = 0;
  uint8_t discarded_key_code = 0;  // special key dropped outside the editor's wait
  int replay_peeks = 0;
  bool input_file_turn = false;  // PollInputKey alternates between the file and the keyboard
};

extern KeyInputState KeyInput;

inline uint16_t& LineEditActive = KeyInput.LineEditActive;
inline uint16_t& KeyWaitNesting = KeyInput.KeyWaitNesting;
inline uint16_t& QuotePrefix = KeyInput.QuotePrefix;
inline uint16_t& KeyInputMode = KeyInput.KeyInputMode;

// Texts bound to F1 to F10, typed by Ctrl+Shift+F1..F10 (kept in the state file).
const char* FunctionKeyText(int n);                // n 0..9; "" when none or out of range
void SetFunctionKeyText(int n, const char* text);  // cut to kFunctionKeyTextSize - 1
void ClearFunctionKeyTexts();

// Posts the status-bar hint of KeyInputMode (GuiRequest 13, no yield) when it is at most 20.
void PostInputModeStatus();

// Puts the key state back to its start: no pending key, prefix or nesting, no function-key
// texts, the start-up macro offered again (ResetModuleState).
void ResetKeyInput();

// --- Reading keys ---

// The next key, once: the character for the caller, or 0 when a key function consumed the key
// or nothing came.
uint8_t GetEngineKey();
// One key wait: raises the nesting, restarts the key poll clock, GetEngineKey.
uint8_t ReadKey();
// The character of a key typed meanwhile, without waiting (0 when none); a key kept by
// EscapeTypedAhead comes first. During a key replay it lets the replay run one tick and answers
// every 15th call with a carriage return.
uint8_t PeekKey();
// Looks for ESC among the keys typed meanwhile without taking any: a key that has come is kept
// for the next reader (PeekKey, ReadKey), so that a running program's get-character call and
// the command line still get it. True when an ESC is among the kept keys. Beyond the capacity
// only an ESC is kept, in place of the oldest key; any other key is refused with a beep.
bool EscapeTypedAhead();
// The engine's part of a wait of the link for the board (LinkWaitTurn): the window side gets its
// turn (KeyAvailableWhileLinkWaits), and a key typed meanwhile is kept for the next reader as
// EscapeTypedAhead keeps it, so that an ESC still ends a run once the wait is over.
void KeepKeysWhileLinkWaits();
// Takes the first ESC out of the kept keys and leaves the others where they were; false when
// none is kept.
bool TakeEscapeTypedAhead();
// 1 when ^C or ESC was typed or a break was requested (the request is then taken), else 0.
int CheckBreakKey();
// Paging and selection loops: waits for a key; a special key gives its KeyIndex, the WordStar
// characters ^C ^R ^E ^S ^D ^X give 1 2 5 6 7 8; any other character gives 0 and is stored in
// `character`.
int ReadNavigationKey(uint8_t* character);

// Fills the engine base's slot of the hang check's key poll (InstallDefaultServices).
void InstallKeyInput();
