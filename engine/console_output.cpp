// Console output routing of the engine.
#include "engine/console_output.h"

#include <cstdio>

#include "engine/coroutine.h"

uint8_t ConsoleEcho = 1;
uint8_t LastOutputChar = 0;
LineCaptureType LineCapture = {nullptr, 0};

namespace {
std::string g_console_stream;
}  // namespace

void ConsolePutChar(uint8_t c) {
  if (ConsoleEcho == 0) return;
  // Console output of engine code that the window side runs is dropped.
  if (EngineActive) g_console_stream.push_back(static_cast<char>(c));
  LastOutputChar = c;
}

void ConsolePutString(const char* text) {
  while (*text) ConsolePutChar(static_cast<uint8_t>(*text++));
}

void ConsolePrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ConsolePutString(buffer);
}

std::string TakeConsoleStream() {
  std::string out;
  out.swap(g_console_stream);
  return out;
}
