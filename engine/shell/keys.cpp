// The line editor's key waits: the '<' input file's characters between the keys, and the wait
// for the editor's next character.
#include "engine/shell/keys.h"

#include "engine/console_output.h"
#include "engine/key_replay.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/macro_language.h"
#include "engine/shell/shell_points.h"
#include "engine/symbol_services.h"

namespace {

bool& g_input_file_turn = KeyInput.input_file_turn;

}  // namespace

// With a file open the calls alternate: one looks at the keyboard and returns 0 unless ESC is
// there, the next hands out a file character. ESC can so end the input midway.
uint8_t PollInputKey() {
  if (!MacroInputFile) return ReadKey();
  g_input_file_turn = !g_input_file_turn;
  if (g_input_file_turn) {
    uint8_t key = PeekKey();
    if (key == kEsc) {
      CloseMacroInputFile();
      ConsoleEcho = 1;
      return kReturn;
    }
    if (key == kCtrlS) {
      while (ReadKey() == 0) {
      }
    }
    return 0;
  }
  return static_cast<uint8_t>(ReadMacroInputChar());
}

uint8_t WaitInputKey() {
  uint32_t closed_at = ReplayWaitChanges;
  for (;;) {
    SetLineEditorCursor();
    uint8_t c = PollInputKey();
    // The unsigned difference survives a wrap of the counter: from 4294967290 to 44 it is 50,
    // which closes the file and starts a new count.
    if (ReplayWaitChanges - closed_at >= 50) {
      Symbols.CloseSourceReaderFile();
      closed_at = ReplayWaitChanges;
    }
    if (c != 0 && c != kCtrlC) {
      NotifyShellPoint(ShellCalls.OnTypedKey);
      return c;
    }
  }
}
