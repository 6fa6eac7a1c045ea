// What the engine's base and the commands ask of the command shell: the key functions, the
// window commands, the line editor and the macro language's input lines.
//
// The shell (the interpreter, the keys' functions, the line editor, the macro language, the
// window commands) runs the commands; the base they stand on, and the commands themselves, call
// it only through these slots. Each slot starts at the answer of an engine without a shell (no
// key function, no window command, an empty line, no input line); the shell's components fill
// their own (InstallKeyFunctions, InstallWindowCommands, InstallLineEditor,
// InstallMacroLanguage), which InstallDefaultServices (system/system_initializer.h) runs.
#pragma once
#include <cstdint>

// The longest command line, without its NUL: every buffer given to Shell.EditCommandLine holds
// kMaxCommandLineLength + 1 bytes.
constexpr int kMaxCommandLineLength = 1023;

struct ShellServices {
  // RunKeyFunction: slot `slot` of KeyFunctionTable for the key just read; 0 when the key was
  // consumed, or 27 with an escape letter in EngineKeyEvent for the line editor.
  uint8_t (*RunKeyFunction)(int slot);
  // HandleWindowCommand: the window command waiting in KeyEventRecord, taken by the command
  // line's key wait.
  void (*HandleWindowCommand)();
  // EditCommandLine: one line typed into `buffer` (kMaxCommandLineLength + 1 bytes).
  void (*EditCommandLine)(char* buffer);
  // RestartEditorLineAtCursor and FollowEditorLineToConsoleCursor: the line being edited after
  // the console moved under it.
  void (*RestartEditorLineAtCursor)();
  void (*FollowEditorLineToConsoleCursor)();
  // FetchInputLine: 1 with the next input line in InputLineBuffer, 0 when there is none.
  int (*FetchInputLine)();
};

extern ShellServices Shell;

// The table with no shell (InstallDefaultServices assigns it before the installers run).
extern const ShellServices kNoShell;
