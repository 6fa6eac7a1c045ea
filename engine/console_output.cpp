// Console output routing of the engine.
#include "engine/console_output.h"

#include <cstdio>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/macro_state.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"

uint8_t ConsoleEcho = 1;
uint8_t LastOutputChar = 0;
uint8_t ConsoleListingsUnpaged = 0;
LineCaptureType LineCapture = {nullptr, 0};
void (*TraceCaptureSink)(uint8_t c) = nullptr;

bool CaptureWindowLine(char* buffer, size_t size, const std::function<void()>& format,
                       uint16_t reserved) {
  if (size == 0) return false;
  buffer[0] = '\0';
  if (PendingErrorId != 0) return false;
  // ConsolePutChar stores at most ScreenColumns - 1 characters, fewer than the buffer holds, and
  // the bytes behind them stay 0: the line ends there.
  char captured[kScreenBufferColumns + 1] = {};
  const LineCaptureType saved = LineCapture;
  LineCapture = {captured, reserved};
  bool finished = false;
  SaveRetmainTrap();
  try {
    format();
    finished = true;
  } catch (const RetmainAbort&) {
  }
  RestoreRetmainTrap();
  LineCapture = saved;
  CopyText(buffer, size, captured);
  return finished;
}

namespace {
std::string g_console_stream;
bool g_stream_line_pending = false;  // the next stream byte begins a new line

void AppendToStream(uint8_t c) {
  if (g_stream_line_pending) {
    g_stream_line_pending = false;
    if (c != '\n') g_console_stream.push_back('\n');
  }
  g_console_stream.push_back(static_cast<char>(c));
}

bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

void ConsolePutChar(uint8_t c) {
  if (TraceCaptureSink) {
    TraceCaptureSink(c);
    return;
  }
  if (LineCapture.pointer) {
    if (EngineActive == 0 && (c == 254 || c == 255)) return;
    if (LineCapture.count < ScreenColumns - 1) {
      *LineCapture.pointer++ = static_cast<char>(c);
      ++LineCapture.count;
    }
    return;
  }
  if (CurrentRegion != 0) {
    ScreenPutChar(c);
    return;
  }
  if (ConsoleEcho == 0) return;
  if (EngineActive) {
    ScreenPutChar(c);
    ScrollBackPutChar(c);
    AppendToStream(c);
  }
  // Console output of engine code that the window side runs is dropped, but the redirection
  // file still receives it.
  if (c >= 8 && c <= 253 && RedirectOutputFile) RedirectWriteChar(c);
  LastOutputChar = c;
}

void ConsolePutString(const char* text) {
  while (*text) ConsolePutChar(static_cast<uint8_t>(*text++));
}

void ConsolePutStringFrom(const char* text, size_t skip) {
  size_t length = std::strlen(text);
  size_t i = 0;
  bool half = false;
  while (i < skip && i < length) {
    if (IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < length) {
      half = i + 1 == skip;  // the cut falls on the trail byte
      i += 2;
    } else {
      ++i;
    }
  }
  if (half) ConsolePutChar(' ');
  if (i < length) ConsolePutString(text + i);
}

void ConsolePutIndented(const char* text) {
  ConsolePutString("    ");
  if (text[0] != '-') ConsolePutChar(' ');
  ConsolePutString(text);
}

void ConsolePrintHex8(uint32_t value) { ConsolePrintf("%08lx ", value); }

void ConsolePrintHexLine(uint32_t value) {
  ConsolePutChar('\n');
  ConsolePrintHex8(value);
}

void ConsoleFormatSink(uint8_t c, void*) { ConsolePutChar(c); }

void ConsolePrintfMode(const char* format, const uint32_t* values, int count) {
  FormatPrintfCommand(ConsoleFormatSink, nullptr, format, values, static_cast<size_t>(count));
}

std::string TakeConsoleStream() {
  std::string out;
  out.swap(g_console_stream);
  return out;
}

void BeginConsoleStreamLine() { g_stream_line_pending = true; }

void EndConsoleStreamLine() { g_stream_line_pending = false; }

void ConsoleStreamPutChar(uint8_t c) {
  if (ConsoleEcho == 0 || !EngineActive) return;
  AppendToStream(c);
}

void WriteOverConsoleLine(const char* text) {
  SelectConsoleRegion();
  // The prompt line, with what is being typed behind it, gives way on the screen and in the
  // scroll-back ring; the typed line goes on behind the new prompt.
  ScrollBackDropCurrentLine();
  SetConsoleCursor(0, CursorRow);
  ClearToEndOfLine(0, CursorRow);
  ConsolePutString(text);
  ConsolePutChar('\n');
  ConsolePutChar(static_cast<uint8_t>(PromptChar));
  Shell.RestartEditorLineAtCursor();
}
