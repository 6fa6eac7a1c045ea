// Console output of the engine: every byte the engine prints goes through ConsolePutChar.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

extern uint8_t ConsoleEcho;     // 1 shows console output
extern uint8_t LastOutputChar;  // the last byte that reached the console

void ConsolePutChar(uint8_t c);
void ConsolePutString(const char* text);
// printf-style output onto the console.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The console byte stream as written, for a window side that shows text rather than the
// screen (the headless host). Returns and clears what was written since the last call.
std::string TakeConsoleStream();

// While `pointer` is set, console output is stored there instead of being shown (how data
// windows get their lines): at most ScreenColumns - 1 characters; the caller sets pointer and
// count, adds the terminating NUL and clears the pointer afterwards.
struct LineCaptureType {
  char* pointer;
  uint16_t count;
};
extern LineCaptureType LineCapture;
