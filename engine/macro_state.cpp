// The macro language's record and the console's '>' and '<' files.
#include "engine/macro_state.h"

#include "engine/command_table.h"
#include "engine/host_services.h"

MacroLanguageState MacroLanguage;

namespace {

// The record's words of the two files, by the names this file uses.
bool& g_redirect_after_lead = MacroLanguage.redirect_after_lead;
int32_t& g_redirect_start = MacroLanguage.redirect_start;
int32_t& g_redirect_position = MacroLanguage.redirect_position;
uint8_t& g_input_previous = MacroLanguage.input_previous;
bool& g_input_is_startup_file = MacroLanguage.input_is_startup_file;

}  // namespace

void RedirectWriteChar(uint8_t c) {
  if (!RedirectOutputFile) return;
  auto write = [](const void* bytes, uint32_t n) {
    if (WriteFileBytes(RedirectOutputFile, bytes, n) != static_cast<int32_t>(n)) {
      // A '>' file is dropped (its old file stays); a '>>' file keeps what was appended.
      DiscardFile(RedirectOutputFile);
      RedirectOutputFile = 0;
      g_redirect_after_lead = false;
      AbortWithError(kErrorDiskFull);
    }
    g_redirect_position += static_cast<int32_t>(n);
  };
  if (g_redirect_after_lead) {
    g_redirect_after_lead = false;
    write(&c, 1);
    return;
  }
  if (c == '\n') {
    write("\r\n", 2);
    return;
  }
  if (c == 8) {
    // A backspace takes back the last byte written, never one from before this redirection.
    if (g_redirect_position > g_redirect_start) {
      --g_redirect_position;
      SeekFile(RedirectOutputFile, g_redirect_position, 0);
    }
    return;
  }
  if (c <= 7 || (c >= 11 && c <= 31)) return;
  if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) g_redirect_after_lead = true;
  write(&c, 1);
}

bool CloseRedirectOutputFile() {
  const bool closed = !RedirectOutputFile || CloseFile(RedirectOutputFile) == 0;
  RedirectOutputFile = 0;
  g_redirect_after_lead = false;
  return closed;
}

int ReadMacroInputChar() {
  while (MacroInputFile) {
    uint8_t c = 0;
    if (ReadFileBytes(MacroInputFile, &c, 1) != 1 || c == 0x1A) {
      CloseMacroInputFile();
      return 0;
    }
    uint8_t previous = g_input_previous;
    g_input_previous = c;
    if (c == '\n') {
      if (previous == '\r') continue;
      return '\r';
    }
    return c;
  }
  return 0;
}

void CloseMacroInputFile() {
  if (MacroInputFile) CloseFile(MacroInputFile);
  MacroInputFile = 0;
  g_input_is_startup_file = false;
}
